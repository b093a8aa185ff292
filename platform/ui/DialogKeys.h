#pragma once

#include <QObject>
#include <functional>

class QWidget;

// The keys of the record dialogs: Esc cancels; Enter (Return or the keypad's Enter) confirms,
// except in a multi-line field (notes, details, addresses: a QPlainTextEdit or QTextEdit),
// where it starts a new line. Enter on a focused button clicks that button, and an open
// drop-down, calendar or suggestion list takes Esc and Enter first.
//
// The policy sees the keys the focused control leaves unhandled, so it holds for every
// control of the dialog, including those added later.
class DialogKeys : public QObject
{
    Q_OBJECT

public:
    // Installs the policy on dialog, which owns the returned object. confirm and cancel run
    // inside the error guard: a failure is shown and the dialog stays as it was.
    static DialogKeys* install(QWidget* dialog, std::function<void()> confirm,
                               std::function<void()> cancel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DialogKeys(QWidget* dialog, std::function<void()> confirm, std::function<void()> cancel);

    std::function<void()> m_confirm;
    std::function<void()> m_cancel;
};
