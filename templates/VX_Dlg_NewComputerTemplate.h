#pragma once

#include "RecordDialog.h"

// The fields of the machine-template dialogs in tab order. forNew: the New dialog's, whose
// vendor box is "rxleVendor" and which accepts an empty description (the Edit dialog refuses
// one).
QList<FieldDescriptor> ComputerTemplateFields(bool forNew);

// Makes the vendor box of a template dialog read its list again before it drops down, so
// vendors added meanwhile by other users or programs are listed.
void ReloadVendorsOnDropDown(RecordDialog* dialog, const QString& vendorBox);

// New Machine Template: fills the caller's TComputerTemplate and hands it to the
// machine-template library (Orrimark), which inserts the row.
class TfrmNewComputerTemplate : public RecordDialog
{
    Q_OBJECT

public:
    // computerTemplate: the caller's, held by reference for the dialog's life and shown at
    // once (a vendor ID no vendor has, 0 included, shows a blank box). Raises AppError when the
    // database (for the vendor and suggestion lists) cannot be opened.
    TfrmNewComputerTemplate(QWidget* parent, TComputerTemplate& computerTemplate);

protected:
    // Copies the values into the object (a blank vendor box gives -1) and calls the library.
    // When the call fails the object is put back as it was and AppError carries the library's
    // or the loader's message; the dialog stays open.
    void store(const FieldValues& values) override;

private:
    TComputerTemplate& m_template;
};

// Runs New Machine Template over appWindow with the caller's template (which the caller frees
// afterwards) and frees the dialog. Returns QDialog::Rejected however it closed. Raises
// AppError when the database cannot be opened; errors while the dialog runs are shown there.
// The caller re-reads its lists afterwards.
int ShowNewComputerTemplateDialog(QWidget* appWindow, TComputerTemplate& computerTemplate);
