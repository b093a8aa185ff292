#pragma once

#include "RecordDialog.h"

// Edit Part Template: edits one part template row (spare or of a machine template) in place;
// its ComputerID is never shown or changed.
class TfrmEditPartTemplate : public RecordDialog
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmEditPartTemplate(QWidget* parent = nullptr);

    // Shows the template whose "ID" is id and runs the dialog modally; when no template has
    // that key (another user deleted it) says so and does not open.
    void EditTemplateWithID(int id) { editWithId(id); }
};

// Runs Edit Part Template over appWindow for the template with key templateId and frees it.
// Raises AppError when the database cannot be opened; errors while the dialog runs are shown
// there.
void ShowEditPartTemplateDialog(QWidget* appWindow, int templateId);
