/*
 * Builds the two service activity option dialogs, which differ only in window name and caption and
 * both close after Print. The constructor adds a DateRangeOptions whose range box is independent
 * of its bounds, then the "Sort by" box, then fixes the size. showDialog() sets defaults before
 * exec(). collectOptions() stores the range choice and sort column, which runReport() passes to a
 * fresh ServiceActivityReport.
 */
#include "ServiceActivityDialog.h"

#include <QBoxLayout>
#include <QComboBox>

namespace {
// Both kinds print the same sentences for the two range fields.
const QString Serviced = QStringLiteral("Detailing all items serviced");
const QString Repaired = QStringLiteral("Detailing all items repaired");

void showDialog(ActivityKind kind)
{
    ServiceActivityDialog dialog(kind);
    dialog.setDefaults();
    dialog.exec();
}
} // namespace

ServiceActivityDialog::ServiceActivityDialog(ActivityKind kind)
    : ReportOptionsDialog(
          kind == ActivityKind::Detailed ? QStringLiteral("frmServiceActivityDetailsDialog")
                                         : QStringLiteral("frmServiceActivitySummaryDialog"),
          kind == ActivityKind::Detailed ? QStringLiteral("Service Activity Details Report")
                                         : QStringLiteral("Service Activity Summary Report"),
          true),
      m_kind(kind)
{
    m_range = new DateRangeOptions(QStringLiteral("Specify date range where"),
                                   DateRangeOptions::Coupling::RangeIndependent);
    controls()->addWidget(m_range);
    cboOrderField = addSortBox(ServiceRecords::ActivityOrderColumns());
    // Called after both controls are added, so the buttons come last in the tab order; the size is
    // fixed in both directions.
    fixSize();
}

void ServiceActivityDialog::setDefaults()
{
    m_range->setDefaults();
    cboOrderField->setCurrentIndex(0);
}

void ServiceActivityDialog::collectOptions()
{
    m_choice = m_range->collect(Serviced, Repaired);
    // The box was filled from the same ActivityOrderColumns list, so its index picks the matching
    // column.
    m_orderField = ServiceRecords::columnAt(ServiceRecords::ActivityOrderColumns(),
                                            cboOrderField->currentIndex());
}

void ServiceActivityDialog::runReport(int mode)
{
    ServiceActivityReport report(m_kind);
    // Unlike the history report, the bounds go through as optionals, with no separate use flags.
    report.RunReport(mode, m_choice.description, m_choice.range.column, m_choice.range.after,
                     m_choice.range.before, m_orderField);
}

void ShowServiceActivityDetailsDialog()
{
    showDialog(ActivityKind::Detailed);
}

void ShowServiceActivitySummaryDialog()
{
    showDialog(ActivityKind::Summary);
}
