#include "ReportOutput.h"

#include "ReportPainter.h"
#include "ui/ErrorGuard.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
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

void QtReportOutput::print(const ReportDocument& document)
{
    QPrinter printer(QPrinter::HighResolution);
    ReportPainter::setUp(printer, document);
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setMinMax(1, int(document.pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return;

    QProgressDialog progress(QStringLiteral("Printing %1").arg(document.title),
                             QStringLiteral("Cancel"), 0, int(document.pages.size()),
                             QApplication::activeWindow());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    ReportPainter::paintOnPrinter(document, printer, [&progress](int done, int total) {
        progress.setMaximum(total);
        progress.setValue(done);
        progress.setLabelText(QStringLiteral("Printing page %1 of %2").arg(done + 1).arg(total));
        QCoreApplication::processEvents();
        return !progress.wasCanceled();
    });
}

void QtReportOutput::preview(const ReportDocument& document)
{
    QPrinter printer(QPrinter::HighResolution);
    ReportPainter::setUp(printer, document);
    QPrintPreviewDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(document.title);
    if (const QScreen* screen = QApplication::primaryScreen())
        dialog.resize(screen->availableSize() * 0.85);
    // The preview paints during its own event loop: a failure shows as a message there.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     guarded([&document](QPrinter* target) {
                         ReportPainter::setUp(*target, document);
                         ReportPainter::paintOnPrinter(document, *target);
                     }));
    dialog.exec();
}
