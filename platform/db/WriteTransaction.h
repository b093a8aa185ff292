#pragma once

#include <QtGlobal>

class DatabaseConnection;

// A write transaction on a connection: BEGIN IMMEDIATE at construction (taking the write lock
// at once, waiting up to the busy timeout for another writer), ROLLBACK at destruction unless
// commit() ran. Nothing of a failed or abandoned transaction reaches the file. Transactions do
// not nest. The connection must outlive the transaction. On a server, BEGIN and then the one
// writers' lock of the database, waited for up to the same timeout.
class WriteTransaction
{
public:
    explicit WriteTransaction(DatabaseConnection& connection); // throws AppError
    ~WriteTransaction();                                       // never throws

    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    // Makes the changes permanent. Throws AppError; the destructor then rolls back.
    void commit();

    // The server's writers' lock (an advisory lock of one 64-bit key, held to the transaction's
    // end), for whoever must ask whether a writer is at work without waiting.
    static constexpr qint64 ServerLock = 0x436f7276616e7473; // "Corvants"

private:
    void rollback() noexcept;

    DatabaseConnection& m_connection;
    bool m_open = false;
};
