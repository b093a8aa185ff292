#pragma once

#include "RecordDialog.h"

// Edit installation: shows one installation's product and edits its notes in place.
class TfrmEditInstallation : public RecordDialog
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmEditInstallation(QWidget* parent = nullptr);

    // Shows the installation whose "ID" is id and runs the dialog modally; when no
    // installation has that key (another user deleted it) says so and does not open.
    void EditInstallationWithID(int id) { editWithId(id); }

protected:
    // The product's publisher, name, version and platform, read by the row's "ProductID".
    void recordLocated() override;
};

// Runs Edit installation over appWindow for the installation installationId and frees it.
// Raises AppError when the database cannot be opened; errors while the dialog runs are shown
// there. The caller does not re-read.
void ShowEditInstallationDialog(QWidget* appWindow, int installationId);
