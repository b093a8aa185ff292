#pragma once

#include <QString>

// Where a test's inventory lives. Suites that run on both engines (CTest label `engine`) call
// prepareDirectory on each database directory they make: on SQLite it does nothing; when
// CORVANTIS_TEST_SERVER names a server (scripts/test-server.sh sets it, with the password in
// libpq's password file), it gives the directory a fresh empty server database of its own.
class TestDatabaseServer
{
public:
    // True when the tests run against a database server.
    static bool onServer();

    // "SQLite", or the server's connection string (never holds a password).
    static QString serverDescription();

    // The locale a server database is made with: the server's own, or C (LC_COLLATE and
    // LC_CTYPE), under which the server's lower() and ILIKE fold ASCII letters only.
    enum class Locale
    {
        Server,
        C
    };

    // On a server: creates an empty database with a name unique to this process and writes
    // <directory>/Corvantis.server, the connection string with that database's name. Throws
    // AppError with the server's message when that cannot be done.
    static void prepareDirectory(const QString& directory, Locale locale = Locale::Server);

    // Drops the databases this process made, even while connections to them are open. Called
    // once the tests have run; failures are only logged, the server is thrown away anyway.
    static void dropServerDatabases();
};
