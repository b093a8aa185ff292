// New machine through the real path: load Orrindel.so by bare name, find the export, call it,
// unload, for every machine, each with five parts and three installations; then bare SQLite
// doing the same inserts (a connection of its own per machine, one transaction, prepared
// statements) in the same run, as the floor the library is measured against.
//
//   NewComputerBench [calls [database file]]      (default 10000 calls, a fresh database)
//
// Runs in a temporary folder with private settings (on a copy of the given database, such as
// the generated 100,000-machine inventory), so it touches nothing of the user's. Given a database
// directory on a server instead of a file, it adds its machines to that database (a server
// database is no file to copy), and the bare floor, SQLite's, is left out.
#include "BenchSupport.h"
#include "InventoryDatabase.h"
#include "InventoryObjects.h"
#include "RecordLibraries.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

#include <sqlite3.h>

namespace {

void must(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw AppError(QStringLiteral("bare SQLite, %1: %2")
                           .arg(QLatin1String(what), QString::fromUtf8(sqlite3_errmsg(db))));
}

void bindText(sqlite3_stmt* statement, int index, const QByteArray& text)
{
    sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

// One machine with five parts and three installations, as the library stores it.
void bareNewComputer(const QByteArray& file, int n)
{
    sqlite3* db = nullptr;
    must(sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    sqlite3_busy_timeout(db, 5000);
    must(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db, "begin");
    sqlite3_stmt* machine = nullptr;
    sqlite3_stmt* part = nullptr;
    sqlite3_stmt* installation = nullptr;
    must(sqlite3_prepare_v2(db,
                            "INSERT INTO \"Computers\" (\"Description\",\"Location\",\"Desk/User\","
                            "\"VendorID\",\"Make\",\"Model\",\"Warranty Details\",\"Notes\","
                            "\"Status\",\"Name\",\"Serial Number\",\"Purchase Date\","
                            "\"Next Service\") VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
                            -1, &machine, nullptr),
         db, "prepare");
    must(sqlite3_prepare_v2(db,
                            "INSERT INTO \"Components\" (\"Description\",\"VendorID\",\"Make\","
                            "\"Model\",\"Warranty Details\",\"Notes\",\"Serial Number\","
                            "\"Purchase Date\",\"ComputerID\") VALUES (?,?,?,?,?,?,?,?,?)",
                            -1, &part, nullptr),
         db, "prepare");
    must(sqlite3_prepare_v2(db,
                            "INSERT INTO \"InstalledSoftware\" (\"ProductID\",\"Notes\","
                            "\"ComputerID\") VALUES (?,?,?)",
                            -1, &installation, nullptr),
         db, "prepare");
    sqlite3_bind_int(machine, 4, -1);
    bindText(machine, 9, "OK");
    bindText(machine, 10, QStringLiteral("BARE-%1").arg(n).toUtf8());
    bindText(machine, 12, "2024-05-01");
    must(sqlite3_step(machine), db, "machine");
    const sqlite3_int64 key = sqlite3_last_insert_rowid(db);
    for (int i = 1; i <= 5; ++i) {
        sqlite3_reset(part);
        bindText(part, 1, QStringLiteral("Part %1").arg(i).toUtf8());
        sqlite3_bind_int(part, 2, -1);
        bindText(part, 7, QStringLiteral("SN-%1").arg(i).toUtf8());
        bindText(part, 8, "2024-05-01");
        sqlite3_bind_int64(part, 9, key);
        must(sqlite3_step(part), db, "part");
    }
    for (int i = 1; i <= 3; ++i) {
        sqlite3_reset(installation);
        sqlite3_bind_int(installation, 1, i);
        sqlite3_bind_int64(installation, 3, key);
        must(sqlite3_step(installation), db, "installation");
    }
    sqlite3_finalize(machine);
    sqlite3_finalize(part);
    sqlite3_finalize(installation);
    must(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close(db);
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome.path()));
    QCoreApplication app(argc, argv);
    // The record libraries are built into the program folder, not beside the benchmark.
    ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
    const int calls = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    if (calls <= 0) {
        std::fprintf(stderr, "usage: NewComputerBench [calls [database file]]\n");
        return 2;
    }

    try {
        QTemporaryDir databaseDir;
        const char* source = argc > 2 ? argv[2] : nullptr;
        const auto db = BenchSupport::scratchInventory(databaseDir, source);
        const QString directory = BenchSupport::scratchDirectory(databaseDir, source);
        const int machinesBefore =
            db->selectValue(QStringLiteral("SELECT count(*) FROM \"Computers\""), {},
                            QStringLiteral("Counting"))
                .toInt();

        TComputer computer;
        computer.VendorID = -1;
        computer.Status = QStringLiteral("OK");
        computer.setPurchaseDate(QDate(2024, 5, 1));
        computer.NextService = -1.0;
        std::vector<TPart> parts(5);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            parts[i].Description = QStringLiteral("Part %1").arg(i + 1);
            parts[i].SerialNumber = QStringLiteral("SN-%1").arg(i + 1);
            parts[i].VendorID = -1;
            parts[i].setPurchaseDate(QDate(2024, 5, 1));
            computer.Parts.Add(&parts[i]);
        }
        std::vector<TSoftwareInstallation> installations(3);
        for (std::size_t i = 0; i < installations.size(); ++i) {
            // Installations must name products that exist.
            TSoftwareProduct product;
            product.ProductName = QStringLiteral("Bench product %1").arg(i + 1);
            installations[i].ProductID = RecordLibraries::NewProduct(product);
            computer.Installations.Add(&installations[i]);
        }

        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i) {
            computer.Name = QStringLiteral("PC-%1").arg(i);
            RecordLibraries::NewComputer(computer);
        }
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

        const int machines = db->selectValue(QStringLiteral("SELECT count(*) FROM \"Computers\""),
                                             {}, QStringLiteral("Counting"))
                                 .toInt() -
                             machinesBefore;

        double bareSeconds = 0;
        if (!db->onServer()) {
            const QByteArray nativeFile = QFile::encodeName(InventoryDatabase::filePath(directory));
            timer.restart();
            for (int i = 0; i < calls; ++i)
                bareNewComputer(nativeFile, i);
            bareSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        }

        // What every call pays before its first insert: a connection, and the file judged.
        timer.restart();
        for (int i = 0; i < calls; ++i)
            InventoryDatabase::openExisting(directory);
        const double openSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        std::printf("  opening and judging the database alone: %.3f ms\n",
                    openSeconds * 1000.0 / calls);

        const double perCall = seconds * 1000.0 / calls;
        const double barePerCall = bareSeconds * 1000.0 / calls;
        std::printf("%d New machine calls (5 parts, 3 installations each) on a database of %d "
                    "machines (%s):\n  library:     %.3f ms per call (%.0f calls/s)\n",
                    calls, machinesBefore, qPrintable(db->description()), perCall, calls / seconds);
        if (bareSeconds > 0)
            std::printf("  bare SQLite: %.3f ms per call (%.0f calls/s)\n  ratio %.2f\n",
                        barePerCall, calls / bareSeconds, perCall / barePerCall);
        std::printf("  goal under 2 ms a call: %s\n", perCall < 2.0 ? "met" : "missed");
        return machines == calls ? 0 : 1;
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.message()));
        return 1;
    }
}
