// Times the report engine on a generated inventory (corvantis_generate: 100,000 machines, 50,000
// products, 2,000 vendors by default), with the machine detail sheet:
// 1. One machine's sheet, read and laid out to its last page (goal under 50 ms).
// 2. The sheet over every machine, as Brackenfold's "Machine Details" with nothing chosen
//    prints it: time to the first page the preview shows (goal under 2 s), then every page laid
//    out, and the peak memory of the whole run (goal under 500 MB).
// 3. PDF output of the sheet over the first 1,000 and 4,000 machines: time per page stays the
//    same as the pages grow (--full-pdf writes every machine's too).
//
//   QT_QPA_PLATFORM=offscreen build/bench/ReportLayoutBench <inventory directory> [--full-pdf]
//
// With --preview instead, it opens the preview of every machine's sheet on the screen, to try
// by hand, and prints when the window's event loop first runs.

#include "InventoryDatabase.h"
#include "VX_Rep_ComputerDetailsReport.h"
#include "report/FontTextMeasurer.h"
#include "report/ReportEngine.h"
#include "report/ReportOutput.h"
#include "report/ReportPdf.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {
// The process's peak resident memory in megabytes, from the kernel's count.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(status.readAll());
    const auto match = QRegularExpression(QStringLiteral("VmHWM:\\s+(\\d+) kB")).match(text);
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : -1;
}

ReportDefinition sheetOver(const QString& sql)
{
    ReportDefinition sheet = TfrmComputerDetailsReport::layout();
    for (DatasetDefinition& dataset : sheet.datasets) {
        if (dataset.name == QLatin1String("qryComputer"))
            dataset.sql = sql;
    }
    return sheet;
}

void machineSheet(const QSqlDatabase& db, const std::shared_ptr<const TextMeasurer>& measurer)
{
    ReportDefinition sheet =
        sheetOver(QStringLiteral("SELECT * FROM \"Computers\" WHERE \"ID\" = ?"));
    QList<double> times;
    for (int id = 1000; id <= 100000; id += 5000) {
        sheet.datasets[0].params = {id};
        QElapsedTimer timer;
        timer.start();
        const ReportDocument document = ReportEngine::start(db, sheet, measurer);
        document.pageCount();
        times.append(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("One machine sheet (%lld machines): median %.1f ms, slowest %.1f ms "
                "(goal under 50 ms)\n",
                qlonglong(times.size()), times.at(times.size() / 2), times.last());
}

void everyMachine(const QSqlDatabase& db, const std::shared_ptr<const TextMeasurer>& measurer)
{
    QElapsedTimer timer;
    timer.start();
    const ReportDocument document =
        ReportEngine::start(db, sheetOver(QStringLiteral("SELECT * FROM \"Computers\"")), measurer);
    document.page(0);
    const qint64 first = timer.elapsed();
    const int pages = document.pageCount();
    const qint64 all = timer.elapsed();
    std::printf("Every machine's sheet: first page after %lld ms (goal under 2000 ms); "
                "%d pages laid out after %lld ms (%.2f ms a page)\n",
                qlonglong(first), pages, qlonglong(all), double(all) / pages);
    std::printf("  peak memory so far %.0f MB (goal under 500 MB)\n", peakMegabytes());
}

void pdf(const QSqlDatabase& db, const std::shared_ptr<const TextMeasurer>& measurer,
         const QString& condition, const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    const ReportDocument document = ReportEngine::start(
        db, sheetOver(QStringLiteral("SELECT * FROM \"Computers\"") + condition), measurer);
    ReportPdf::write(document, file);
    const qint64 elapsed = timer.elapsed();
    const int pages = document.pageCount();
    std::printf("PDF%s: %d pages in %lld ms (%.2f ms a page), peak memory %.0f MB\n",
                qPrintable(condition), pages, qlonglong(elapsed), double(elapsed) / pages,
                peakMegabytes());
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: ReportLayoutBench <inventory directory> [--full-pdf]\n");
        return 2;
    }
    const std::unique_ptr<DatabaseConnection> inventory = InventoryDatabase::open(arguments.at(1));
    const QSqlDatabase& db = inventory->database();
    const auto measurer = std::make_shared<FontTextMeasurer>();
    QTemporaryDir dir;

    if (arguments.contains(QStringLiteral("--preview"))) {
        QElapsedTimer timer;
        timer.start();
        const ReportDocument document = ReportEngine::start(
            db, sheetOver(QStringLiteral("SELECT * FROM \"Computers\"")), measurer);
        QTimer::singleShot(0, [&timer] {
            std::printf("preview open after %lld ms\n", qlonglong(timer.elapsed()));
            std::fflush(stdout);
        });
        QtReportOutput().preview(document);
        std::printf("peak memory %.0f MB\n", peakMegabytes());
        return 0;
    }
    machineSheet(db, measurer);
    everyMachine(db, measurer);
    pdf(db, measurer, QStringLiteral(" WHERE \"ID\" <= 1000"), dir.filePath("1000.pdf"));
    pdf(db, measurer, QStringLiteral(" WHERE \"ID\" <= 4000"), dir.filePath("4000.pdf"));
    if (arguments.contains(QStringLiteral("--full-pdf")))
        pdf(db, measurer, QString(), dir.filePath("all.pdf"));
    return 0;
}
