#pragma once

#include "RecordDialog.h"

// The fields of the vendor dialogs, top to bottom; requiredMessage is the dialog's text for an
// empty organisation.
QList<FieldDescriptor> VendorFields(const QString& requiredMessage);

// New Vendor: collects a vendor's details and hands them to the vendor library (Varrowin),
// which inserts the row. The one vendor-creating dialog of every program.
class TfrmNewVendor : public RecordDialog
{
    Q_OBJECT

public:
    explicit TfrmNewVendor(QWidget* parent = nullptr);

protected:
    // Builds a TVendor from the values and calls the library. Raises AppError with the
    // library's or the loader's message.
    void store(const FieldValues& values) override;
};

// Runs New Vendor modally over appWindow (the application's main window, or the dialog that
// asks for a vendor) and frees it. Returns QDialog::Rejected however it closed: OK and Cancel
// both close the form. Callers re-read their vendor lists afterwards.
int ShowNewVendorDialog(QWidget* appWindow);
// The "+" beside a vendor box: New Vendor over parent. Forms with a vendor box hand it in as
// their field's addRow.
void AddVendor(QWidget* parent);
