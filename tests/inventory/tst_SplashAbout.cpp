/*
 * Checks the splash window and About box that the programs share: the version text each product
 * title yields, the artwork window shape both use, that each About box is freed once closed, and
 * that Quillmoor's start-up shows its main window and frees its splash. countLive counts live
 * top-level widgets of one type, and checkArtworkWindow holds the size, flags and bold version
 * label both windows must have. The start-up test needs a settings entry naming a prepared
 * database directory before run() is called.
 */
#include "ArtworkPanel.h"
#include "InventoryDatabase.h"
#include "Main.h"
#include "QuillmoorStartup.h"
#include "Splash.h"
#include "TestMain.h"
#include "VX3_Constants.h"
#include "VX_dlg_About.h"
#include "db/DatabaseConnection.h"
#include "settings/SettingsStore.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Counts top-level widgets that cast to T; either cast succeeding adds one, so two open TfrmAbout
// windows give 2.
template <typename T> int countLive()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += qobject_cast<T*>(w) != nullptr || dynamic_cast<T*>(w) != nullptr;
    return n;
}

void checkArtworkWindow(QWidget* w)
{
    QCOMPARE(w->size(), QSize(462, 186));
    QVERIFY(w->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* version = w->findChild<QLabel*>(QStringLiteral("labVersion"));
    QVERIFY(version);
    QVERIFY(version->font().bold());
}
} // namespace

class tst_SplashAbout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionText_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Quillmoor")
            << VX3::QuillmoorProductTitle << QStringLiteral("Corvantis\r\nLite Version 1.0");
        QTest::newRow("Brackenfold")
            << VX3::BrackenfoldProductTitle << QStringLiteral("Dunmarrow\r\nLite Version 1.0");
        QTest::newRow("Mossgrove")
            << VX3::MossgroveProductTitle << QStringLiteral("Mossgrove\r\nLite Version 1.0");
    }

    // VersionText and the splash's version label must give the same text for one title.
    void versionText()
    {
        QFETCH(QString, title);
        QFETCH(QString, expected);
        QCOMPARE(VersionText(title), expected);
        TfrmSplash splash(title);
        QCOMPARE(splash.findChild<QLabel*>(QStringLiteral("labVersion"))->text(), expected);
    }

    void splashWindow()
    {
        TfrmSplash splash(VX3::QuillmoorProductTitle);
        checkArtworkWindow(&splash);
        auto* loading = splash.findChild<QLabel*>(QStringLiteral("labLoading"));
        QVERIFY(loading);
        QCOMPARE(loading->text(), QStringLiteral("Loading..."));
        QVERIFY(splash.findChildren<QPushButton*>().isEmpty());
    }

    // Each About box is a fresh window, and none remains once it is closed.
    void aboutBoxClosedLeavesNoWindow()
    {
        for (int run = 0; run < 2; ++run) {
            QPointer<QWidget> seen;
            // The zero-delay timer fires only once ShowAboutBox's modal loop is running, so the
            // active modal widget is the box it opened.
            QTimer::singleShot(0, [&] {
                auto* box = qobject_cast<TfrmAbout*>(QApplication::activeModalWidget());
                QVERIFY(box);
                QVERIFY(box != seen.data() || seen.isNull());
                seen = box;
                checkArtworkWindow(box);
                auto* ok = box->findChild<QPushButton*>(QStringLiteral("btnOK"));
                QVERIFY(ok && ok->isFlat() && ok->font().bold());
                QCOMPARE(ok->text(), QStringLiteral("OK"));
                ok->click();
            });
            QCOMPARE(ShowAboutBox(), int(QDialog::Rejected));
            // Flushes deferred deletions so that a box freed with deleteLater is gone before the
            // null and count checks.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(seen.isNull());
            QCOMPARE(countLive<TfrmAbout>(), 0);
        }
    }

    void startupShowsMainWindowAndFreesSplash()
    {
        // Start-up opens the database: give it one of its own, away from the program folder.
        QTemporaryDir dir;
        TestDatabaseServer::prepareDirectory(dir.path());
        InventoryDatabase::create(dir.path());
        SettingsStore settings;
        // Start-up opens the directory this entry names, so it must be written and synced before
        // run().
        settings.writeString(QStringLiteral("Network Directory"), dir.path());
        settings.sync();
        QuillmoorStartup startup;
        QVERIFY(startup.run());
        QVERIFY(startup.mainWindow()->isVisible());
        QCOMPARE(startup.mainWindow()->windowTitle(), QStringLiteral("Corvantis Lite"));
        // Zero means the splash was freed once the main window came up.
        QCOMPARE(countLive<TfrmSplash>(), 0);
    }
};

CORVANTIS_TEST_MAIN(tst_SplashAbout)
#include "tst_SplashAbout.moc"
