#pragma once

#include <QString>
#include <memory>

class HelpWindow;
class QWidget;

// Help: a context number names a topic of the help file, help/Quillmoor.qch in the program
// folder, shown in the help window; a number with no topic shows the contents. Tests replace
// the service and read the numbers asked for.
//
// A widget carries a help context in its dynamic property "helpContext" (an integer above 0).
// F1 walks from the focused widget up through its parents to the first that carries one.
class HelpService
{
public:
    virtual ~HelpService();

    // Opens the page for the context. Raises AppError when the program folder holds no help.
    virtual void showContext(int context) = 0;

    static HelpService& instance();
    // Installs a service and returns the one it replaces; null restores the help-window service.
    static std::unique_ptr<HelpService> install(std::unique_ptr<HelpService> service);

    // The help file: help/Quillmoor.qch in the program folder.
    static QString helpFile();

    static void setContext(QWidget* widget, int context);
    // The context of the widget or of its nearest ancestor that has one; 0 when none has.
    static int contextOf(const QWidget* widget);
    // Makes F1 anywhere in window show the context of the focused widget (or of the window
    // when nothing in it has the focus); nothing happens where no context applies.
    static void installF1(QWidget* window);
};

// The service that shows topics in the help window, made at the first request and kept (one
// per process) until the service is replaced or the application quits. Raises AppError when
// the help file is missing or unreadable.
class DesktopHelpService : public HelpService
{
public:
    DesktopHelpService();
    ~DesktopHelpService() override;
    void showContext(int context) override;
    // The window; null before the first request.
    HelpWindow* window() const { return m_window.get(); }

private:
    std::unique_ptr<HelpWindow> m_window;
};
