#pragma once

#include "ReportOptionsDialog.h"

class QComboBox;

// The options of the current servicing report: the order of its open jobs, "cboOrderField"
// ("Sort by": "Service ID", "Vendor", "Service Date"). Preview and Print both keep the dialog
// open; only Cancel (or the title bar) closes it.
class TfrmCurrentServicingDialog : public ReportOptionsDialog
{
    Q_OBJECT

public:
    TfrmCurrentServicingDialog();

    // The sort box to "Service ID".
    void FormShow();
    // OrderField from the sort box: "ID", "VendorID" (the vendor's key, not its name) or
    // "Service Date"; no selection leaves it as it was.
    void SetOrderField();
    // Empty until the first Preview or Print.
    const QString& orderField() const { return OrderField; }

protected:
    void collectOptions() override { SetOrderField(); }
    void runReport(int mode) override;

private:
    QComboBox* cboOrderField = nullptr;
    QString OrderField;
};

// The catalogue's entry: runs the dialog modally and frees it.
void ShowCurrentServicingDialog();
