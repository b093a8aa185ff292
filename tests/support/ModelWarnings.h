#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

// Records, while it lives, the warnings Qt's item models and proxies give when a model breaks
// their contract ("inconsistent changes reported by source model", "endInsertColumns: Invalid
// index", the model tester's reports), and passes every message on to the handler before it.
// One at a time.
class ModelWarnings
{
public:
    ModelWarnings();
    ~ModelWarnings();
    ModelWarnings(const ModelWarnings&) = delete;
    ModelWarnings& operator=(const ModelWarnings&) = delete;

    // The warnings recorded so far, joined by line breaks; empty when there were none.
    QString text() const;

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_lock;
    QStringList m_warnings;
};
