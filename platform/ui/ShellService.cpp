/*
 * Keeps one process-wide shell service, which instance() creates as a DesktopShellService on first
 * use and install() swaps, returning the old one. The desktop service hands a target with a scheme
 * to QDesktopServices and starts any other target as a program file in the program folder.
 */
#include "ShellService.h"

#include "core/ProgramFolder.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace {
std::unique_ptr<ShellService>& installed()
{
    static std::unique_ptr<ShellService> service;
    return service;
}
} // namespace

ShellService::~ShellService() = default;

ShellService& ShellService::instance()
{
    if (!installed())
        installed() = std::make_unique<DesktopShellService>();
    return *installed();
}

std::unique_ptr<ShellService> ShellService::install(std::unique_ptr<ShellService> service)
{
    std::unique_ptr<ShellService> previous = std::move(installed());
    installed() = std::move(service);
    return previous;
}

bool ShellService::isAddress(const QString& target)
{
    const int colon = target.indexOf(QLatin1Char(':'));
    // The scheme needs two or more characters, so "C:\x" (colon at index 1) is no address; "2x:y"
    // fails because the first character must be a letter.
    if (colon < 2)
        return false;
    for (int i = 0; i < colon; ++i) {
        const QChar c = target.at(i);
        if (!(c.isLetterOrNumber() || c == '+' || c == '-' || c == '.') ||
            (i == 0 && !c.isLetter()))
            return false;
    }
    return true;
}

bool DesktopShellService::open(const QString& target)
{
    if (isAddress(target))
        return QDesktopServices::openUrl(QUrl(target));
    if (target.isEmpty() || target.contains(QLatin1Char('/')) || target == QLatin1String("..") ||
        target == QLatin1String("."))
        return false;
    const QString folder = ProgramFolder::path();
    return QProcess::startDetached(folder + QLatin1Char('/') + target, {}, folder);
}
