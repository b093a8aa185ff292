/*
 * Keeps one process-wide directory string that setNetFileDir stores and netFileDir returns.
 */
#include "DatabaseSession.h"

namespace {
QString& stored()
{
    // Empty until setNetFileDir is first called.
    static QString value;
    return value;
}
} // namespace

void DatabaseSession::setNetFileDir(const QString& dir)
{
    stored() = dir;
}

QString DatabaseSession::netFileDir()
{
    return stored();
}
