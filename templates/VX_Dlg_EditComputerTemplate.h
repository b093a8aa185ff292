#pragma once

#include "RecordDialog.h"

// Edit Machine Template: edits one row of the machine templates in place.
class TfrmEditComputerTemplate : public RecordDialog
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmEditComputerTemplate(QWidget* parent = nullptr);

    // Shows the template whose "ID" is id and runs the dialog modally; when no template has
    // that key (another user deleted it) says so and does not open.
    void EditTemplateWithID(int id) { editWithId(id); }
};

// Runs Edit Machine Template over appWindow for the template with key templateId and frees
// it. Raises AppError when the database cannot be opened; errors while the dialog runs are
// shown there.
void ShowEditComputerTemplateDialog(QWidget* appWindow, int templateId);
