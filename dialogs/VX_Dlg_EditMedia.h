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
    void EditMediaWithID(int id) { editWithId(id); }

protected:
    // A stored licence count below the box's range widens the range, so OK never rewrites a
    // count the user did not change.
    void recordLocated() override;
};

// Runs Edit Media over appWindow for the medium mediaId and frees it. Raises AppError when the
// database cannot be opened; errors while the dialog runs are shown there. The caller does not
// re-read.
void ShowEditMediaDialog(QWidget* appWindow, int mediaId);
