/*
 * Runs every event delivery through ErrorGuard::run and keeps the title in a function-local static
 * shared by the whole process.
 */
#include "Application.h"

#include "ErrorGuard.h"

namespace {
QString& storedTitle()
{
    static QString value;
    return value;
}
} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    // Stays false if an exception cuts the delivery short.
    bool result = false;
    ErrorGuard::run([&] { result = QApplication::notify(receiver, event); });
    return result;
}

QString Application::title()
{
    return storedTitle();
}

void Application::setTitle(const QString& title)
{
    storedTitle() = title;
}
