/*
 * Runs the library's per-product install under a QProgressDialog. The callback handed to install
 * updates the bar and label after each product, processes events so Cancel can be clicked, and
 * returns false to stop the run. A busy cursor is held only while install runs, and a stopped run
 * ends with a message giving the count.
 */
#include "InstallProgress.h"

#include "VXCommon.h"

#include <QApplication>
#include <QLocale>
#include <QProgressDialog>
#include <QScopeGuard>

namespace {
// A few products are done before the window would show; a long run shows it soon.
constexpr int ShowAfterMs = 400;
} // namespace

namespace InstallProgress {

QList<int> run(QWidget* owner, PerProduct install, const TSoftwareInstallation& installation,
               const QList<int>& productIds)
{
    // An empty list returns before any window or cursor change.
    if (productIds.isEmpty())
        return {};
    const int total = int(productIds.size());
    const QLocale locale;
    QProgressDialog progress(QStringLiteral("Installing software products\u2026"),
                             QStringLiteral("Cancel"), 0, total, owner);
    progress.setObjectName(QStringLiteral("dlgInstallProgress"));
    progress.setWindowTitle(QStringLiteral("Installing software"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(ShowAfterMs);
    // With auto reset and auto close off, reaching the maximum neither hides the window nor clears
    // wasCanceled before the last check.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    bool stopped = false;
    QList<int> keys;
    {
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // The guard restores the cursor even when install throws, so an error does not leave the
        // busy cursor showing.
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        keys = install(installation, productIds, [&](int done) {
            progress.setValue(done);
            // done counts the products already finished, so the label names the next one: with 3
            // of 10 done it reads "product 4 of 10".
            progress.setLabelText(QStringLiteral("Installing software product %1 of %2\u2026")
                                      .arg(locale.toString(done + 1), locale.toString(total)));
            // The window's Cancel is answered here, between two calls.
            QApplication::processEvents();
            stopped = progress.wasCanceled();
            return !stopped;
        });
    }
    progress.close();
    if (stopped)
        ShowMsg(QStringLiteral("Stopped: %1 of %2 software products were installed.")
                    .arg(locale.toString(int(keys.size())), locale.toString(total)),
                false);
    return keys;
}

} // namespace InstallProgress
