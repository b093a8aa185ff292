// corvantis_datamodule_bench: times the main data module on a generated inventory.
//
//   corvantis_datamodule_bench [<directory>] [--machines N] [--runs N]
//
// <directory> holds a database made by corvantis_generate (or names a server database holding one:
// the page reads, set beside bare SQLite, are then left out); without it one is generated (with
// N machines and the generator's other defaults, 100,000 machines unless told) in a temporary
// directory. The settings are kept in a temporary folder too, so the user's are untouched.
//
// Figures, each the median of several runs:
//   creation      TmodMain created, every dataset open, the first rows of every grid read
//   idle tick     a timer tick when nothing has changed
//   changed pass  a tick after another program changed one machine, with the rows every grid
//                 shows read again (as the grids repaint them)
//   deep pass     the same with the machines grid scrolled to its last row
//   leaving pass  a tick after another program moved the current row of the due list out of
//                 it (its next service into the future), with the rows that pass read
//   page read     100-row pages of the machines in name order, every field of every row,
//                 through the dataset layer and through bare SQLite (a prepared keyset
//                 statement, each column read as text); per page, and their ratio. The same
//                 pages through a bare QSqlQuery are shown too: Qt's driver alone costs more
//                 than the dataset layer, which reads through SQLite's handle.
#include "Data.h"
#include "InventoryDatabase.h"
#include "TableDefinitions.h"
#include "core/AppError.h"
#include "data/DatasetModel.h"
#include "data/TableDataset.h"
#include "db/DatabaseConnection.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace {
constexpr int VisibleRows = 25;

// The grids of the main window and its panes, as they bind to the module.
std::vector<std::unique_ptr<DatasetModel>> makeGrids(TmodMain& mod)
{
    const auto col = [](const char* field) {
        return DatasetModel::Column{QString::fromLatin1(field), QString::fromLatin1(field)};
    };
    const QList<QPair<Dataset*, QList<DatasetModel::Column>>> grids = {
        {mod.tblComputers, {col("Name")}},
        {mod.qryParts, {col("Description")}},
        {mod.tblProducts, {col("ProductName"), col("Version"), col("Platform")}},
        {mod.tblVendors, {col("Organisation")}},
        {mod.tblInService, {col("ComputerName"), col("ItemDescription")}},
        {mod.qryServiceDue, {col("Name")}},
        {mod.qryServiceCheck, {col("Name")}},
        {mod.tblComponents, {col("Description")}},
        {mod.tblInstallations, {col("ProductName"), col("Version")}},
        {mod.tblMedia, {col("Media"), col("SerialNo")}},
    };
    std::vector<std::unique_ptr<DatasetModel>> models;
    for (const auto& [dataset, columns] : grids)
        models.push_back(std::make_unique<DatasetModel>(dataset, columns));
    return models;
}

// What a grid paints: the text of the rows it shows, from its first shown row.
int paint(const std::vector<std::unique_ptr<DatasetModel>>& grids, int firstRow = 0)
{
    int cells = 0;
    for (const auto& grid : grids) {
        const int first = grid.get() == grids.front().get() ? firstRow : 0;
        const int end = std::min(grid->rowCount(), first + VisibleRows);
        for (int row = first; row < end; ++row) {
            for (int column = 0; column < grid->columnCount(); ++column)
                cells += grid->index(row, column).data().toString().isEmpty() ? 0 : 1;
        }
    }
    return cells;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values.at(values.size() / 2);
}

void report(const char* what, const std::vector<double>& ms)
{
    std::printf("%-14s median %9.3f ms   min %9.3f ms   max %9.3f ms   (%zu runs)\n", what,
                median(ms), *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()), ms.size());
}

double elapsedMs(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

void generate(const QString& directory, const QString& machines)
{
    const QString generator =
        QCoreApplication::applicationDirPath() + QStringLiteral("/corvantis_generate");
    QStringList arguments = {directory};
    if (!machines.isEmpty())
        arguments << QStringLiteral("--machines") << machines;
    std::printf("Generating the inventory...\n");
    std::fflush(stdout);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(generator, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw AppError(QStringLiteral("%1 failed.").arg(generator));
}

// A server's change notice reaches the module's connection a moment after the other program's
// commit: the timed tick starts once it is there, as the timer's next tick would find it.
// SQLite's counter has moved on at the commit already.
void awaitChange(DatabaseConnection& connection, int seen)
{
    QElapsedTimer waited;
    waited.start();
    while (connection.dataVersion() == seen && waited.elapsed() < 2000)
        QThread::usleep(100);
}

// The current row of qryServiceDue leaves the list: another program moves its service on.
void leavingPasses(TmodMain& mod, DatabaseConnection& other,
                   const std::vector<std::unique_ptr<DatasetModel>>& grids, int runs)
{
    Dataset& due = *mod.qryServiceDue;
    std::printf("Due list: %s\n", due.allRowsRead() && due.rowCount() < 20
                                      ? "too short to measure"
                                      : "the current row (row 10) leaves it");
    std::vector<double> passes;
    std::vector<double> rows;
    for (int i = 0; i < std::max(runs, 5); ++i) {
        due.moveTo(10);
        const int seen = mod.connection()->dataVersion();
        other.execute(
            QStringLiteral("UPDATE \"Computers\" SET \"Next Service\" = ? WHERE \"ID\" = ?"),
            {QDate(9999, 1, 1), due.value(QStringLiteral("ID"))},
            QStringLiteral("Changing a machine"));
        awaitChange(*mod.connection(), seen);
        const qint64 before = due.rowsRead();
        QElapsedTimer timer;
        timer.start();
        mod.RefreshTimerTimer();
        paint(grids);
        passes.push_back(elapsedMs(timer));
        rows.push_back(double(due.rowsRead() - before));
    }
    report("leaving pass", passes);
    std::printf("%-14s median %9.0f rows read by qryServiceDue (max %.0f)\n", "", median(rows),
                *std::max_element(rows.begin(), rows.end()));
}

constexpr int PageRows = 100;
constexpr int Pages = 200;

// Pages through the dataset layer, as a grid reads them: the next block, every field by name.
double datasetPages(TmodMain& mod)
{
    TableDataset machines;
    machines.setConnection(mod.connection());
    machines.setTable(InventoryTable(QStringLiteral("Computers")));
    machines.setIndexName(QStringLiteral("ComputerName"));
    machines.setBlockSize(PageRows);
    machines.open();
    QStringList names;
    for (const DatasetField& f : machines.fields())
        names << f.name;
    int cells = 0;
    QElapsedTimer timer;
    timer.start();
    for (int page = 0; page < Pages; ++page) {
        const int first = machines.rowCount() - PageRows;
        for (int row = first; row < first + PageRows; ++row) {
            for (const QString& name : std::as_const(names))
                cells += machines.valueAt(row, name).isValid() ? 1 : 0;
        }
        if (!machines.fetchMore())
            break;
    }
    const double ms = elapsedMs(timer);
    std::printf("%-14s %d cells read through the dataset layer\n", "", cells);
    return ms;
}

// The same pages through bare SQLite: one prepared keyset statement, each column read as text.
double barePages(const QString& directory)
{
    sqlite3* db = nullptr;
    const QByteArray file = QFile::encodeName(InventoryDatabase::filePath(directory));
    if (sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        throw AppError(QStringLiteral("Cannot open the database for the bare reads."));
    const char* firstSql = "SELECT * FROM Computers ORDER BY Name COLLATE NOCASE, ID LIMIT ?1";
    const char* nextSql = "SELECT * FROM Computers WHERE Name COLLATE NOCASE >= ?2 AND "
                          "(Name COLLATE NOCASE > ?2 OR (Name COLLATE NOCASE = ?2 AND ID > ?3)) "
                          "ORDER BY Name COLLATE NOCASE, ID LIMIT ?1";
    sqlite3_stmt* first = nullptr;
    sqlite3_stmt* next = nullptr;
    sqlite3_prepare_v2(db, firstSql, -1, &first, nullptr);
    sqlite3_prepare_v2(db, nextSql, -1, &next, nullptr);
    int cells = 0;
    QByteArray lastName;
    sqlite3_int64 lastId = 0;
    QElapsedTimer timer;
    timer.start();
    for (int page = 0; page < Pages; ++page) {
        sqlite3_stmt* statement = page == 0 ? first : next;
        sqlite3_bind_int(statement, 1, PageRows);
        if (page > 0) {
            sqlite3_bind_text(statement, 2, lastName.constData(), int(lastName.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(statement, 3, lastId);
        }
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < columns; ++c)
                cells += sqlite3_column_text(statement, c) ? 1 : 0;
            lastId = sqlite3_column_int64(statement, 0);
            lastName = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 1)));
        }
        sqlite3_reset(statement);
    }
    const double ms = elapsedMs(timer);
    sqlite3_finalize(first);
    sqlite3_finalize(next);
    sqlite3_close(db);
    std::printf("%-14s %d cells read through bare SQLite\n", "", cells);
    return ms;
}

// The same pages through Qt SQL alone: a prepared QSqlQuery, each column as a QVariant.
double qtPages(TmodMain& mod)
{
    QSqlQuery first(mod.connection()->database());
    QSqlQuery next(mod.connection()->database());
    first.setForwardOnly(true);
    next.setForwardOnly(true);
    first.prepare(
        QStringLiteral("SELECT * FROM Computers ORDER BY Name COLLATE NOCASE, ID LIMIT :rows"));
    next.prepare(QStringLiteral(
        "SELECT * FROM Computers WHERE Name COLLATE NOCASE >= :name AND "
        "(Name COLLATE NOCASE > :name OR (Name COLLATE NOCASE = :name AND ID > :id)) "
        "ORDER BY Name COLLATE NOCASE, ID LIMIT :rows"));
    QVariant lastName;
    QVariant lastId;
    int cells = 0;
    QElapsedTimer timer;
    timer.start();
    for (int page = 0; page < Pages; ++page) {
        QSqlQuery& query = page == 0 ? first : next;
        query.bindValue(QStringLiteral(":rows"), PageRows);
        if (page > 0) {
            query.bindValue(QStringLiteral(":name"), lastName);
            query.bindValue(QStringLiteral(":id"), lastId);
        }
        query.exec();
        const int columns = query.record().count();
        while (query.next()) {
            for (int c = 0; c < columns; ++c)
                cells += query.value(c).isNull() ? 0 : 1;
            lastId = query.value(0);
            lastName = query.value(1);
        }
        query.finish();
    }
    const double ms = elapsedMs(timer);
    std::printf("%-14s %d cells read through Qt SQL\n", "", cells);
    return ms;
}

void pageReads(TmodMain& mod, const QString& directory, int runs)
{
    std::vector<double> layer;
    std::vector<double> bare;
    std::vector<double> qt;
    for (int i = 0; i < std::max(runs / 2, 3); ++i) {
        layer.push_back(datasetPages(mod) / Pages);
        bare.push_back(barePages(directory) / Pages);
        qt.push_back(qtPages(mod) / Pages);
    }
    report("page: dataset", layer);
    report("page: bare", bare);
    report("page: Qt SQL", qt);
    std::printf("%-14s %.2f times the bare read\n", "page ratio", median(layer) / median(bare));
}

void run(const QString& directory, int runs)
{
    SettingsStore settings;
    settings.writeString(QStringLiteral("Network Directory"), directory);
    settings.sync();
    auto other = InventoryDatabase::open(directory);
    const int machines =
        other->selectValue(QStringLiteral("SELECT count(*) FROM \"Computers\""), {}, {}).toInt();
    std::printf("Inventory: %d machines in %s\n", machines, qPrintable(directory));

    std::vector<double> creation;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        TmodMain mod;
        mod.modMainCreate();
        const auto grids = makeGrids(mod);
        paint(grids);
        creation.push_back(elapsedMs(timer));
    }
    report("creation", creation);

    TmodMain mod;
    mod.modMainCreate();
    const auto grids = makeGrids(mod);
    paint(grids);

    std::vector<double> idle;
    for (int i = 0; i < 10000; ++i) {
        QElapsedTimer timer;
        timer.start();
        mod.RefreshTimerTimer();
        idle.push_back(elapsedMs(timer));
    }
    report("idle tick", idle);

    int passCount = 0;
    QObject::connect(mod.tblComputers, &Dataset::afterRefresh, [&passCount] { ++passCount; });
    const auto changedPasses = [&](int firstRow) {
        std::vector<double> passes;
        for (int i = 0; i < std::max(runs, 5); ++i) {
            // A value never stored before: SQLite commits nothing for a write that changes
            // nothing, and the tick would rightly skip.
            const QString location =
                QStringLiteral("Lab %1").arg(QDateTime::currentMSecsSinceEpoch() + i);
            const int seen = mod.connection()->dataVersion();
            other->execute(
                QStringLiteral("UPDATE \"Computers\" SET \"Location\" = ? WHERE \"ID\" = ?"),
                {location, 1 + (i * 7919) % machines}, QStringLiteral("Changing a machine"));
            awaitChange(*mod.connection(), seen);
            const int before = passCount;
            QElapsedTimer timer;
            timer.start();
            mod.RefreshTimerTimer();
            paint(grids, firstRow);
            passes.push_back(elapsedMs(timer));
            if (passCount != before + 1)
                throw AppError(QStringLiteral("The tick after a change ran no refresh pass."));
        }
        return passes;
    };
    report("changed pass", changedPasses(0));

    mod.tblComputers->last();
    report("deep pass", changedPasses(std::max(0, mod.tblComputers->rowCount() - VisibleRows)));
    mod.tblComputers->first();

    leavingPasses(mod, *other, grids, runs);
    // The floors are SQLite's own statements.
    if (other->onServer())
        std::printf("page reads: measured on SQLite only\n");
    else
        pageReads(mod, directory, runs);
}
} // namespace

int main(int argc, char** argv)
{
    // Settings go to a private folder, fixed before the application object reads it.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the main data module."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("directory"),
                                 QStringLiteral("Database directory (generated when absent)."));
    parser.addOption({QStringLiteral("machines"),
                      QStringLiteral("Machines to generate when no directory is given."),
                      QStringLiteral("N")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Runs per figure (default 10)."),
                      QStringLiteral("N"), QStringLiteral("10")});
    parser.process(app);

    try {
        QTemporaryDir scratch;
        QString directory = parser.positionalArguments().value(0);
        if (directory.isEmpty()) {
            directory = scratch.path();
            generate(directory, parser.value(QStringLiteral("machines")));
        }
        run(directory, std::max(1, parser.value(QStringLiteral("runs")).toInt()));
    } catch (const AppError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
