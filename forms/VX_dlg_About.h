#pragma once

#include <QDialog>

// The About box: the splash screen's face with a flat bold "OK" button in place of "Loading...".
// Closing it frees it.
class TfrmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmAbout(const QString& productTitle, QWidget* parent = nullptr);
};

// Quillmoor's About box: creates a fresh box, runs it modally and frees it however the run
// ended, so no box remains afterwards. Returns the modal result (Rejected when closed).
int ShowAboutBox(QWidget* parent = nullptr);
