/*
 * Keeps a process-wide folder override in a function-local static and falls back to the running
 * program's own folder.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overridePath()
{
    static QString value;
    return value;
}
} // namespace

QString ProgramFolder::path()
{
    if (!overridePath().isEmpty())
        return overridePath();
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

void ProgramFolder::setPath(const QString& folder)
{
    // A relative folder is resolved against the current directory at this call.
    overridePath() = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}
