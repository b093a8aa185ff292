#include "InventoryDatabase.h"

#include "TableDefinitions.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "db/SchemaBuilder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString shown(const QString& directory)
{
    return QDir::toNativeSeparators(QDir::cleanPath(directory));
}

void requireReadableDirectory(const QString& directory)
{
    const QFileInfo info(directory);
    if (directory.isEmpty() || !info.exists() || !info.isDir())
        throw AppError(
            QStringLiteral("The database directory \"%1\" does not exist.").arg(shown(directory)));
    if (!info.isReadable() || !info.isExecutable())
        throw AppError(
            QStringLiteral("The database directory \"%1\" cannot be read.").arg(shown(directory)));
}

bool isProgramFolder(const QString& directory)
{
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    return !canonical.isEmpty() &&
           canonical == QFileInfo(ProgramFolder::path()).canonicalFilePath();
}

std::unique_ptr<DatabaseConnection> openChecked(const QString& file)
{
    auto connection =
        std::make_unique<DatabaseConnection>(file, DatabaseConnection::OpenMode::ExistingFile);
    SchemaBuilder::verify(*connection, InventoryTables());
    connection->useWriteAheadLog();
    return connection;
}

// Builds the new database under a private name and then gives it its real name, so another
// program never finds a half-made database, and one made meanwhile by another program wins.
// Returns false when a database of that name appeared meanwhile.
bool buildAndPublish(const QString& directory, const QString& file)
{
    const QString scratch =
        QDir(directory).filePath(QStringLiteral(".%1.new-%2")
                                     .arg(QLatin1String(InventoryDatabase::FileName))
                                     .arg(QCoreApplication::applicationPid()));
    QFile::remove(scratch);
    try {
        DatabaseConnection connection(scratch, DatabaseConnection::OpenMode::CreateFile);
        connection.useWriteAheadLog();
        SchemaBuilder::create(connection, InventoryTables());
    } catch (...) {
        QFile::remove(scratch);
        throw;
    }
    // The last connection closing has emptied the log into the file; nothing else to move.
    // QFile::rename never replaces an existing file.
    const bool published = QFile::rename(scratch, file);
    QFile::remove(scratch);
    if (!published && !QFileInfo::exists(file))
        throw AppError(QStringLiteral("Could not create the database \"%1\".").arg(shown(file)));
    return published;
}

} // namespace

QString InventoryDatabase::filePath(const QString& directory)
{
    return QDir(directory).filePath(QLatin1String(FileName));
}

std::unique_ptr<DatabaseConnection> InventoryDatabase::open(const QString& directory)
{
    requireReadableDirectory(directory);
    const QString file = filePath(directory);
    if (!QFileInfo::exists(file)) {
        if (!isProgramFolder(directory))
            throw AppError(QStringLiteral("No inventory database was found: the file \"%1\" "
                                          "does not exist.")
                               .arg(shown(file)));
        buildAndPublish(directory, file);
    }
    return openChecked(file);
}

std::unique_ptr<DatabaseConnection> InventoryDatabase::create(const QString& directory)
{
    requireReadableDirectory(directory);
    const QString file = filePath(directory);
    if (QFileInfo::exists(file) || !buildAndPublish(directory, file))
        throw AppError(
            QStringLiteral("The directory \"%1\" already holds a database.").arg(shown(directory)));
    return openChecked(file);
}
