/*
 * Keeps one replaceable help service in a function-local static, making the help-window service on
 * first use, and maps F1 in a window to a help context found by walking up from the focused
 * widget. Contexts live in a dynamic widget property; the desktop service opens its help window on
 * the first request and drops it when the application is about to quit.
 */
#include "HelpService.h"

#include "ErrorGuard.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "help/HelpWindow.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>

namespace {
const char* const ContextProperty = "helpContext";

std::unique_ptr<HelpService>& installed()
{
    static std::unique_ptr<HelpService> service;
    return service;
}
} // namespace

HelpService::~HelpService() = default;

HelpService& HelpService::instance()
{
    // This also makes a new default after install() was given null and emptied the slot.
    if (!installed())
        installed() = std::make_unique<DesktopHelpService>();
    return *installed();
}

std::unique_ptr<HelpService> HelpService::install(std::unique_ptr<HelpService> service)
{
    std::unique_ptr<HelpService> previous = std::move(installed());
    installed() = std::move(service);
    return previous;
}

QString HelpService::helpFile()
{
    return ProgramFolder::path() + QStringLiteral("/help/Quillmoor.qch");
}

void HelpService::setContext(QWidget* widget, int context)
{
    widget->setProperty(ContextProperty, context);
}

int HelpService::contextOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        // A widget without the property converts to 0, so it is passed over; the first value above
        // 0 on the way up wins.
        const int context = widget->property(ContextProperty).toInt();
        if (context > 0)
            return context;
    }
    return 0;
}

void HelpService::installF1(QWidget* window)
{
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_F1), window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, guarded([window] {
                         QWidget* focused = QApplication::focusWidget();
                         // With the focus in another window, or nowhere, the window's own context
                         // is used.
                         const bool inside = focused && window->isAncestorOf(focused);
                         const int context = contextOf(inside ? focused : window);
                         if (context > 0)
                             instance().showContext(context);
                     }));
}

DesktopHelpService::DesktopHelpService() = default;
DesktopHelpService::~DesktopHelpService() = default;

void DesktopHelpService::showContext(int context)
{
    if (!m_window) {
        m_window = std::make_unique<HelpWindow>(helpFile());
        // A window must go while the application still exists; a static service outlives it.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_window.get(),
                         [this] { m_window.reset(); });
    }
    m_window->showContext(context);
}
