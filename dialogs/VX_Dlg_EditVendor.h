#pragma once

#include "RecordDialog.h"

// Edit Vendor: edits one row of the vendors table in place.
class TfrmEditVendor : public RecordDialog
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmEditVendor(QWidget* parent = nullptr);

    // Shows the vendor whose "ID" is id and runs the dialog modally; when no vendor has that
    // key (another user deleted it) says so and does not open.
    void EditVendorWithID(int id) { editWithId(id); }
};

// Runs Edit Vendor over appWindow for the vendor with key vendorId and frees it. Raises
// AppError when the database cannot be opened; errors while the dialog runs are shown there.
// The caller does not re-read.
void ShowEditVendorDialog(QWidget* appWindow, int vendorId);
