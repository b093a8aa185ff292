#pragma once

#include "RecordDialog.h"

// Edit Machine: edits one row of the machines table in place.
class TfrmEditComputer : public RecordDialog
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmEditComputer(QWidget* parent = nullptr);

    // Shows the machine whose "ID" is id and runs the dialog modally; when no machine has
    // that key (another user deleted it) says so and does not open.
    void EditComputerWithID(int id) { editWithId(id); }
};

// Runs Edit Machine over appWindow for the machine with key computerId and frees it. Raises
// AppError when the database cannot be opened; errors while the dialog runs are shown there.
// The caller does not re-read.
void ShowEditComputerDialog(QWidget* appWindow, int computerId);
