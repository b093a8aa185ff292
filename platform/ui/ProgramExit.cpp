#include "ProgramExit.h"

#include "ErrorGuard.h"
#include "MessageService.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <exception>

bool ProgramExit::mayClose(const std::function<void()>& post, const std::function<void()>& drop)
{
    QString refusal;
    try {
        post();
        return true;
    } catch (const std::exception& e) {
        refusal = ErrorGuard::messageOf(e);
    }
    if (MessageService::instance().question(unsavedQuestion(refusal)) != MessageService::Ok)
        return false;
    drop();
    return true;
}

void ProgramExit::end(const QWidget& mainWindow)
{
    // Closing one window may close or free another (a help window above a dialog): each is
    // looked at only while it still exists.
    QList<QPointer<QWidget>> others;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &mainWindow && window->isVisible())
            others.append(window);
    }
    for (const QPointer<QWidget>& window : std::as_const(others)) {
        if (window)
            window->close();
    }
    // Queued, so the main window's own close finishes first; quit() does nothing unless the
    // program's event loop runs.
    QMetaObject::invokeMethod(
        qApp, [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

QString ProgramExit::unsavedQuestion(const QString& reason)
{
    return reason + QStringLiteral("\n\nThe change could not be saved. Click OK to close without "
                                   "it, or Cancel to go back to it.");
}
