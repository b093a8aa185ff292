/*
 * Collects Qt's model warnings while a ModelWarnings lives. The constructor installs record and
 * keeps the handler it replaces, and the destructor puts that one back. record stores, under the
 * object's mutex, the warnings and worse that fromModels attributes to item models or the tester.
 * It then forwards every message to the earlier handler, or prints it to stderr when there is
 * none.
 */
#include "ModelWarnings.h"

#include <QMutexLocker>

#include <cstdio>

namespace {
// The live instance; record is static and reaches the object only through this.
ModelWarnings* active = nullptr;

bool fromModels(const QMessageLogContext& context, const QString& message)
{
    static const char* const sources[] = {"QSortFilterProxyModel", "QAbstractItemModel",
                                          "QAbstractProxyModel",   "QIdentityProxyModel",
                                          "QPersistentModelIndex", "ModelTester"};
    for (const char* source : sources) {
        if (message.contains(QLatin1String(source)) ||
            (context.category && QByteArray(context.category).contains(source)))
            return true;
    }
    // The proxies' and the tester's texts that do not name their class.
    return message.contains(QLatin1String("Invalid index")) ||
           message.contains(QLatin1String("reported by source model")) ||
           (context.category && QByteArray(context.category) == "qt.modeltest");
}
} // namespace

ModelWarnings::ModelWarnings()
{
    // Only one may exist at a time, since each replaces the process-wide handler.
    Q_ASSERT(!active);
    active = this;
    m_previous = qInstallMessageHandler(&ModelWarnings::record);
}

ModelWarnings::~ModelWarnings()
{
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

QString ModelWarnings::text() const
{
    const QMutexLocker locker(&m_lock);
    return m_warnings.join(QLatin1Char('\n'));
}

void ModelWarnings::record(QtMsgType type, const QMessageLogContext& context,
                           const QString& message)
{
    // Debug and info messages are never stored, only forwarded.
    if (active && type != QtDebugMsg && type != QtInfoMsg && fromModels(context, message)) {
        const QMutexLocker locker(&active->m_lock);
        active->m_warnings << message;
    }
    if (active && active->m_previous)
        active->m_previous(type, context, message);
    else
        fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
