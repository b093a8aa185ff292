#include "UpgradeDB.h"

#include "InventoryDatabase.h"
#include "MakeDB.h"
#include "TaggedValueList.h"
#include "VXCommon.h"
#include "db/DatabaseConnection.h"

#include <QDebug>
#include <QFileInfo>
#include <sqlite3.h>

bool DatabaseIsBusy(const QString& directory)
{
    const QString file = InventoryDatabase::filePath(directory);
    if (!QFileInfo(file).isFile())
        return false;
    try {
        DatabaseConnection connection(file, DatabaseConnection::OpenMode::ExistingFile);
        sqlite3* handle = connection.handle();
        sqlite3_busy_timeout(handle, 0);
        // Taking the write lock and letting it go at once writes nothing.
        const int rc = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        return rc == SQLITE_BUSY || rc == SQLITE_LOCKED;
    } catch (const std::exception&) {
        return false;
    }
}

void UpgradeDatabase()
{
    try {
        const QString directory = GetNetworkDirectory();
        // A program writing now: the check would wait for it and hold up the start; the next
        // start checks again.
        if (DatabaseIsBusy(directory))
            return;
        TaggedValueList arguments;
        arguments.boolean(false).longText(directory);
        MakeDB::CheckTables(arguments.first(), arguments.lastIndex());
    } catch (const std::exception& e) {
        qInfo().noquote() << "Start-up table check:" << e.what();
    } catch (...) {
    }
}
