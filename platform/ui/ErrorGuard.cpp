/*
 * Runs a callback and turns any exception it throws into a false result: run() shows the text in
 * an error box, runQuietly() only logs it, and messageOf() gives both the text.
 */
#include "ErrorGuard.h"

#include "MessageService.h"
#include "core/AppError.h"

#include <QDebug>

QString ErrorGuard::messageOf(const std::exception& e)
{
    // An AppError gives its own message; any other std::exception gives its what() text, read as
    // UTF-8.
    if (const auto* app = dynamic_cast<const AppError*>(&e))
        return app->message();
    return QString::fromUtf8(e.what());
}

bool ErrorGuard::run(const std::function<void()>& fn)
{
    QString failure;
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        failure = messageOf(e);
    } catch (...) {
        failure = QStringLiteral("An unexpected error occurred.");
    }
    // Shown outside the catch block, so a nested event loop never runs inside a handler.
    try {
        // Showing the box may itself throw; the text is then only logged.
        MessageService::instance().error(failure);
    } catch (...) {
        qWarning().noquote() << "Could not show the error:" << failure;
    }
    return false;
}

bool ErrorGuard::runQuietly(const QString& context, const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        qWarning().noquote() << context << messageOf(e);
    } catch (...) {
        qWarning().noquote() << context << "unknown error";
    }
    return false;
}
