#pragma once

#include "RecordDialog.h"

// Servicing Complete: closes an open service job. Shows the job's completion date ("Repair
// Date"; today when it has none) and its details; OK stores both and marks the job done.
// Only ever edits an existing row.
class TfrmServiceComplete : public RecordDialog
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmServiceComplete(QWidget* parent = nullptr);

    // Shows the job whose "ID" is id and runs the dialog modally; when no job has that key
    // (another user deleted it) says so and does not open.
    void ShowLogWithID(int id) { editWithId(id); }
};

// Runs Servicing Complete over appWindow for the job with key serviceId and frees it. Raises
// AppError when the database cannot be opened; errors while the dialog runs are shown there.
// The caller re-reads its list of open jobs afterwards.
void ShowServicingCompleteDialog(QWidget* appWindow, int serviceId);
