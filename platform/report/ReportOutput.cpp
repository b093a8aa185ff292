/*
 * Keeps one process-wide report output, created lazily as the Qt one and replaceable through
 * install(). Printing finishes the layout with layOutRest(), runs the print dialog over the
 * document's pages, then paints through ReportPainter behind a cancellable progress window;
 * preview opens a modal preview dialog sized to the screen.
 */
#include "ReportOutput.h"

#include "ReportPainter.h"
#include "ReportPreviewDialog.h"
#include "ui/ErrorGuard.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>

namespace {
std::unique_ptr<ReportOutput>& installed()
{
    static std::unique_ptr<ReportOutput> output;
    return output;
}
} // namespace

ReportOutput::~ReportOutput() = default;

ReportOutput& ReportOutput::instance()
{
    // An empty slot, at first or after install(nullptr), gets a fresh Qt output.
    if (!installed())
        installed() = std::make_unique<QtReportOutput>();
    return *installed();
}

std::unique_ptr<ReportOutput> ReportOutput::install(std::unique_ptr<ReportOutput> output)
{
    std::unique_ptr<ReportOutput> previous = std::move(installed());
    installed() = std::move(output);
    return previous;
}

QString ReportOutput::choosePdfFile(const ReportDocument& document)
{
    // A title may hold characters no file name takes.
    QString name = document.title;
    name.replace(QRegularExpression(QStringLiteral(R"([/\\:*?"<>|])")), QStringLiteral("-"));
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Report");
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Save as PDF"),
                                        QDir::home().filePath(name + QStringLiteral(".pdf")),
                                        QStringLiteral("PDF documents (*.pdf)"));
}

bool ReportOutput::layOutRest(const ReportDocument& document)
{
    // A document stopped earlier reports itself complete too, so it passes with the pages it has.
    if (document.isComplete())
        return true;
    // A first 300 ms try without a window: a report finished within it never shows one.
    if (!document.layOutMore(300))
        return !document.isCancelled();
    QProgressDialog progress(QStringLiteral("Laying out %1").arg(document.title),
                             QStringLiteral("Cancel"), 0, 0, QApplication::activeWindow());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    // Steps of 100 ms with events processed between them keep the window painted and its Cancel
    // seen; a cancel completes the document, which ends the loop.
    while (document.layOutMore(100)) {
        progress.setLabelText(
            QStringLiteral("Laying out page %1\u2026").arg(document.pagesReady() + 1));
        QCoreApplication::processEvents();
        if (progress.wasCanceled())
            document.cancel();
    }
    return !document.isCancelled();
}

void QtReportOutput::print(const ReportDocument& document)
{
    if (!layOutRest(document))
        return;
    const int count = document.pageCount();
    QPrinter printer(QPrinter::HighResolution);
    ReportPainter::setUp(printer, document);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setMinMax(1, count);
    if (dialog.exec() != QDialog::Accepted)
        return;

    QProgressDialog progress(QStringLiteral("Printing %1").arg(document.title),
                             QStringLiteral("Cancel"), 0, count, QApplication::activeWindow());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    ReportPainter::paintOnPrinter(document, printer, [&progress](int done, int total) {
        // The maximum comes from the callback, since a chosen range paints fewer pages than count:
        // pages 3 to 5 give total 3.
        progress.setMaximum(total);
        progress.setValue(done);
        progress.setLabelText(QStringLiteral("Printing page %1 of %2").arg(done + 1).arg(total));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void QtReportOutput::preview(const ReportDocument& document)
{
    ReportPreviewDialog dialog(document, QApplication::activeWindow());
    if (const QScreen* screen = QApplication::primaryScreen())
        dialog.resize(screen->availableSize() * 0.85);
    dialog.exec();
}
