#pragma once

#include "RecordDialog.h"

// Edit Part: edits one row of the parts table in place; the part's machine is left alone.
class TfrmEditPart : public RecordDialog
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmEditPart(QWidget* parent = nullptr);

    // Shows the part whose "ID" is id and runs the dialog modally; when no part has that key
    // (another user deleted it) says so and does not open.
    void EditPartWithID(int id) { editWithId(id); }
};

// Runs Edit Part over appWindow for the part with key partId and frees it. Raises AppError
// when the database cannot be opened; errors while the dialog runs are shown there. The
// caller does not re-read.
void ShowEditPartDialog(QWidget* appWindow, int partId);
