#pragma once

#include "db/DatabaseConnection.h"
#include "db/TableDef.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

// A small database made by hand for the dataset tests: machines (ordered by a case-blind name
// index), vendors, parts linked to machines, and service jobs with a Done flag; with the table
// definitions that describe them. Two connections: `db` for the datasets under test and
// `other` standing for another program writing the same file.
//
// On a test server (TestDatabaseServer) the tables are made from the definitions in a database
// of the fixture's own; the tests' SQL names the fixture's tables and fields plainly, and sql()
// quotes them there, where they are made quoted in their exact case.
//
// Declare the fixture before the datasets that use it, so they are gone before its
// connections close.
class DataFixture
{
public:
    DataFixture();
    ~DataFixture();

    std::unique_ptr<DatabaseConnection> db; // the datasets' connection
    QSqlDatabase other;

    static TableDef computers();
    static TableDef vendors();
    static TableDef components();
    static TableDef service();

    // The statement as the fixture's engine takes it: on a server the fixture's table and field
    // names quoted; as it stands on SQLite.
    static QString sql(const QString& statement);
    static bool onServer();

    // Runs a statement on `other` (or the given connection); fails the test on an error.
    void exec(const QString& sql, const QVariantList& values = {});
    void exec(QSqlDatabase& connection, const QString& sql, const QVariantList& values = {});
    // The first column of the first row on `other`, or an invalid QVariant.
    QVariant value(const QString& sql, const QVariantList& values = {});
    // Inserts a machine and returns its key.
    int addComputer(const QString& name, const QVariantList& more = {});
    int addVendor(const QString& organisation);
    int addComponent(int computerId, const QString& description);
    int addService(int itemId, bool done, const QString& technician = QString());
    // Inserts `count` machines "M000001" ... in one transaction.
    void addComputers(int count);

    // A further connection to the fixture's database, as another program would open it.
    std::unique_ptr<DatabaseConnection> connect() const;

    // The database file's bytes, to show that nothing was written; on a server every row.
    QByteArray fileBytes() const;

private:
    QTemporaryDir m_dir;
    QString m_file; // the database file, or the server's connection file
    QString m_otherName;
};
