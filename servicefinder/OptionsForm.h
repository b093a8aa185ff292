#pragma once

#include "Options.h"

#include <QDialog>
#include <functional>

class QCheckBox;

// The options form: the five lookup switches as check boxes, written back to the settings on
// OK. It is the only writer of these switches; its readers are those of TfrmOptions, which it
// inherits. Fennickel creates it hidden at start-up and keeps it for the whole run; a caller
// shows it through ShowWithCallback. Closing only hides it.
//
// Components: "chkComputerLU", "chkPartLU", "chkProductLU", "chkMediaLU", "chkServiceLU",
// "btnOK", "btnCancel", "btnHelp" (which has no action).
class TfrmOptionsForm : public QDialog, public TfrmOptions
{
    Q_OBJECT

public:
    explicit TfrmOptionsForm(QWidget* parent = nullptr);

    // Keeps callback as OptionsChanged and shows the form without making it modal.
    void ShowWithCallback(std::function<void()> callback);

    // Ticks each box from its stored switch (raises AppError for a value that is not an integer).
    void FormShow();
    // Writes the five switches (1 ticked, 0 clear), calls OptionsChanged when one is set and
    // closes. Raises AppError when the settings cannot be written; then nothing is called and
    // the form stays open.
    void btnOKClick();
    // Closes without writing.
    void btnCancelClick();

    // Called after OK has written the switches; none until a caller sets one.
    std::function<void()> OptionsChanged;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QCheckBox* box(const char* name) const;
};
