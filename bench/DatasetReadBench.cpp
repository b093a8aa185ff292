// Times a generated inventory (corvantis_generate) read through table datasets, on SQLite or on
// a server directory (one holding Corvantis.server), each figure beside its floor:
// - every machine in name order, every field of every row as a grid or an export takes it;
//   floor: the same statement read by the engine's plain statement (SQLite's own stepping, or
//   one libpq read through RowStatement on a server). Goal: under 2 times the floor.
// - a page switch: a grid's dataset (64 rows a block) moved to the far end of the machines and
//   back to the first, each a window read afresh (goal: under 50 ms each).
// - the idle tick: DatabaseConnection::dataVersion(), which the programs' idle refresh asks
//   every tick while nothing changed (goal: under 1 ms).
//
//   QT_QPA_PLATFORM=offscreen build/bench/DatasetReadBench <inventory directory> [rounds]

#include "BenchSupport.h"
#include "InventoryDatabase.h"
#include "StatementFloor.h"
#include "TableDefinitions.h"
#include "data/TableDataset.h"
#include "db/RowStatement.h"
#include "db/SchemaBuilder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {
double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

// The floor of a full read: the engine's plain statement, every value touched.
double floorMs(DatabaseConnection& db, const QString& sql)
{
    if (!db.onServer())
        return BenchSupport::statementFloorMs(db.handle(), sql, {});
    QElapsedTimer timer;
    timer.start();
    RowStatement statement(db, sql, QStringLiteral("Reading"));
    qlonglong filled = 0;
    for (const RowStatement::Row& row : statement.storedRows(QStringLiteral("Reading")))
        filled += row.size();
    return filled < 0 ? 0 : msSince(timer);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: DatasetReadBench <inventory directory> [rounds]\n");
        return 2;
    }
    QTemporaryDir config;
    BenchSupport::useOwnSettings(config);
    QCoreApplication app(argc, argv);
    const int rounds = BenchSupport::rounds(argc, argv, 5);
    const std::unique_ptr<DatabaseConnection> db =
        InventoryDatabase::open(QString::fromLocal8Bit(argv[1]));
    const TableDef& machines = InventoryTable(QStringLiteral("Computers"));
    QStringList names;
    for (const FieldDef& field : machines.fields)
        names << field.name;
    const QString all =
        QStringLiteral("SELECT * FROM %1 ORDER BY %2")
            .arg(SchemaBuilder::quoted(machines.name()),
                 SchemaBuilder::orderBy(machines, QStringLiteral("Name"), db->engine()));

    QList<double> dataset, floor, toEnd, toStart, tick;
    qlonglong rows = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        TableDataset every;
        every.setConnection(db.get());
        every.setTable(machines);
        every.setIndexName(QStringLiteral("ComputerName"));
        every.open();
        qlonglong filled = 0;
        for (int row = 0; row < every.rowCount() || every.fetchMore(); ++row) {
            for (const QString& name : std::as_const(names))
                filled += every.valueAt(row, name).isNull() ? 0 : 1;
        }
        dataset << msSince(timer);
        rows = every.rowCount() + (filled < 0 ? 1 : 0);
        floor << floorMs(*db, all);

        TableDataset page;
        page.setConnection(db.get());
        page.setTable(machines);
        page.setIndexName(QStringLiteral("ComputerName"));
        page.open();
        timer.restart();
        page.last();
        page.value(QStringLiteral("Name"));
        toEnd << msSince(timer);
        timer.restart();
        page.first();
        page.value(QStringLiteral("Name"));
        toStart << msSince(timer);

        constexpr int Ticks = 1000;
        timer.restart();
        for (int i = 0; i < Ticks; ++i)
            db->dataVersion();
        tick << msSince(timer) / Ticks;
    }
    const double d = BenchSupport::median(dataset), f = BenchSupport::median(floor);
    const char* engine = db->onServer() ? "server" : "SQLite";
    std::printf("[%s] All %lld machines read through a dataset: %.0f ms; floor (the engine's plain "
                "statement, the same rows) %.0f ms; %.2f times the floor (goal under 2)\n",
                engine, rows, d, f, d / f);
    std::printf("[%s] Page switch of a grid's dataset: to the last machine %.1f ms, back to the "
                "first %.1f ms (goal under 50 ms)\n",
                engine, BenchSupport::median(toEnd), BenchSupport::median(toStart));
    std::printf("[%s] Idle tick (the change counter, nothing changed): %.4f ms (goal under 1 ms)\n",
                engine, BenchSupport::median(tick));
    return 0;
}
