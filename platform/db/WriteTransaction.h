#pragma once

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

private:
    DatabaseConnection& m_connection;
    bool m_open = false;
};
