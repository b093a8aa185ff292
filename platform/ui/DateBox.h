#pragma once

#include <QDate>
#include <QLineEdit>
#include <optional>

class QCalendarWidget;
class QFrame;
class QLocale;

// A date box: masked text in the user's date order and separator (two-digit day and month,
// four-digit year) with a drop-down calendar (the button at its right, Alt+Down or F4).
//
// A box whose text is empty or only the bare mask ("  /  /    " for month/day/year with a
// slash) holds no date. Callers map no date to -1.0 in a record object and to NULL in a table.
// Text that is neither blank nor a date stays in the box as typed; date() refuses it.
class DateBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit DateBox(QWidget* parent = nullptr);

    // The date shown, or no date for a blank box. Raises AppError ("'13/45/2024' is not a
    // valid date.", "'20/03/24' is not a valid date.") when the text is neither; the text is
    // left as it is.
    std::optional<QDate> date() const;
    // Shows the date, or blank for no date (or an invalid QDate); with defaultToday set, no
    // date shows today's date instead.
    void setDate(const std::optional<QDate>& date);

    bool isBlank() const;
    // True when date() would not raise: the box is blank or shows a date.
    bool holdsDate() const;

    // Whether setDate() without a date shows today (the boxes "set to default to today").
    bool defaultToday() const { return m_defaultToday; }
    void setDefaultToday(bool on) { m_defaultToday = on; }

    // The pattern the box shows dates in, such as "MM/dd/yyyy" or "dd.MM.yyyy".
    QString displayFormat() const { return m_format; }
    // The pattern every date box shows dates in (two-digit day and month, four-digit year, in
    // the locale's order and separator): the one pattern for every date the programs show,
    // print or export as text.
    static QString standardFormat();
    static QString standardFormat(const QLocale& locale);

    // Opens the calendar at the box's date (today when it holds none).
    void showCalendar();
    // The calendar of the drop-down, created on first use; owned by the box.
    QCalendarWidget* calendar();

Q_SIGNALS:
    // The user changed the text: typing, deleting, pasting or choosing in the calendar.
    // setDate() and setText() do not emit it.
    void dateEdited();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Field
    {
        int start;
        int length;
    };
    void pickFromCalendar(const QDate& date);
    QString fieldText(const Field& field) const;

    QString m_format;
    Field m_day{}, m_month{}, m_year{};
    bool m_defaultToday = false;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};
