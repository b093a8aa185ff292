#include "WriteTransaction.h"

#include "DatabaseConnection.h"

WriteTransaction::WriteTransaction(DatabaseConnection& connection) : m_connection(connection)
{
    m_connection.execute(QStringLiteral("BEGIN IMMEDIATE"), {},
                         QStringLiteral("Starting a change of the database"));
    m_open = true;
}

WriteTransaction::~WriteTransaction()
{
    if (!m_open)
        return;
    // A failed rollback leaves nothing to do: SQLite has then already rolled back itself.
    QSqlQuery rollback(m_connection.database());
    rollback.exec(QStringLiteral("ROLLBACK"));
}

void WriteTransaction::commit()
{
    m_connection.execute(QStringLiteral("COMMIT"), {},
                         QStringLiteral("Saving the changes to the database"));
    m_open = false;
}
