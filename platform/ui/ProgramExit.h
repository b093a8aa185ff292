#pragma once

#include <QString>
#include <functional>

class QWidget;

// Closing a program's main window ends the program. What the user was editing is saved first,
// and the windows the program opened beside it (help, find, About) go with it, so no window
// keeps the process, and its registration as a user of the database, alive.
//
// A main window calls both from its closeEvent: mayClose() first, then, when the close goes on,
// end().
namespace ProgramExit {

// Whether the main window may close. post saves the pending edits and raises AppError when one
// is refused; then the user is told why and asked whether to close without the change: OK runs
// drop (which drops the edits) and the window may close, Cancel keeps it open with the edit.
bool mayClose(const std::function<void()>& post, const std::function<void()>& drop);

// The main window is closing: every other window of the program closes too, and the event loop
// ends once the close is done (outside a running event loop, only the windows close).
void end(const QWidget& mainWindow);

// The question asked when a pending edit cannot be saved; reason is the refusal's message.
QString unsavedQuestion(const QString& reason);

} // namespace ProgramExit
