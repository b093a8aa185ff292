#pragma once

#include <QObject>

class QCompleter;
class QMouseEvent;

// Lets the press that closes a completer's list reach what it was aimed at. An open list holds
// the mouse, and a press outside it only closes it: the control clicked neither takes the focus
// nor is pressed, so what is typed next lands in the box the list belonged to. In a hooked list
// the press closes the list and then goes, once, to the control under the pointer, as if the
// list had not been open: the focus moves there as a click gives it, and a button is pressed
// (the release that follows completes the click). A window that a modal dialog blocks gets
// nothing. Presses on the list itself pick a suggestion as before.
//
// The presses are taken before the list's own filters see them (an application event filter,
// made with the first hook), so a completer that installs its filter anew (it does when it is
// given a model) cannot swallow them first.
class PopupClickThrough : public QObject
{
    Q_OBJECT

public:
    // Hooks the completer's list, making it now when it has none yet; hooking it again does
    // nothing more. A list the completer is given later (QCompleter::setPopup) needs hooking.
    // Needs the QApplication.
    static void install(QCompleter* completer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    static void passOn(const QMouseEvent& press);
};
