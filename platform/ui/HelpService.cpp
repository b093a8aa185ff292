#include "HelpService.h"

#include "ErrorGuard.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QShortcut>
#include <QUrl>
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

QString HelpService::pageFor(int context)
{
    const QString folder = ProgramFolder::path() + QStringLiteral("/help/");
    const QString page = folder + QString::number(context) + QStringLiteral(".html");
    return QFileInfo::exists(page) ? page : folder + QStringLiteral("index.html");
}

void HelpService::setContext(QWidget* widget, int context)
{
    widget->setProperty(ContextProperty, context);
}

int HelpService::contextOf(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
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
                         const bool inside = focused && window->isAncestorOf(focused);
                         const int context = contextOf(inside ? focused : window);
                         if (context > 0)
                             instance().showContext(context);
                     }));
}

void DesktopHelpService::showContext(int context)
{
    const QString page = pageFor(context);
    if (!QFileInfo::exists(page))
        throw AppError(QStringLiteral("The help page %1 could not be found.").arg(page));
    QDesktopServices::openUrl(QUrl::fromLocalFile(page));
}
