// corvantis_datamodule_bench: times the main data module on a generated inventory.
//
//   corvantis_datamodule_bench [<directory>] [--machines N] [--runs N]
//
// <directory> holds a database made by corvantis_generate; without it one is generated (with
// N machines and the generator's other defaults, 100,000 machines unless told) in a temporary
// directory. The settings are kept in a temporary folder too, so the user's are untouched.
//
// Figures, each the median of several runs:
//   creation      TmodMain created, every dataset open, the first rows of every grid read
//   idle tick     a timer tick when nothing has changed
//   changed pass  a tick after another program changed one machine, with the rows every grid
//                 shows read again (as the grids repaint them)
//   deep pass     the same with the machines grid scrolled to its last row
#include "Data.h"
#include "InventoryDatabase.h"
#include "core/AppError.h"
#include "data/DatasetModel.h"
#include "db/DatabaseConnection.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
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

void run(const QString& directory, int runs)
{
    SettingsStore settings;
    settings.writeString(QStringLiteral("Network Directory"), directory);
    settings.sync();
    auto other = InventoryDatabase::open(directory);
    const int machines =
        other->selectValue(QStringLiteral("SELECT count(*) FROM Computers"), {}, {}).toInt();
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
            other->execute(QStringLiteral("UPDATE Computers SET Location = ? WHERE ID = ?"),
                           {location, 1 + (i * 7919) % machines},
                           QStringLiteral("Changing a machine"));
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
