// Times every machine of a generated inventory (corvantis_generate) read through a table
// dataset in name order, every field of every row as a grid or an export takes it, beside the
// floor: plain SQLite stepping the same rows in the same order. Goal: under 2 times the floor.
//
//   QT_QPA_PLATFORM=offscreen build/bench/DatasetReadBench <inventory directory> [rounds]

#include "BenchSupport.h"
#include "InventoryDatabase.h"
#include "StatementFloor.h"
#include "TableDefinitions.h"
#include "data/TableDataset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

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

    QList<double> dataset, floor;
    qlonglong rows = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        TableDataset all;
        all.setConnection(db.get());
        all.setTable(machines);
        all.setIndexName(QStringLiteral("ComputerName"));
        all.open();
        qlonglong filled = 0;
        for (int row = 0; row < all.rowCount() || all.fetchMore(); ++row) {
            for (const QString& name : std::as_const(names))
                filled += all.valueAt(row, name).isNull() ? 0 : 1;
        }
        dataset << timer.nsecsElapsed() / 1e6;
        rows = all.rowCount() + (filled < 0 ? 1 : 0);
        floor << BenchSupport::statementFloorMs(
            db->handle(),
            QStringLiteral("SELECT * FROM Computers ORDER BY Name COLLATE NOCASE, ID"), {});
    }
    const double d = BenchSupport::median(dataset), f = BenchSupport::median(floor);
    std::printf("All %lld machines read through a dataset: %.0f ms; floor (plain SQLite, the "
                "same rows) %.0f ms; %.2f times the floor (goal under 2)\n",
                rows, d, f, d / f);
    return 0;
}
