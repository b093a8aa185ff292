#pragma once

#include <QString>

// Who has a database directory open. Each running program holds one DatabaseUsers object for
// the directory it works on: it creates a file of its own in the hidden folder
// "<directory>/.corvantis-users" and holds an flock on it until destroyed. A program that ends
// in any way, a crash or a kill included, loses its lock with its process, so count() sees it
// gone and removes its file.
class DatabaseUsers
{
public:
    // Registers this program (its name is part of the file name, for whoever looks) as a user
    // of `directory`. Throws AppError when `directory` does not exist (it is never created)
    // or when the hidden folder in it or the file cannot be made or locked.
    DatabaseUsers(const QString& directory, const QString& programName);
    // Releases the lock and removes the file.
    ~DatabaseUsers();

    DatabaseUsers(const DatabaseUsers&) = delete;
    DatabaseUsers& operator=(const DatabaseUsers&) = delete;

    // The number of live users of `directory`, this process's own registrations included, so a
    // program that wants to be alone expects 1. Removes the files of users that are gone.
    // A directory nobody has registered in has 0 users.
    static int count(const QString& directory);

    // The hidden folder that holds the users' files.
    static QString folder(const QString& directory);

private:
    QString m_path;
    int m_fd = -1;
};
