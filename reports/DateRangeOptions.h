#pragma once

#include "ServiceRecords.h"

#include <QString>
#include <QWidget>

class DateBox;
class QCheckBox;
class QComboBox;

// The block of controls the report option dialogs share for a date range: "chkDateRange" with
// the range field "cboRangeField" ("Service Date" or "Repair Date"), and the bounds
// "chkStartDate" ("Is after") with "ebStartDate" and "chkEndDate" ("Is before") with
// "ebEndDate".
//
// The boxes follow each other, also when one is set from code: unticking the range box unticks
// both bounds; choosing a range field ticks the range box; clicking a date box, typing in it or
// using its calendar ticks the range box and that bound. With RangeFollowsBounds (the history
// dialogs) the range box is also ticked exactly while a bound is.
class DateRangeOptions : public QWidget
{
    Q_OBJECT

public:
    enum class Coupling
    {
        RangeFollowsBounds,
        RangeIndependent
    };

    // What the boxes ask for, read by collect().
    struct Choice
    {
        QString description;             // the sentence printed under the report's title
        ServiceRecords::DateRange range; // no column when no bound applies
    };

    DateRangeOptions(const QString& rangeCaption, Coupling coupling, QWidget* parent = nullptr);

    // The range field "Service Date", both dates today, every box unticked.
    void setDefaults();

    // Without a ticked range box or without a ticked bound: "Detailing all service records"
    // and no range. Otherwise `serviced` (`repaired` for "Repair Date") followed by
    // " between <after> and <before>", " after <after>" or " before <before>", and the ticked
    // bounds on the chosen column. The sentence shows the dates the range uses, in the date
    // boxes' format. A ticked bound whose box is blank stands for today; one whose box holds
    // text that is no date (a two-digit year, 31/02/2024) raises AppError ("'20/03/24' is not
    // a valid date.") and the boxes keep what was typed.
    Choice collect(const QString& serviced, const QString& repaired) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dateTouched(QCheckBox* bound);
    static QDate dateOf(const DateBox* box);

    QCheckBox* chkDateRange = nullptr;
    QComboBox* cboRangeField = nullptr;
    QCheckBox* chkStartDate = nullptr;
    DateBox* ebStartDate = nullptr;
    QCheckBox* chkEndDate = nullptr;
    DateBox* ebEndDate = nullptr;
};
