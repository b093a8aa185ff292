/*
 * Holds the options dialog of the current servicing report. The constructor adds the sort box.
 * collectOptions() turns its selection into OrderField through ServicingOrderColumns().
 * runReport() then runs a new report with that field. ShowCurrentServicingDialog() selects the
 * first entry before running the dialog modally.
 */
#include "VX_Rep_CurrentServicingDialog.h"

#include "ServiceRecords.h"
#include "VX_Rep_CurrentServicingReport.h"

#include <QBoxLayout>
#include <QComboBox>

TfrmCurrentServicingDialog::TfrmCurrentServicingDialog()
    : ReportOptionsDialog(QStringLiteral("frmCurrentServicingDialog"),
                          QStringLiteral("Current Servicing Report"), false)
{
    // The entries must stay in the order of ServicingOrderColumns(), because columnAt() maps them
    // by index; "Vendor" at index 1 gives "VendorID".
    cboOrderField = addSortBox(
        {QStringLiteral("Service ID"), QStringLiteral("Vendor"), QStringLiteral("Service Date")});
    fixSize();
}

void TfrmCurrentServicingDialog::FormShow()
{
    cboOrderField->setCurrentIndex(0);
}

void TfrmCurrentServicingDialog::SetOrderField()
{
    const QString column = ServiceRecords::columnAt(ServiceRecords::ServicingOrderColumns(),
                                                    cboOrderField->currentIndex());
    // With no selection OrderField keeps its last value, and it starts empty, which sorts by key.
    if (!column.isEmpty())
        OrderField = column;
}

void TfrmCurrentServicingDialog::runReport(int mode)
{
    // A new report is built for each Preview or Print, so each run gets statements of its own from
    // setOptions().
    TfrmCurrentServicingReport report;
    report.RunReport(mode, OrderField);
}

void ShowCurrentServicingDialog()
{
    TfrmCurrentServicingDialog dialog;
    dialog.FormShow();
    dialog.exec();
}
