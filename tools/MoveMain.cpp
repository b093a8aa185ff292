// corvantis_move: copies an inventory from one database directory into another, empty one: from
// a SQLite file (a directory holding Corvantis.sqlite) to a server database (a directory holding
// the connection file Corvantis.server) or back.
//
//   corvantis_move FROM_DIR TO_DIR
#include "InventoryMove.h"
#include "core/AppError.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

// Passes the two directories to InventoryMove::copy with a per-table progress callback, and
// returns 0 on success or 1 with the message on stderr for any AppError.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Copies the inventory of one database directory into another, empty one, in one "
        "transaction, keys kept. A directory holding Corvantis.server names a server database; "
        "one holding Corvantis.sqlite (or, as a target, nothing yet) a SQLite file."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("from"),
                                 QStringLiteral("Database directory to copy from."));
    parser.addPositionalArgument(QStringLiteral("to"),
                                 QStringLiteral("Database directory to copy into (empty)."));
    parser.process(app);
    const QStringList directories = parser.positionalArguments();
    // Any other count, such as a missing target or a third argument, prints the help text and
    // exits with code 2 inside showHelp, so at(0) and at(1) below always have two entries.
    if (directories.size() != 2)
        parser.showHelp(2);

    QElapsedTimer timer;
    timer.start();
    try {
        const InventoryMove::Outcome outcome = InventoryMove::copy(
            directories.at(0), directories.at(1), [](const InventoryMove::TableRows& table) {
                std::printf("%-26s %9lld rows\n", qPrintable(table.table),
                            static_cast<long long>(table.rows));
                std::fflush(stdout);
            });
        // Elapsed milliseconds become seconds with one decimal, e.g. 12345 ms prints as 12.3 s.
        std::printf("Copied the inventory from %s to %s in %.1f s.\n", qPrintable(outcome.source),
                    qPrintable(outcome.target), timer.elapsed() / 1000.0);
    } catch (const AppError& error) {
        std::fprintf(stderr, "corvantis_move: %s\n", error.what());
        return 1;
    }
    return 0;
}
