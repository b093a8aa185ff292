#pragma once

#include "RecordDialog.h"

// Edit Service Log: edits one row of the service log in place, with the machine and item it
// concerns shown above. Used by Quillmoor's servicing page and by the service-record finder.
class TfrmEditService : public RecordDialog
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmEditService(QWidget* parent = nullptr);

    // Shows the job whose "ID" is id and runs the dialog modally; when no job has that key
    // (another user deleted it) says so and does not open.
    void EditServiceWithID(int id) { editWithId(id); }

protected:
    void recordLocated() override;
};

// Runs Edit Service Log over appWindow for the job with key serviceId and frees it. Raises
// AppError when the database cannot be opened; errors while the dialog runs are shown there.
// The caller does not re-read.
void ShowEditServiceDialog(QWidget* appWindow, int serviceId);
