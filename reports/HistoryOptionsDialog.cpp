/*
 * Builds the four history option dialogs from one table indexed by HistoryKind, which gives each
 * its window name and caption, range caption, item picker, two description sentences and whether
 * it is the machine dialog. The constructor adds a DateRangeOptions whose range box follows its
 * bounds, then sizes the dialog. showDialog() shows it modally only when start() returns true.
 * Each Preview or Print calls collectOptions(), which stores the range's Choice, then runReport(),
 * which passes that Choice and the picked items to a fresh HistoryReport.
 */
#include "HistoryOptionsDialog.h"

#include "ui/ErrorGuard.h"

#include <QApplication>
#include <QBoxLayout>

namespace {
using Picker = PickedItems (*)(QWidget*, bool&);

// How the four dialogs differ.
struct HistoryDialogShape
{
    QString name;
    QString caption;
    QString rangeCaption;
    Picker picker;
    QString serviced; // the sentence for a range on "Service Date"
    QString repaired; // and on "Repair Date"
    // True passes closesAfterPrint false to ReportOptionsDialog and widthOnly to fixSize(), so
    // only the machine dialog can widen and stays open after Print.
    bool machine;     // widens, and stays open after Print
};

const HistoryDialogShape& shapeOf(HistoryKind kind)
{
    // In the order of HistoryKind; "sate" is the machine dialog's own spelling.
    static const HistoryDialogShape shapes[] = {
        {"frmComputerHistoryDialog", "Computer History Report", "Specify sate range where",
         &SelectMachines, "Detailing all items serviced", "Detailing all items repaired", true},
        {"frmPartHistoryDialog", "Part History Report", "Specify date range where", &SelectParts,
         "Detailing all items serviced", "Detailing all items repaired", false},
        {"frmProductHistoryDialog", "Software History Report", "Specify date range where",
         &SelectProducts, "Detailing all problems addressed", "Detailing all problems resolved",
         false},
        {"frmVendorHistoryDialog", "Vendor History Report", "Specify date range where",
         &SelectVendors, "Detailing all items serviced", "Detailing all items repaired", false},
    };
    // The table is indexed by the enum's underlying value, so its rows must stay in HistoryKind
    // order.
    return shapes[int(kind)];
}

void showDialog(HistoryKind kind)
{
    // The dialog lives on the stack, so returning from exec() frees it.
    HistoryOptionsDialog dialog(kind);
    if (dialog.start())
        dialog.exec();
}
} // namespace

HistoryOptionsDialog::HistoryOptionsDialog(HistoryKind kind)
    : ReportOptionsDialog(shapeOf(kind).name, shapeOf(kind).caption, !shapeOf(kind).machine),
      m_kind(kind), m_selected(new TInventoryItems)
{
    m_range = new DateRangeOptions(shapeOf(kind).rangeCaption,
                                   DateRangeOptions::Coupling::RangeFollowsBounds);
    controls()->addWidget(m_range);
    fixSize(shapeOf(kind).machine);
}

HistoryOptionsDialog::~HistoryOptionsDialog() = default;

bool HistoryOptionsDialog::start()
{
    m_range->setDefaults();
    const Picker picker = shapeOf(m_kind).picker;
    const bool listed =
        ErrorGuard::run([&] { m_selected = picker(QApplication::activeWindow(), m_cancelled); });
    return listed && !m_cancelled;
}

void HistoryOptionsDialog::collectOptions()
{
    const HistoryDialogShape& shape = shapeOf(m_kind);
    // A typed date that is no date throws here, before btnPrintClick sets up its closing guard, so
    // even a closing dialog stays open for correction.
    m_choice = m_range->collect(shape.serviced, shape.repaired);
}

void HistoryOptionsDialog::runReport(int mode)
{
    const ServiceRecords::DateRange& range = m_choice.range;
    HistoryReport report(m_kind);
    // Each optional bound becomes a use flag plus a date; an unused bound sends a null QDate,
    // which setOptions ignores because its flag is false.
    report.RunReport(mode, range.after.has_value(), range.before.has_value(), m_choice.description,
                     range.column, range.after.value_or(QDate()), range.before.value_or(QDate()),
                     *m_selected);
}

void ShowComputerHistoryDialog()
{
    showDialog(HistoryKind::Machine);
}

void ShowPartHistoryDialog()
{
    showDialog(HistoryKind::Part);
}

void ShowProductHistoryDialog()
{
    showDialog(HistoryKind::Product);
}

void ShowVendorHistoryDialog()
{
    showDialog(HistoryKind::Vendor);
}
