#include "DatabaseUsers.h"

#include "DatabaseConnection.h"
#include "ServerAddress.h"
#include "core/AppError.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QLatin1String Suffix(".user");

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// True while `fd` is still the file named `path`: count() may have removed it between our
// open() and our flock(), in which case the lock guards nothing.
bool stillNamed(int fd, const QString& path)
{
    struct stat byFd
    {};
    struct stat byPath
    {};
    return fstat(fd, &byFd) == 0 && stat(QFile::encodeName(path).constData(), &byPath) == 0 &&
           byFd.st_dev == byPath.st_dev && byFd.st_ino == byPath.st_ino;
}

QString connectionFile(const QString& directory)
{
    return QDir(directory).filePath(QLatin1String(DatabaseUsers::ConnectionFileName));
}

bool onServer(const QString& directory)
{
    return !directory.isEmpty() && QFileInfo::exists(connectionFile(directory));
}

// The users' lock: an advisory lock of two 32-bit keys, a space apart from the writers' lock
// (one 64-bit key).
constexpr qint64 UsersLockClass = 0x436f7276;  // "Corv"
constexpr qint64 UsersLockObject = 0x55736572; // "User"

std::unique_ptr<DatabaseConnection> serverSession(const QString& directory,
                                                  const QString& programName)
{
    return std::make_unique<DatabaseConnection>(ServerAddress::fromFile(connectionFile(directory)),
                                                programName);
}

} // namespace

QString DatabaseUsers::folder(const QString& directory)
{
    return QDir(directory).filePath(QStringLiteral(".corvantis-users"));
}

DatabaseUsers::DatabaseUsers(const QString& directory, const QString& programName)
{
    // Only the hidden folder is made: a database directory that is missing (a share not
    // mounted) stays missing, so whoever opens it next says so.
    const QFileInfo database(directory);
    if (directory.isEmpty() || !database.isDir())
        throw AppError(QStringLiteral("The database directory \"%1\" does not exist.")
                           .arg(QDir::toNativeSeparators(QDir::cleanPath(directory))));
    if (onServer(directory)) {
        m_session = serverSession(directory, programName);
        const QString what =
            QStringLiteral("Registering as a user of %1").arg(m_session->description());
        // Never read for the program's life: change notices would pile up on its socket.
        m_session->execute(QStringLiteral("UNLISTEN *"), {}, what);
        m_session->selectValue(
            QStringLiteral(
                "SELECT pg_advisory_lock_shared(CAST(? AS integer), CAST(? AS integer))"),
            {UsersLockClass, UsersLockObject}, what);
        return;
    }
    const QString dir = folder(directory);
    if (!QFileInfo(dir).isDir() && !QDir(directory).mkdir(QFileInfo(dir).fileName()) &&
        !QFileInfo(dir).isDir())
        throw AppError(QStringLiteral("Could not create the folder \"%1\".").arg(dir));
    static QAtomicInteger<quint32> counter;
    m_path = QDir(dir).filePath(QStringLiteral("%1-%2-%3%4")
                                    .arg(programName)
                                    .arg(QCoreApplication::applicationPid())
                                    .arg(counter.fetchAndAddRelaxed(1))
                                    .arg(Suffix));
    const QByteArray native = QFile::encodeName(m_path);
    for (;;) {
        m_fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (m_fd < 0)
            throw AppError(
                QStringLiteral("Could not create the file \"%1\": %2").arg(m_path, systemError()));
        if (::flock(m_fd, LOCK_EX) != 0) {
            const QString text = systemError();
            ::close(m_fd);
            throw AppError(QStringLiteral("Could not lock the file \"%1\": %2").arg(m_path, text));
        }
        if (stillNamed(m_fd, m_path))
            return;
        ::close(m_fd); // removed under us as stale: make it again
    }
}

DatabaseUsers::~DatabaseUsers()
{
    if (m_session)
        return; // the session's end lets the lock go
    // Remove the name while still holding the lock, so no counter sees a half-gone user.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
}

int DatabaseUsers::count(const QString& directory)
{
    if (onServer(directory)) {
        // Asked by a session of its own, which holds no users' lock.
        const auto session = serverSession(directory, QCoreApplication::applicationName());
        return session
            ->selectValue(
                QStringLiteral(
                    "SELECT count(DISTINCT a.pid) FROM pg_stat_activity a JOIN pg_locks l ON "
                    "l.pid = a.pid WHERE a.datname = current_database() AND l.locktype = "
                    "'advisory' AND l.granted AND l.database = (SELECT oid FROM pg_database WHERE "
                    "datname = current_database()) AND l.classid::bigint = ? AND "
                    "l.objid::bigint = ? AND l.objsubid = 2"),
                {UsersLockClass, UsersLockObject},
                QStringLiteral("Counting the users of %1").arg(session->description()))
            .toInt();
    }
    const QDir dir(folder(directory));
    const QStringList names =
        dir.entryList({QLatin1String("*") + Suffix}, QDir::Files | QDir::Hidden | QDir::System);
    int live = 0;
    for (const QString& name : names) {
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // gone meanwhile
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData()); // nobody holds it: its program has ended
        else if (errno == EWOULDBLOCK)
            ++live;
        ::close(fd);
    }
    return live;
}
