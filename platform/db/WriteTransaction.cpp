#include "WriteTransaction.h"

#include "DatabaseConnection.h"

namespace {

// The lock every writer of a server database takes (an advisory lock, held until the
// transaction ends): writers take turns as they do on a SQLite file, so a change that reads and
// then writes (a licence count, a key floor) never works from a value another writer is changing.
constexpr qint64 WriterLock = WriteTransaction::ServerLock;

} // namespace

WriteTransaction::WriteTransaction(DatabaseConnection& connection) : m_connection(connection)
{
    const QString what = QStringLiteral("Starting a change of the database");
    if (!m_connection.onServer()) {
        m_connection.execute(QStringLiteral("BEGIN IMMEDIATE"), {}, what);
        m_open = true;
        return;
    }
    m_connection.execute(QStringLiteral("BEGIN"), {}, what);
    m_open = true;
    m_connection.selectValue(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {WriterLock}, what);
}

WriteTransaction::~WriteTransaction()
{
    if (!m_open)
        return;
    // A failed rollback leaves nothing to do: the engine has then already rolled back itself.
    QSqlQuery rollback(m_connection.database());
    rollback.exec(QStringLiteral("ROLLBACK"));
}

void WriteTransaction::commit()
{
    m_connection.execute(QStringLiteral("COMMIT"), {},
                         QStringLiteral("Saving the changes to the database"));
    m_open = false;
}
