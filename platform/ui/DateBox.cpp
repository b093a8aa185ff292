/*
 * A masked date box whose field order and separator follow the locale's short date format. The
 * constructor turns localeLayout()'s result into the input mask, the place of each field in the
 * shown text and m_format, the form setDate() writes. date() reads the fields back from
 * displayText(). The calendar popup is made on first use, opens from the action, Alt+Down or F4,
 * and writes its pick through setDate().
 */
#include "DateBox.h"

#include "DropDownIcon.h"
#include "ErrorGuard.h"
#include "core/AppError.h"

#include <QAction>
#include <QCalendarWidget>
#include <QFrame>
#include <QKeyEvent>
#include <QLocale>
#include <QVBoxLayout>

namespace {
struct Layout
{
    QString order; // "dMy", "Mdy", "ydM", ... : the three fields in display order
    QString separator;
};

// Field order and separator of the locale's short date format, ignoring quoted literals and
// anything after the third field (some locales end with a full stop or a word).
Layout localeLayout(const QLocale& locale)
{
    const QString pattern = locale.dateFormat(QLocale::ShortFormat);
    Layout layout;
    QString between;
    bool quoted = false;
    QChar last;
    // One pass: a quote toggles literal text, and a field letter unlike the one before and not yet
    // seen adds a field, so "dd" or "yyyy" counts once. The text between the first and second
    // fields becomes the separator. Worked: "dd.MM.yyyy" gives "dMy" and "."; "M/d/yy" gives "Mdy"
    // and "/".
    for (const QChar c : pattern) {
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        const bool field = !quoted && (c == 'd' || c == 'M' || c == 'y');
        if (field && c != last && !layout.order.contains(c)) {
            if (layout.order.size() == 1)
                layout.separator = between;
            layout.order += c;
            between.clear();
        } else if (!field && layout.order.size() == 1) {
            between += c;
        }
        last = field ? c : QChar();
    }
    // A separator must show where the fields are: not blank (a blank position of the mask
    // is a space), no letters or digits, and no ';', which would end the mask.
    const bool usable = layout.order.size() == 3 && !layout.separator.trimmed().isEmpty() &&
                        std::none_of(layout.separator.begin(), layout.separator.end(),
                                     [](QChar c) { return c.isLetterOrNumber() || c == ';'; });
    // Without three fields the order falls back to "Mdy"; usable is then false too, so the
    // separator falls back to "/".
    if (layout.order.size() != 3)
        layout.order = QStringLiteral("Mdy");
    if (!usable)
        layout.separator = QStringLiteral("/");
    return layout;
}

QString maskLiteral(const QString& text)
{
    // The input mask's meta characters; each is escaped with a backslash so a separator shows
    // literally.
    static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb><!{}[]\\");
    QString out;
    for (const QChar c : text) {
        if (meta.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}
} // namespace

QString DateBox::standardFormat()
{
    return standardFormat(QLocale());
}

QString DateBox::standardFormat(const QLocale& locale)
{
    const Layout layout = localeLayout(locale);
    QString format;
    for (int i = 0; i < 3; ++i) {
        const QChar c = layout.order.at(i);
        // The year gets four letters, day and month two: "dMy" with "." gives "dd.MM.yyyy".
        format += QString(c == 'y' ? 4 : 2, c);
        if (i < 2)
            format += layout.separator; // no letters in it, so no quoting
    }
    return format;
}

DateBox::DateBox(QWidget* parent) : QLineEdit(parent)
{
    const Layout layout = localeLayout(QLocale());
    QString mask;
    int position = 0;
    for (int i = 0; i < 3; ++i) {
        const QChar c = layout.order.at(i);
        const int length = c == 'y' ? 4 : 2;
        const Field field{position, length};
        (c == 'd' ? m_day : c == 'M' ? m_month : m_year) = field;
        mask += QString(length, QLatin1Char('0'));
        position += length;
        if (i < 2) {
            mask += maskLiteral(layout.separator);
            // Advances by the separator's own length, not the escaped one, because the shown text
            // holds it once: for "dMy" and "." the fields start at 0, 3 and 6.
            position += layout.separator.size();
        }
    }
    // Built from the same default locale as the mask, so a date written by setDate() fills exactly
    // its fields.
    m_format = standardFormat();
    // Optional digits, blank shown as a space: a blank box shows the bare mask.
    setInputMask(mask + QStringLiteral("; "));

    QAction* drop = addAction(dropDownIcon(this), QLineEdit::TrailingPosition);
    drop->setObjectName(QStringLiteral("actCalendar"));
    drop->setToolTip(tr("Choose a date"));
    connect(drop, &QAction::triggered, this, guarded([this] { showCalendar(); }));
    connect(this, &QLineEdit::textEdited, this, [this] { Q_EMIT dateEdited(); });
}

QString DateBox::fieldText(const Field& field) const
{
    // Blank mask positions show as spaces; trimming drops them, so a half-typed day "1 " reads
    // "1".
    return displayText().mid(field.start, field.length).trimmed();
}

bool DateBox::isBlank() const
{
    return fieldText(m_day).isEmpty() && fieldText(m_month).isEmpty() &&
           fieldText(m_year).isEmpty();
}

std::optional<QDate> DateBox::date() const
{
    if (isBlank())
        return std::nullopt;
    const auto number = [this](const Field& field, int digits) {
        const QString text = fieldText(field);
        // digits 0 accepts any count. Anything else gives 0, which QDate rejects: a year typed as
        // "24" becomes 0, and the date is invalid.
        bool ok = !text.isEmpty() && (digits == 0 || text.size() == digits);
        for (const QChar c : text)
            ok = ok && c.isDigit();
        return ok ? text.toInt() : 0;
    };
    // A two-digit year would have to be guessed; the box wants all four digits.
    const QDate date(number(m_year, 4), number(m_month, 0), number(m_day, 0));
    if (!date.isValid()) {
        // The blanks left at the end of the mask are not part of what was typed.
        QString typed = displayText();
        while (typed.endsWith(QLatin1Char(' ')))
            typed.chop(1);
        throw AppError(QStringLiteral("'%1' is not a valid date.").arg(typed));
    }
    return date;
}

bool DateBox::holdsDate() const
{
    try {
        // Only whether date() throws matters; a blank box returns nullopt, so it counts as holding
        // a date.
        date();
        return true;
    } catch (const AppError&) {
        return false;
    }
}

void DateBox::setDate(const std::optional<QDate>& date)
{
    if (date && date->isValid())
        setText(date->toString(m_format));
    else if (m_defaultToday)
        setText(QDate::currentDate().toString(m_format));
    else
        clear();
}

QCalendarWidget* DateBox::calendar()
{
    if (!m_calendar) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("calendarPopup"));
        m_popup->setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(0, 0, 0, 0);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setLocale(QLocale());
        layout->addWidget(m_calendar);
        // activated (Enter or a double-click) and a single click both pick the date.
        connect(m_calendar, &QCalendarWidget::activated, this,
                guarded([this](QDate picked) { pickFromCalendar(picked); }));
        connect(m_calendar, &QCalendarWidget::clicked, this,
                guarded([this](QDate picked) { pickFromCalendar(picked); }));
    }
    return m_calendar;
}

void DateBox::showCalendar()
{
    QCalendarWidget* cal = calendar();
    std::optional<QDate> shown;
    // Tested first so that a malformed text opens the calendar on today instead of throwing; a
    // blank box opens on today as well.
    if (holdsDate())
        shown = date();
    cal->setSelectedDate(shown.value_or(QDate::currentDate()));
    m_popup->adjustSize();
    // Just below the box, in screen coordinates, as a top-level popup needs.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    cal->setFocus();
}

void DateBox::pickFromCalendar(const QDate& picked)
{
    if (m_popup)
        m_popup->hide();
    setDate(picked);
    setFocus();
    // Emitted here because setDate() uses setText(), which raises no textEdited.
    Q_EMIT dateEdited();
}

void DateBox::keyPressEvent(QKeyEvent* event)
{
    const bool altDown = event->key() == Qt::Key_Down && (event->modifiers() & Qt::AltModifier);
    if (altDown || event->key() == Qt::Key_F4) {
        // Runs under ErrorGuard so an exception from opening the calendar does not leave the key
        // handler; the key goes no further.
        ErrorGuard::run([this] { showCalendar(); });
        return;
    }
    QLineEdit::keyPressEvent(event);
}
