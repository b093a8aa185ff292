#include "UpgradeDB.h"

#include "InventoryDatabase.h"
#include "MakeDB.h"
#include "TableDefinitions.h"
#include "TaggedValueList.h"
#include "VXCommon.h"
#include "db/DatabaseConnection.h"
#include "db/SchemaCheck.h"
#include "db/WriteTransaction.h"

#include <QDebug>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// The server's writers take one advisory lock (WriteTransaction); asked for without waiting.
bool serverIsBusy(const QString& directory)
{
    const auto connection = InventoryDatabase::connectServer(directory);
    const QString what = QStringLiteral("Asking %1 for its writers").arg(connection->description());
    connection->execute(QStringLiteral("BEGIN"), {}, what);
    const bool free = connection
                          ->selectValue(QStringLiteral("SELECT pg_try_advisory_xact_lock(?)"),
                                        {WriteTransaction::ServerLock}, what)
                          .toBool();
    connection->execute(QStringLiteral("ROLLBACK"), {}, what);
    return !free;
}

// The server keeps its own pages and no file state: its structure, read from the catalogue at
// every start, is the whole start-up judgement.
StartupCheck serverStartupCheck(const QString& directory)
{
    const auto connection = InventoryDatabase::connectServer(directory);
    const SchemaCheck::Verdict verdict =
        SchemaCheck::judge(*connection, SchemaCheck::Expected(InventoryTables()));
    if (std::any_of(verdict.findings.cbegin(), verdict.findings.cend(),
                    [](const SchemaCheck::Finding& f) { return f.tableMissing; }))
        return StartupCheck::Skip;
    return verdict.refused() || verdict.needsRepair() ? StartupCheck::Run : StartupCheck::Spare;
}

} // namespace

bool DatabaseIsBusy(const QString& directory)
{
    if (InventoryDatabase::onServer(directory)) {
        try {
            return serverIsBusy(directory);
        } catch (const std::exception&) {
            return false;
        }
    }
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

StartupCheck StartupCheckFor(const QString& directory)
{
    if (InventoryDatabase::onServer(directory)) {
        try {
            return serverStartupCheck(directory);
        } catch (const std::exception&) {
            return StartupCheck::Run;
        }
    }
    const QString file = InventoryDatabase::filePath(directory);
    if (!QFileInfo(file).isFile())
        return StartupCheck::Run;
    try {
        DatabaseConnection connection(file, DatabaseConnection::OpenMode::ExistingFile);
        const SchemaCheck::Verdict verdict =
            SchemaCheck::judge(connection, SchemaCheck::Expected(InventoryTables()));
        if (std::any_of(verdict.findings.cbegin(), verdict.findings.cend(),
                        [](const SchemaCheck::Finding& f) { return f.tableMissing; }))
            return StartupCheck::Skip;
        // The structure is read afresh at every start; only the pages of a file unwritten since
        // they were all found sound are left unread.
        const bool sound = !verdict.refused() && !verdict.needsRepair() && !verdict.needsUpgrade();
        return sound && SchemaCheck::pagesFoundSound(file) ? StartupCheck::Spare
                                                           : StartupCheck::Run;
    } catch (const std::exception&) {
        return StartupCheck::Run;
    }
}

void UpgradeDatabase()
{
    try {
        UpgradeDatabase(GetNetworkDirectory());
    } catch (...) {
    }
}

void UpgradeDatabase(const QString& directory)
{
    try {
        // A program writing now: the check would wait for it and hold up the start; the next
        // start checks again.
        if (DatabaseIsBusy(directory))
            return;
        // A missing table: the check would make it anew and report the loss to no one; left
        // missing, it has Quillmoor ask for Repair Databases, which says what was lost.
        if (StartupCheckFor(directory) != StartupCheck::Run)
            return;
        TaggedValueList arguments;
        arguments.boolean(false).longText(directory);
        MakeDB::CheckTables(arguments.first(), arguments.lastIndex());
    } catch (const std::exception& e) {
        qInfo().noquote() << "Start-up table check:" << e.what();
    } catch (...) {
    }
}
