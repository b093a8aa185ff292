#pragma once

#include <QString>
#include <memory>

class QWidget;

// Help: a context number names a page in the help/ folder of the program folder,
// "help/<number>.html" ("help/index.html" when there is no page for the number), opened in
// the user's browser. Tests replace the service and read the numbers asked for.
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
    // Installs a service and returns the one it replaces; null restores the browser service.
    static std::unique_ptr<HelpService> install(std::unique_ptr<HelpService> service);

    // The page for a context: help/<context>.html, or help/index.html when that is missing.
    static QString pageFor(int context);

    static void setContext(QWidget* widget, int context);
    // The context of the widget or of its nearest ancestor that has one; 0 when none has.
    static int contextOf(const QWidget* widget);
    // Makes F1 anywhere in window show the context of the focused widget (or of the window
    // when nothing in it has the focus); nothing happens where no context applies.
    static void installF1(QWidget* window);
};

// The service that opens the page in the desktop's browser.
class DesktopHelpService : public HelpService
{
public:
    void showContext(int context) override;
};
