#pragma once

#include "RecordDialog.h"

// The fields of the part dialogs in tab order; requiredMessage is the dialog's text for an empty
// description. The vendor box is chosen from its list only.
QList<FieldDescriptor> PartFields(const QString& requiredMessage);

// New Part: fills the caller's TPart and hands it to the part library (Pevrin), which inserts
// the row. The part's ComputerID has no control: it stays what the caller put there (a
// machine, or -1 for a spare part).
class TfrmNewPart : public RecordDialog
{
    Q_OBJECT

public:
    // part: the caller's, held by reference for the dialog's life and shown at once. Raises
    // AppError when the database (for the vendor and suggestion lists) cannot be opened.
    TfrmNewPart(QWidget* parent, TPart& part);

protected:
    // Copies the values into the object and calls the library. When the call fails the object
    // is put back as it was and AppError carries the library's or the loader's message.
    void store(const FieldValues& values) override;

private:
    TPart& m_part;
};

// Runs New Part over appWindow with the caller's part (which the caller frees afterwards) and
// frees the dialog. Callers set ComputerID and PurchaseDate (today) first. Returns
// QDialog::Rejected however it closed; the caller re-reads its list afterwards.
int ShowNewPartDialog(QWidget* appWindow, TPart& part);

// A new part from a spare-part template: the user picks a template (the part-template picker),
// and New Part opens on a part built from it for the machine computerId (-1: a spare part),
// bought today, with no serial number and no key of the template's. Nothing opens when the
// picker is cancelled or has no template; a template deleted meanwhile is reported with a
// message. The template and its library are held until New Part has closed. Raises AppError
// with the loader's message when the template library cannot be loaded or lacks its export;
// errors inside New Part are shown there. The caller re-reads its list afterwards.
void NewPartFromTemplate(int computerId);
