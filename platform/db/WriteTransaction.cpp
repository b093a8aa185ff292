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
    // One round trip for both; the lock's number is the program's own constant. A lock not
    // had within the timeout ends the transaction here, since no destructor will.
    try {
        m_connection.execute(
            QStringLiteral("BEGIN; SELECT pg_advisory_xact_lock(%1)").arg(WriterLock), {}, what);
    } catch (...) {
        rollback();
        throw;
    }
    m_open = true;
}

void WriteTransaction::rollback() noexcept
{
    // A failed rollback leaves nothing to do: the engine has then already rolled back itself.
    QSqlQuery rollback(m_connection.database());
    rollback.exec(QStringLiteral("ROLLBACK"));
}

WriteTransaction::~WriteTransaction()
{
    if (m_open)
        rollback();
}

void WriteTransaction::commit()
{
    m_connection.execute(QStringLiteral("COMMIT"), {},
                         QStringLiteral("Saving the changes to the database"));
    m_open = false;
}
