#pragma once

#include "RecordDialog.h"

// The fields of the machine dialogs in tab order. forNew: the New Machine dialog's, whose
// vendor box also takes typed text; requiredMessage is the dialog's text for an empty name.
QList<FieldDescriptor> ComputerFields(bool forNew, const QString& requiredMessage);

// New Machine: fills the caller's TComputer and hands it to the machine library (Orrindel),
// which inserts the machine with the parts and installations in the object's lists.
class TfrmNewComputer : public RecordDialog
{
    Q_OBJECT

public:
    // computer: the caller's, held by reference for the dialog's life and shown at once.
    // Raises AppError when the database (for the vendor and suggestion lists) cannot be
    // opened.
    TfrmNewComputer(QWidget* parent, TComputer& computer);

protected:
    // Copies the values into the object, gives every part in its Parts list the machine's
    // purchase date, and calls the library. When the call fails the object is put back as it
    // was and AppError carries the library's or the loader's message.
    void store(const FieldValues& values) override;

private:
    TComputer& m_computer;
};

// Runs New Machine over appWindow with the caller's computer (which the caller frees
// afterwards) and frees the dialog. Returns QDialog::Rejected however it closed. Raises
// AppError when the database cannot be opened. The caller re-reads the machines afterwards.
int ShowNewComputerDialog(QWidget* appWindow, TComputer& computer);
