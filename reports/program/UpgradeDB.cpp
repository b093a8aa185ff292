#include "UpgradeDB.h"

#include "InventoryDatabase.h"
#include "MakeDB.h"
#include "TableDefinitions.h"
#include "TaggedValueList.h"
#include "VXCommon.h"
#include "db/DatabaseConnection.h"
#include "db/SchemaCheck.h"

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

bool DatabaseMissesTable(const QString& directory)
{
    const QString file = InventoryDatabase::filePath(directory);
    if (!QFileInfo(file).isFile())
        return false;
    try {
        DatabaseConnection connection(file, DatabaseConnection::OpenMode::ExistingFile);
        const SchemaCheck::Verdict verdict =
            SchemaCheck::judge(connection, SchemaCheck::Expected(InventoryTables()));
        return std::any_of(verdict.findings.cbegin(), verdict.findings.cend(),
                           [](const SchemaCheck::Finding& f) { return f.tableMissing; });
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
        // The check would make the table anew and report the loss to no one; left missing, it
        // has Quillmoor ask for Repair Databases, which says what was lost.
        if (DatabaseMissesTable(directory))
            return;
        TaggedValueList arguments;
        arguments.boolean(false).longText(directory);
        MakeDB::CheckTables(arguments.first(), arguments.lastIndex());
    } catch (const std::exception& e) {
        qInfo().noquote() << "Start-up table check:" << e.what();
    } catch (...) {
    }
}
