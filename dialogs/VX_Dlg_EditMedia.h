#pragma once

#include "RecordDialog.h"

// Edit Media: edits one row of the software media table in place.
class TfrmEditMedia : public RecordDialog
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmEditMedia(QWidget* parent = nullptr);

    // Shows the medium whose "MediaID" is id and runs the dialog modally; when no medium has
    // that key (another user deleted it) says so and does not open.
    // A stored licence count outside the range the dialog takes is shown as it is, and OK
    // refuses it, naming the range, until it is corrected.
    void EditMediaWithID(int id) { editWithId(id); }
};

// Runs Edit Media over appWindow for the medium mediaId and frees it. Raises AppError when the
// database cannot be opened; errors while the dialog runs are shown there. The caller does not
// re-read.
void ShowEditMediaDialog(QWidget* appWindow, int mediaId);
