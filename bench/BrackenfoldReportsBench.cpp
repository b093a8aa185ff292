// Times Brackenfold's list and summary reports on a generated inventory (corvantis_generate:
// 100,000 machines by default): for each report the rows read and every page laid out (several
// runs, each beside its floor), then the PDF written, with the peak memory so far. Goals for
// the machine summary of 100,000 rows: laid out under 3 s, written as PDF under 10 s, memory
// under 1 GB. The per-page figures
// compare with the engine's own (ReportLayoutBench: the machine sheet's 1,000-page PDF).
// First it times the start-up table check on the same inventory, which every start waits for,
// and the start to the catalogue window beside the window alone; timing one report, it runs the
// start-up check and shows the catalogue window untimed, as Brackenfold's start does before
// any report.
//
//   QT_QPA_PLATFORM=offscreen build/bench/BrackenfoldReportsBench <inventory directory>
//       [report name, e.g. "Machine Summary", to time only that one]

#include "BenchSupport.h"
#include "BrackenfoldStartup.h"
#include "CatalogueMain.h"
#include "InventoryDatabase.h"
#include "MakeDB.h"
#include "StatementFloor.h"
#include "TaggedValueList.h"
#include "UpgradeDB.h"
#include "VX_Rep_ContactList.h"
#include "VX_Rep_MachineInventorySummary.h"
#include "VX_Rep_PartsInventorySummary.h"
#include "VX_Rep_SoftwareInventorySummary.h"
#include "VX_Rep_SoftwareLegitimacyReport.h"
#include "core/ProgramFolder.h"
#include "report/FontTextMeasurer.h"
#include "report/ReportEngine.h"
#include "report/ReportPdf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(status.readAll());
    const auto match = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(text);
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : -1;
}

// Plain SQLite reading the report's own statement to its end: the floor of laying it out.
double floorMs(DatabaseConnection& connection, const ReportDefinition& report)
{
    for (const DatasetDefinition& dataset : report.datasets) {
        if (dataset.name == report.body.dataset)
            return BenchSupport::statementFloorMs(connection.handle(), dataset.sql, dataset.params);
    }
    return -1;
}

// Runs of each report: one run on a shared machine says little, so each is run several times,
// each run beside a floor taken just before it.
constexpr int Runs = 7;

void time(DatabaseConnection& connection, const ReportDefinition& report, const QString& pdfFile)
{
    const QSqlDatabase& db = connection.database();
    QList<double> floors;
    QList<double> laidOut;
    ReportDocument document;
    int pages = 0;
    for (int run = 0; run < Runs; ++run) {
        // The last run's pages go first, as a preview closed before the next report is opened:
        // their teardown (its compressing threads finishing) is no part of this run nor of the
        // floor.
        document = ReportDocument();
        floors << floorMs(connection, report);
        // Each run measures with fonts of its own, as each report a user opens does.
        const auto measurer = std::make_shared<FontTextMeasurer>();
        QElapsedTimer timer;
        timer.start();
        document = ReportEngine::start(db, report, measurer);
        pages = document.pageCount();
        laidOut << timer.nsecsElapsed() / 1e6;
    }
    QElapsedTimer timer;
    timer.start();
    ReportPdf::write(document, pdfFile);
    const qint64 pdf = timer.elapsed();
    const double floor = BenchSupport::median(floors);
    const double median = BenchSupport::median(laidOut);
    std::printf("%-20s %6d pages: laid out in %6.0f ms, median of %d runs (first run %.0f ms, "
                "fastest %.0f, slowest %.0f; %.2f ms a page); floor, its statement read to its "
                "end, %.0f ms (median): %.2f times (first run %.2f), goal under 2; PDF in %6lld "
                "ms (%.2f ms a page), peak memory so far %.0f MB\n",
                qPrintable(report.title), pages, median, Runs, laidOut.first(),
                *std::min_element(laidOut.cbegin(), laidOut.cend()),
                *std::max_element(laidOut.cbegin(), laidOut.cend()), median / pages, floor,
                median / floor, laidOut.first() / floors.first(), qlonglong(pdf),
                double(pdf) / pages, peakMegabytes());
    std::fflush(stdout);
}
// The start-up check as a start runs it: first on a file written since its last check (every
// page read), then on the same file unchanged (the structure only), each beside the floor of
// opening the file and reading its structure alone.
void timeStartupCheck(const QString& directory)
{
    const QString file = InventoryDatabase::filePath(directory);
    const auto timed = [](const auto& work) {
        QElapsedTimer timer;
        timer.start();
        work();
        return timer.nsecsElapsed() / 1e6;
    };
    QFile::remove(file + QStringLiteral("-checked"));
    const double changed = timed([&] { UpgradeDatabase(directory); });
    QList<double> unchanged;
    QList<double> floor;
    for (int i = 0; i < 5; ++i) {
        unchanged << timed([&] { UpgradeDatabase(directory); });
        floor << timed([&] { InventoryDatabase::open(directory); });
    }
    std::sort(unchanged.begin(), unchanged.end());
    std::sort(floor.begin(), floor.end());
    std::printf("Start-up table check: %.1f ms on a file changed since its last check; %.1f ms "
                "(median of 5) unchanged since a sound check; floor (opening the database) "
                "%.1f ms; goal: start to catalogue window under 1 s\n",
                changed, unchanged.at(2), floor.at(2));
    std::fflush(stdout);
}
// Brackenfold's start as the user waits for it, from the program's start-up to its catalogue
// window shown, on a file changed since its last check and on the same file unchanged, beside
// the floor: the catalogue window alone, made and shown.
void timeStart(const QString& directory)
{
    BenchSupport::useInventory(directory);
    const auto shown = [](const auto& make) {
        QElapsedTimer timer;
        timer.start();
        const auto made = make();
        QCoreApplication::processEvents();
        const double ms = timer.nsecsElapsed() / 1e6;
        return ms;
    };
    const auto start = [] {
        auto startup = std::make_unique<BrackenfoldStartup>();
        startup->run();
        return startup;
    };
    const auto window = [] {
        auto main = std::make_unique<Brackenfold::TfrmMain>();
        main->show();
        return main;
    };
    QFile::remove(InventoryDatabase::filePath(directory) + QStringLiteral("-checked"));
    const double changed = shown(start);
    QList<double> unchanged;
    QList<double> floor;
    for (int i = 0; i < 5; ++i) {
        unchanged << shown(start);
        floor << shown(window);
    }
    std::printf("Start to the catalogue window: %.0f ms on a file changed since its last check; "
                "%.0f ms (median of 5) unchanged; floor (the window alone) %.0f ms; goal under "
                "1000 ms\n",
                changed, BenchSupport::median(unchanged), BenchSupport::median(floor));
    std::fflush(stdout);
}
} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir config;
    BenchSupport::useOwnSettings(config);
    QApplication app(argc, argv);
    // The table-check library is found in the program folder, as the programs find it.
    ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: BrackenfoldReportsBench <inventory directory> [report]\n");
        return 2;
    }
    const std::unique_ptr<DatabaseConnection> inventory = InventoryDatabase::open(arguments.at(1));
    QTemporaryDir dir;
    if (arguments.size() == 2) {
        timeStartupCheck(arguments.at(1));
        timeStart(arguments.at(1));
    }
    // A report is asked for from Brackenfold's catalogue window, shown after the start-up check:
    // the check's record and the fonts the window loaded are there before the first report.
    std::unique_ptr<Brackenfold::TfrmMain> catalogue;
    if (arguments.size() > 2) {
        UpgradeDatabase(arguments.at(1));
        BenchSupport::useInventory(arguments.at(1));
        catalogue = std::make_unique<Brackenfold::TfrmMain>();
        catalogue->show();
        QCoreApplication::processEvents();
    }
    const QList<ReportDefinition> reports = {
        TfrmMachineInventorySummaryReport::layout(), TfrmPartsInventorySummaryReport::layout(),
        TfrmSoftwareInventorySummaryReport::layout(), TfrmSoftwareLegitimacyReport::layout(),
        TfrmContactListReport::layout()};
    for (const ReportDefinition& report : reports) {
        if (arguments.size() > 2 && report.title != arguments.at(2))
            continue;
        time(*inventory, report, dir.filePath(QStringLiteral("report.pdf")));
    }
    return 0;
}
