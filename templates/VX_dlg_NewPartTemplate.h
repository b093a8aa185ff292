#pragma once

#include "RecordDialog.h"

// The fields of the part-template dialogs in tab order. forNew: the New dialog's, which
// accepts an empty description (the Edit dialog refuses one).
QList<FieldDescriptor> PartTemplateFields(bool forNew);

// New Part Template: fills the caller's TPartTemplate and hands it to the part-template
// library (Pevrimark), which inserts the row. The caller decides the template's ComputerID
// (-1 for a spare part template, else a machine template's key); the dialog never changes it.
class TfrmNewPartTemplate : public RecordDialog
{
    Q_OBJECT

public:
    // partTemplate: the caller's, held by reference for the dialog's life and shown at once
    // (a copy of a spare part template shows its texts, vendor and notes). Raises AppError when
    // the database cannot be opened.
    TfrmNewPartTemplate(QWidget* parent, TPartTemplate& partTemplate);

protected:
    // Copies the values into the object (a blank vendor box gives -1) and calls the library;
    // on failure the object is put back and AppError carries the message.
    void store(const FieldValues& values) override;

private:
    TPartTemplate& m_template;
};

// Runs New Part Template over appWindow with the caller's template (which the caller frees
// afterwards) and frees the dialog. Returns QDialog::Rejected however it closed. Raises
// AppError when the database cannot be opened; errors while the dialog runs are shown there.
int ShowNewPartTemplateDialog(QWidget* appWindow, TPartTemplate& partTemplate);
