#pragma once

#include <QString>

#include <memory>

class DatabaseConnection;

// Who has a database directory open. Each running program holds one DatabaseUsers object for
// the directory it works on: it creates a file of its own in the hidden folder
// "<directory>/.corvantis-users" and holds an flock on it until destroyed. A program that ends
// in any way, a crash or a kill included, loses its lock with its process, so count() sees it
// gone and removes its file.
//
// When the directory holds a connection file (ConnectionFileName: the database is on a server),
// the users are the server's own sessions of that database instead, and nothing is written in
// the directory: each registration is a session of its own, named by the program (its
// application_name), holding the users' lock (a shared advisory lock of the session), which the
// server lets go when the session ends in any way, the machine's too. count() counts the
// sessions of this database (pg_stat_activity) that hold it. A program has other sessions
// besides (its tables, each record library call), so sessions are not counted by name alone.
class DatabaseUsers
{
public:
    // The connection file of a database directory on a server (as InventoryDatabase names it).
    static constexpr char ConnectionFileName[] = "Corvantis.server";

    // Registers this program (its name is part of the file name, for whoever looks) as a user
    // of `directory`. Throws AppError when `directory` does not exist (it is never created)
    // or when the hidden folder in it or the file cannot be made or locked; on a server, when
    // the connection file cannot be used or the server refuses the session.
    DatabaseUsers(const QString& directory, const QString& programName);
    // Releases the lock and removes the file.
    ~DatabaseUsers();

    DatabaseUsers(const DatabaseUsers&) = delete;
    DatabaseUsers& operator=(const DatabaseUsers&) = delete;

    // The number of live users of `directory`, this process's own registrations included, so a
    // program that wants to be alone expects 1. Removes the files of users that are gone.
    // A directory nobody has registered in has 0 users. On a server, throws AppError when the
    // server cannot be asked.
    static int count(const QString& directory);

    // The hidden folder that holds the users' files.
    static QString folder(const QString& directory);

private:
    QString m_path;
    int m_fd = -1;
    std::unique_ptr<DatabaseConnection> m_session; // on a server
};
