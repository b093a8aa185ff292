#pragma once

#include <QApplication>

// The application object of every program. It keeps the application title (the caption of
// plain message boxes) and is the last line of the error guard: an exception that escapes an
// event handler is shown as a message instead of crossing Qt's event loop.
class Application : public QApplication
{
public:
    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The title shown as caption of plain message boxes ("Corvantis Lite" in Quillmoor).
    // Readable without an Application object, so tests and libraries can use it too.
    static QString title();
    static void setTitle(const QString& title);
};
