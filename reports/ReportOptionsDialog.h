#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QBoxLayout;
class QComboBox;

// What Brackenfold's report option dialogs share: the window (centred, no help), the buttons
// "Print", "Preview" and "Cancel" along the bottom right, and the keys (Esc closes like Cancel;
// Enter only presses a focused button, so it never prints by surprise). The dialog opens with
// its first control focused, and Tab goes through the controls in the order they were added,
// then Print, Preview and Cancel.
//
// Preview and Print collect the options and make the report, each on a fresh report form; a
// failure is shown and the dialog stays as it was, except that a dialog made with
// closesAfterPrint closes after Print whether the report was made or not.
class ReportOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    void btnPreviewClick();
    void btnPrintClick();
    void btnCancelClick();

protected:
    // name: the window's object name; the subclass adds its controls to controls().
    ReportOptionsDialog(const QString& name, const QString& caption, bool closesAfterPrint);

    QBoxLayout* controls() const { return m_controls; }
    // Adds the row "Sort by" with the box "cboOrderField" offering `columns`, and returns the box.
    QComboBox* addSortBox(const QStringList& columns);
    // Called once the controls are added: puts the buttons after them in the tab order and
    // fixes the dialog's size to its contents; with widthOnly its width may still grow.
    void fixSize(bool widthOnly = false);

    void showEvent(QShowEvent* event) override;

    virtual void collectOptions() = 0;
    // Makes the report: Mode 0 on the printer, 1 on the screen. Throws AppError.
    virtual void runReport(int mode) = 0;

private:
    QBoxLayout* m_controls = nullptr;
    QBoxLayout* m_buttonRow = nullptr;
    QList<QWidget*> m_buttons; // Print, Preview, Cancel
    bool m_focusedOnce = false;
    bool m_closesAfterPrint;
};
