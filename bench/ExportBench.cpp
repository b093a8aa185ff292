// Times the Excel export of a whole generated inventory (build/bench/corvantis_generate) against
// a bare libxlsxwriter program that reads the same tables with SQLite's C interface and writes
// the same cells, in the same run. Each side runs in a child process of its own, so its peak
// memory is its own. Goal: the export at most 1.5 times the bare write, peak memory under
// 300 MB.
//
//   build/bench/ExportBench <inventory directory> [--only export|bare]
//
// --only runs one side in this process (for a profiler) and prints its time.
//
// The bare side writes dates as stored (ISO text) and numbers as SQLite gives them; the export
// writes the user's short date format. Both use libxlsxwriter's constant-memory mode.

#include "Export.h"
#include "InventoryDatabase.h"
#include "VX_dlg_Export2Excel.h"
#include "settings/SettingsStore.h"
#include "ui/Application.h"
#include "ui/ShellService.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QUrl>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Opens nothing: remembers the file the export hands over.
class KeepShell : public ShellService
{
public:
    bool open(const QString& target) override
    {
        std::printf("  wrote %s\n", qPrintable(QUrl(target).toLocalFile()));
        return true;
    }
};

int runExport(int argc, char** argv, const QString& directory, const QString& outDir)
{
    qputenv("TMPDIR", QFile::encodeName(outDir));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    SettingsStore settings;
    settings.writeString(QStringLiteral("Network Directory"), directory + QLatin1Char('/'));
    settings.sync();
    ShellService::install(std::make_unique<KeepShell>());
    RunExcelExport(nullptr);
    return 0;
}

struct Statement
{
    // A statement with at most one text parameter, bound to `value` when given.
    Statement(sqlite3* db, const QString& sql, const QString& value = QString())
        : bound(value.toUtf8())
    {
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &handle, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
        if (!value.isNull())
            sqlite3_bind_text(handle, 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
    }
    ~Statement() { sqlite3_finalize(handle); }
    QByteArray bound;
    sqlite3_stmt* handle = nullptr;
};

const char* textOf(sqlite3_stmt* statement, int column)
{
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

// The same cells, written straight from SQLite's rows.
int runBare(const QString& directory, const QString& outDir)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(InventoryDatabase::filePath(directory)).constData(), &db,
                        SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    QByteArray tmp = QFile::encodeName(outDir);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmp.data();
    lxw_workbook* workbook = workbook_new_opt(
        QFile::encodeName(outDir + QStringLiteral("/bare.xlsx")).constData(), &options);
    for (const ExportSheet& sheet : ExportSheets()) {
        lxw_worksheet* ws = workbook_add_worksheet(workbook, sheet.sheetName.toUtf8().constData());
        const int fieldCount = int(sheet.fields.size());
        for (int c = 0; c < fieldCount; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), sheet.fields.at(c).toUtf8().constData(),
                                   nullptr);
        std::map<int, int> columnOf;
        {
            Statement fields(db,
                             QStringLiteral("SELECT ID, Description FROM CustomFields "
                                            "WHERE FieldType = ? ORDER BY ID"),
                             sheet.fieldType);
            while (sqlite3_step(fields.handle) == SQLITE_ROW) {
                const int column = fieldCount + int(columnOf.size());
                columnOf[sqlite3_column_int(fields.handle, 0)] = column;
                worksheet_write_string(ws, 0, lxw_col_t(column), textOf(fields.handle, 1), nullptr);
            }
        }
        QStringList names;
        for (const QString& f : sheet.fields)
            names << QLatin1Char('"') + f + QLatin1Char('"');
        Statement rows(db, QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY 1")
                               .arg(names.join(QLatin1Char(',')), sheet.tableName));
        Statement values(db,
                         QStringLiteral("SELECT RecordID, CustomFieldID, Value FROM "
                                        "CustomValues WHERE FieldType = ? ORDER BY RecordID, ID"),
                         sheet.fieldType);
        const int doneColumn = int(sheet.fields.indexOf(QStringLiteral("Done")));
        bool haveValue = sqlite3_step(values.handle) == SQLITE_ROW;
        lxw_row_t row = 1;
        while (sqlite3_step(rows.handle) == SQLITE_ROW) {
            for (int c = 0; c < fieldCount; ++c) {
                const char* text = textOf(rows.handle, c);
                if (c == doneColumn)
                    text = std::strcmp(text, "1") == 0 ? "True" : "False";
                worksheet_write_string(ws, row, lxw_col_t(c), text, nullptr);
            }
            const sqlite3_int64 key = sqlite3_column_int64(rows.handle, 0);
            while (haveValue && sqlite3_column_int64(values.handle, 0) < key)
                haveValue = sqlite3_step(values.handle) == SQLITE_ROW;
            for (; haveValue && sqlite3_column_int64(values.handle, 0) == key;
                 haveValue = sqlite3_step(values.handle) == SQLITE_ROW) {
                const auto column = columnOf.find(sqlite3_column_int(values.handle, 1));
                if (column != columnOf.end())
                    worksheet_write_string(ws, row, lxw_col_t(column->second),
                                           textOf(values.handle, 2), nullptr);
            }
            ++row;
        }
    }
    const lxw_error error = workbook_close(workbook);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return error == LXW_NO_ERROR ? 0 : 1;
}

struct Result
{
    double seconds = 0;
    double cpuSeconds = 0; // user + system: what the side itself spent, whatever else runs
    long peakMb = 0;
    qint64 fileBytes = 0;
    bool ok = false;
};

qint64 workbookBytes(const QString& outDir)
{
    qint64 total = 0;
    QDirIterator it(outDir, {QStringLiteral("*.xlsx")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    return total;
}

template <typename Body> Result inChild(const QString& outDir, Body body)
{
    std::fflush(stdout);
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        const int rc = body();
        std::fflush(stdout);
        _exit(rc);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    Result result;
    result.seconds = clock.elapsed() / 1000.0;
    result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.peakMb = usage.ru_maxrss / 1024;
    result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    result.fileBytes = workbookBytes(outDir);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ExportBench <inventory directory>\n");
        return 2;
    }
    const QString directory = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Settings of our own, so the bench neither reads nor writes the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    QTemporaryDir bareOut;
    QTemporaryDir exportOut;
    if (argc > 3 && std::strcmp(argv[2], "--only") == 0) {
        QElapsedTimer clock;
        clock.start();
        const bool bareOnly = std::strcmp(argv[3], "bare") == 0;
        const int rc = bareOnly ? runBare(directory, bareOut.path())
                                : runExport(argc, argv, directory, exportOut.path());
        std::printf("%s: %.2f s\n", argv[3], clock.elapsed() / 1000.0);
        return rc;
    }
    std::printf("bare libxlsxwriter write...\n");
    const Result bare = inChild(bareOut.path(), [&] { return runBare(directory, bareOut.path()); });
    std::printf("export (RunExcelExport)...\n");
    const Result exported = inChild(
        exportOut.path(), [&] { return runExport(argc, argv, directory, exportOut.path()); });

    const auto line = [](const char* name, const Result& r) {
        std::printf("%s %7.2f s wall  %7.2f s cpu  peak %4ld MB  file %6.1f MB  %s\n", name,
                    r.seconds, r.cpuSeconds, r.peakMb, r.fileBytes / 1e6, r.ok ? "ok" : "FAILED");
    };
    line("bare:  ", bare);
    line("export:", exported);
    const double wallRatio = bare.seconds > 0 ? exported.seconds / bare.seconds : 0;
    const double cpuRatio = bare.cpuSeconds > 0 ? exported.cpuSeconds / bare.cpuSeconds : 0;
    std::printf("ratio:   %.2fx wall, %.2fx cpu (goal <= 1.5x); peak memory goal < 300 MB\n",
                wallRatio, cpuRatio);
    // Both sides are single-threaded: on a busy machine the CPU time is the fair measure.
    const bool met = bare.ok && exported.ok && cpuRatio <= 1.5 && exported.peakMb < 300;
    std::printf("%s\n", met ? "goals met" : "goals NOT met");
    return met ? 0 : 1;
}
