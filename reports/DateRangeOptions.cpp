/*
 * Builds a widget for choosing a date range over service records: a range check box with a column
 * chooser, and "after" and "before" bounds, each a check box beside a date box. Touching a date
 * box or choosing a column ticks the boxes that make it count, and unticking the range clears both
 * bounds. collect() turns the ticks and dates into a Choice that holds the range and the sentence
 * describing it.
 */
#include "DateRangeOptions.h"

#include "ui/AccessibleName.h"
#include "ui/DateBox.h"
#include "ui/ErrorGuard.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>

namespace {
const QString AllRecords = QStringLiteral("Detailing all service records");
// Width of the empty first grid column, which sets the bound rows in under the range check box
// spanning columns 0 and 1.
constexpr int Indent = 20;

QCheckBox* checkBox(const QString& name, const QString& text)
{
    auto* box = new QCheckBox(text);
    box->setObjectName(name);
    return box;
}

DateBox* dateBox(const QString& name)
{
    auto* box = new DateBox;
    box->setObjectName(name);
    box->setDefaultToday(true);
    return box;
}
} // namespace

DateRangeOptions::DateRangeOptions(const QString& rangeCaption, Coupling coupling, QWidget* parent)
    : QWidget(parent)
{
    chkDateRange = checkBox(QStringLiteral("chkDateRange"), rangeCaption);
    cboRangeField = new QComboBox;
    cboRangeField->setObjectName(QStringLiteral("cboRangeField"));
    cboRangeField->addItems(ServiceRecords::RangeColumns());
    chkStartDate = checkBox(QStringLiteral("chkStartDate"), QStringLiteral("Is after"));
    ebStartDate = dateBox(QStringLiteral("ebStartDate"));
    chkEndDate = checkBox(QStringLiteral("chkEndDate"), QStringLiteral("Is before"));
    ebEndDate = dateBox(QStringLiteral("ebEndDate"));

    // Each box is captioned by the check box before it, which is no label of it.
    AccessibleName::set(cboRangeField, rangeCaption);
    AccessibleName::set(ebStartDate, chkStartDate->text());
    AccessibleName::set(ebEndDate, chkEndDate->text());

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(chkDateRange, 0, 0, 1, 2);
    grid->addWidget(cboRangeField, 0, 2);
    grid->addWidget(chkStartDate, 1, 1);
    grid->addWidget(ebStartDate, 1, 2);
    grid->addWidget(chkEndDate, 2, 1);
    grid->addWidget(ebEndDate, 2, 2);
    grid->setColumnMinimumWidth(0, Indent);
    grid->setColumnStretch(2, 1);

    // toggled fires for changes made from code too, so the rules also follow each other.
    connect(chkDateRange, &QCheckBox::toggled, this, guarded([this](bool ticked) {
                if (!ticked) {
                    chkStartDate->setChecked(false);
                    chkEndDate->setChecked(false);
                }
            }));
    // activated comes only from a user's choice, so setDefaults() resetting the index leaves the
    // range unticked.
    connect(cboRangeField, &QComboBox::activated, this,
            guarded([this] { chkDateRange->setChecked(true); }));
    // Editing a date, triggering its calendar or pressing on the box ticks both the range and that
    // box's bound, so the touched date counts in collect().
    for (auto [box, bound] : {std::pair{ebStartDate, chkStartDate}, {ebEndDate, chkEndDate}}) {
        connect(box, &DateBox::dateEdited, this,
                guarded([this, bound = bound] { dateTouched(bound); }));
        if (auto* calendar = box->findChild<QAction*>(QStringLiteral("actCalendar")))
            connect(calendar, &QAction::triggered, this,
                    guarded([this, bound = bound] { dateTouched(bound); }));
        box->installEventFilter(this);
    }
    if (coupling == Coupling::RangeFollowsBounds) {
        for (QCheckBox* bound : {chkStartDate, chkEndDate})
            connect(bound, &QCheckBox::toggled, this, guarded([this] {
                        chkDateRange->setChecked(chkStartDate->isChecked() ||
                                                 chkEndDate->isChecked());
                    }));
    }
}

void DateRangeOptions::dateTouched(QCheckBox* bound)
{
    chkDateRange->setChecked(true);
    bound->setChecked(true);
}

bool DateRangeOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == ebStartDate)
            ErrorGuard::run([this] { dateTouched(chkStartDate); });
        else if (watched == ebEndDate)
            ErrorGuard::run([this] { dateTouched(chkEndDate); });
    }
    // The press is only noticed, never eaten: the base filter returns false, so the date box still
    // receives it.
    return QWidget::eventFilter(watched, event);
}

void DateRangeOptions::setDefaults()
{
    cboRangeField->setCurrentIndex(0);
    ebStartDate->setDate(QDate::currentDate());
    ebEndDate->setDate(QDate::currentDate());
    chkDateRange->setChecked(false);
    chkStartDate->setChecked(false);
    chkEndDate->setChecked(false);
}

// A blank box stands for today; text that is no date is refused here, before anything is
// fetched or printed, rather than quietly read as some other date.
QDate DateRangeOptions::dateOf(const DateBox* box)
{
    return box->date().value_or(QDate::currentDate());
}

DateRangeOptions::Choice DateRangeOptions::collect(const QString& serviced,
                                                   const QString& repaired) const
{
    Choice choice{AllRecords, {}};
    const bool after = chkStartDate->isChecked();
    const bool before = chkEndDate->isChecked();
    // A ticked range with no bound ticked counts as no range, so the choice stays AllRecords with
    // an empty range.
    if (!chkDateRange->isChecked() || (!after && !before))
        return choice;
    if (after)
        choice.range.after = dateOf(ebStartDate);
    if (before)
        choice.range.before = dateOf(ebEndDate);
    choice.range.column =
        ServiceRecords::columnAt(ServiceRecords::RangeColumns(), cboRangeField->currentIndex());
    // Only the "Repair Date" column takes the repaired wording; every other column takes serviced.
    choice.description = choice.range.column == QLatin1String("Repair Date") ? repaired : serviced;
    // The sentence names the dates the range uses, as the boxes show dates.
    const QString format = DateBox::standardFormat();
    // With both bounds ticked the sentence is serviced + " between " + start + " and " + end, each
    // date in DateBox::standardFormat(); with one bound it is " after " or " before " and that
    // date.
    if (after && before)
        choice.description += QStringLiteral(" between ") + choice.range.after->toString(format) +
                              QStringLiteral(" and ") + choice.range.before->toString(format);
    else if (after)
        choice.description += QStringLiteral(" after ") + choice.range.after->toString(format);
    else
        choice.description += QStringLiteral(" before ") + choice.range.before->toString(format);
    return choice;
}
