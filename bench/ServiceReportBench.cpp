// Times Brackenfold's service reports on a generated inventory (corvantis_generate: 200,000
// service jobs over 100,000 machines by default):
// 1. The service activity reports over every job, sorted by service date, from the statement to
//    the last page laid out (goal under 3 s), for the summary and the detailed report; also the
//    time to the first page a preview shows.
// 2. The same with a range on the repair date (the jobs of one year).
// 3. The current servicing report and the machine history of 1,000 chosen machines.
//
//   QT_QPA_PLATFORM=offscreen build/bench/ServiceReportBench <inventory directory>... [text]
//
// With a text (an argument that is no directory), only the timings whose caption holds it run
// (e.g. "Detailed, every job"). Each directory is timed in turn, so an inventory on a server (a
// directory holding Corvantis.server; goal for the detailed report under 5 s there) is measured
// beside the same inventory on SQLite in one run.
// The settings go to a temporary folder, so the run leaves the user's own alone.

#include "BenchSupport.h"
#include "HistoryReport.h"
#include "InventoryDatabase.h"
#include "ServiceActivityReport.h"
#include "StatementFloor.h"
#include "VX_Rep_CurrentServicingReport.h"
#include "report/FontTextMeasurer.h"
#include "report/ReportEngine.h"
#include "report/ReportFetcher.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// The caption part asked for on the command line; empty for every timing.
QString only;

bool wanted(const char* what)
{
    return only.isEmpty() || QString::fromUtf8(what).contains(only);
}

// From the statement to every page laid out, as the preview and the printer hold them.
void timeDocument(const char* what, const ReportForm& form,
                  const std::shared_ptr<const TextMeasurer>& measurer, const QString& directory)
{
    if (!wanted(what))
        return;
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<DatabaseConnection> connection = InventoryDatabase::open(directory);
    const ReportDocument document =
        ReportEngine::start(connection->database(), form.report(), measurer, {}, connection);
    document.pageCount();
    const qint64 all = timer.elapsed();
    // The floor: plain SQLite reading the report's own statement to its end (none on a server).
    double floor = -1;
    for (const DatasetDefinition& dataset : form.report().datasets) {
        if (dataset.name == form.report().body.dataset && !connection->onServer())
            floor =
                BenchSupport::statementFloorMs(connection->handle(), dataset.sql, dataset.params);
    }
    const QString beside = floor > 0 ? QStringLiteral("; floor %1 ms, %2 times (goal under 2)")
                                           .arg(floor, 6, 'f', 0)
                                           .arg(all / floor, 0, 'f', 2)
                                     : QString();
    std::printf("%-58s %6d pages in %6lld ms%s\n", what, document.pageCount(), qlonglong(all),
                qPrintable(beside));
    std::fflush(stdout);
}

void timeFirstPage(const char* what, const ServiceActivityReport& form,
                   const std::shared_ptr<const TextMeasurer>& measurer, const QString& directory)
{
    if (!wanted(what))
        return;
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<DatabaseConnection> connection = InventoryDatabase::open(directory);
    const ReportDocument document =
        ReportEngine::start(connection->database(), form.report(), measurer, {}, connection);
    document.page(0);
    std::printf("%-58s first page after %lld ms\n", what, qlonglong(timer.elapsed()));
}
// Only the fetch stage: every batch of rows with its lookups and calculated fields.
void timeFetch(const char* what, const ReportForm& form, const QString& directory)
{
    if (!wanted(what))
        return;
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<DatabaseConnection> connection = InventoryDatabase::open(directory);
    ReportFetcher fetcher(connection->database(), form.report().datasets,
                          form.report().body.dataset);
    qlonglong rows = 0;
    while (const std::optional<ReportData> batch = fetcher.next(64))
        rows += batch->table(form.report().body.dataset).rowCount();
    std::printf("%-58s %6lld rows in %6lld ms\n", what, rows, qlonglong(timer.elapsed()));
}

// Every report of the bench on the inventory in `directory`.
void timeReports(const QString& directory, const std::shared_ptr<const TextMeasurer>& measurer)
{
    BenchSupport::useInventory(directory);
    std::printf("\n%s\n", qPrintable(InventoryDatabase::open(directory)->description()));
    for (const ActivityKind kind : {ActivityKind::Summary, ActivityKind::Detailed}) {
        const bool summary = kind == ActivityKind::Summary;
        ServiceActivityReport every(kind);
        every.setOptions(QStringLiteral("Detailing all service records"), QString(), {}, {},
                         QStringLiteral("Service Date"));
        timeFirstPage(summary ? "Summary, every job by service date:"
                              : "Detailed, every job by service date:",
                      every, measurer, directory);
        timeFetch("  reading the rows alone:", every, directory);
        timeDocument(summary ? "Summary, every job by service date (goal under 3000 ms):"
                             : "Detailed, every job by service date (goal under 3000 ms):",
                     every, measurer, directory);
        ServiceActivityReport year(kind);
        year.setOptions(QStringLiteral("Detailing all items repaired"),
                        QStringLiteral("Repair Date"), QDate(2019, 12, 31), QDate(2021, 1, 1),
                        QStringLiteral("Repair Date"));
        timeDocument(summary ? "Summary, repaired in one year:" : "Detailed, repaired in one year:",
                     year, measurer, directory);
    }

    TfrmCurrentServicingReport servicing;
    servicing.setOptions(QStringLiteral("VendorID"), QDate::currentDate());
    timeDocument("Current servicing:", servicing, measurer, directory);

    TInventoryItems chosen;
    std::vector<std::unique_ptr<TInventoryItem>> entries;
    for (int id = 1; id <= 100000; id += 100) {
        entries.push_back(std::make_unique<TInventoryItem>());
        entries.back()->ID = id;
        chosen.Add(entries.back().get());
    }
    HistoryReport history(HistoryKind::Machine);
    history.setOptions(false, false, QStringLiteral("Detailing all service records"), QString(),
                       QDate(), QDate(), chosen);
    timeDocument("Machine history of 1,000 chosen machines:", history, measurer, directory);
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir settingsHome;
    BenchSupport::useOwnSettings(settingsHome);
    QApplication app(argc, argv);
    QStringList directories;
    for (const QString& argument : app.arguments().mid(1)) {
        if (QFileInfo(argument).isDir())
            directories << QDir(argument).absolutePath() + QLatin1Char('/');
        else
            only = argument;
    }
    if (directories.isEmpty()) {
        std::fprintf(stderr, "usage: ServiceReportBench <inventory directory>... [text]\n");
        return 2;
    }
    const auto measurer = std::make_shared<FontTextMeasurer>();
    for (const QString& directory : directories)
        timeReports(directory, measurer);
    return 0;
}
