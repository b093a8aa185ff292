#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Where a server database is: one libpq connection string ("host=db.example.org port=5432
// dbname=inventory user=itstaff sslmode=verify-full"), as a database directory's connection
// file holds it. It never holds a password: libpq takes one from its own password file
// (~/.pgpass, or the file PGPASSFILE names) or the server authenticates otherwise (peer,
// certificate). A value object; copies are cheap.
class ServerAddress
{
public:
    // Reads the connection file: the connection string on its lines, blank lines and lines
    // starting with '#' ignored. Throws AppError naming the file when it cannot be read, holds no
    // connection string, is not one (libpq's reason), or holds a password.
    static ServerAddress fromFile(const QString& file);
    // Checks a connection string as fromFile() does; `source` names where it came from in
    // messages.
    static ServerAddress fromString(const QString& connectionString, const QString& source);

    const QString& connectionString() const { return m_connectionString; }
    // The file or other source it came from.
    const QString& source() const { return m_source; }
    // For the user: "inventory on db.example.org:5432" (libpq's defaults where the string names
    // none: the local socket, port 5432, the user's own name as the database).
    QString description() const;
    // The connection string with the database name replaced (quoted as libpq wants).
    QString withDatabase(const QString& databaseName) const;
    const QString& databaseName() const { return m_databaseName; }

    // A value quoted for a connection string: 'it\'s'.
    static QString quoted(const QString& value);

private:
    QString m_connectionString;
    QString m_source;
    QString m_databaseName;
    QString m_host;
    QString m_port;
    QList<QPair<QString, QString>> m_options; // keyword and value, as libpq read them
};
