/*
 * Checks FormStorage, which saves a window's placement and chosen control properties to a settings
 * section and puts them back. The Window helper builds a form with a check box and a grid inside a
 * splitter, and asks for three properties, one naming a control that does not exist. The tests
 * show that values are written when the window closes or is destroyed and applied when it is
 * shown, not when it is built. They also show that placement can be turned off, that a maximised
 * window keeps its normal geometry, and that off-screen or unreadable values are corrected or
 * skipped. init clears the settings before each test.
 */
#include "TestMain.h"
#include "settings/SettingsStore.h"
#include "ui/FormStorage.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QSplitter>
#include <QTableView>

namespace {
// A window like the find window and the main window: a check box and a grid in a splitter
// beside a details panel.
struct Window
{
    // Declared first so it exists before the members below make their children on it.
    std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
    QCheckBox* partial = new QCheckBox(QStringLiteral("Partial match"), form.get());
    QSplitter* splitter = new QSplitter(form.get());
    // No parent yet; addWidget in the constructor moves it into the splitter.
    QTableView* grid = new QTableView;
    FormStorage* storage;

    Window(const QString& section, bool placement = true)
    {
        form->setObjectName(QStringLiteral("frmSearch"));
        partial->setObjectName(QStringLiteral("chkPartialOK"));
        grid->setObjectName(QStringLiteral("grdComputer"));
        splitter->addWidget(grid);
        splitter->addWidget(new QWidget);
        auto* layout = new QHBoxLayout(form.get());
        layout->addWidget(partial);
        layout->addWidget(splitter, 1);
        form->resize(600, 400);
        // Properties are named control.Property; grdMissing has no control, so nothing must ever
        // be stored for it.
        storage = new FormStorage(form.get(), section,
                                  {QStringLiteral("chkPartialOK.Checked"),
                                   QStringLiteral("grdComputer.Width"),
                                   QStringLiteral("grdMissing.Width")},
                                  placement);
    }

    void show()
    {
        form->show();
        // Lets the show-time restore and layout run before the test looks at the window.
        QCoreApplication::processEvents();
    }
};
} // namespace

class tst_FormStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { TestEnvironment::clearSettings(); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("section");
        QTest::newRow("Quillmoor section") << "Search";
        // The same checks under a nested section built from FormStorage's key constant.
        QTest::newRow("Mossgrove section") << FormStorage::MossgroveKey + "/Main";
    }

    void roundTrip()
    {
        QFETCH(QString, section);
        {
            // Built in its own scope so the window's end writes everything before the store is
            // read.
            Window w(section);
            w.show();
            w.form->setGeometry(120, 90, 500, 330);
            w.partial->setChecked(true);
            w.splitter->setSizes({150, 300});
            QCoreApplication::processEvents();
            w.form->close();
        }
        SettingsStore stored(section);
        QCOMPARE(stored.readInteger(QStringLiteral("Left")), 120);
        QCOMPARE(stored.readInteger(QStringLiteral("Width")), 500);
        // Zero marks a normal window; the maximised test below expects 2.
        QCOMPARE(stored.readInteger(QStringLiteral("State")), 0);
        QCOMPARE(stored.readBool(QStringLiteral("chkPartialOK.Checked")), true);
        QVERIFY(!stored.valueExists(QStringLiteral("grdMissing.Width")));
        const int gridWidth = stored.readInteger(QStringLiteral("grdComputer.Width"));
        // The splitter was asked for 150 pixels; the range allows for what the splitter's handle
        // and frame take.
        QVERIFY(gridWidth > 100 && gridWidth < 200);

        Window again(section);
        // Still unchecked before show, proving stored values are applied when shown and not when
        // built.
        QVERIFY(!again.partial->isChecked());
        again.show();
        QCOMPARE(again.form->geometry(), QRect(120, 90, 500, 330));
        QVERIFY(again.partial->isChecked());
        // Awaited because the splitter settles its sizes only after layout.
        QTRY_COMPARE(again.grid->width(), gridWidth);
    }

    void sectionsAreSeparate()
    {
        {
            // Destroyed while shown, as a window freed without closing it first.
            Window w(QStringLiteral("Search"));
            w.show();
            w.partial->setChecked(true);
        }
        // A window freed without close still saves, and only into its own section: neither the
        // nested section of the same name nor the root section gets the value.
        QVERIFY(SettingsStore(QStringLiteral("Search"))
                    .readBool(QStringLiteral("chkPartialOK.Checked")));
        QVERIFY(!SettingsStore(QStringLiteral("Mossgrove/Search"))
                     .valueExists(QStringLiteral("chkPartialOK.Checked")));
        QVERIFY(!SettingsStore().valueExists(QStringLiteral("chkPartialOK.Checked")));
    }

    void maximisedWindowKeepsItsNormalPlacement()
    {
        {
            Window w(QStringLiteral("Main"));
            w.show();
            w.form->setGeometry(50, 60, 400, 300);
            w.form->showMaximized();
            QCoreApplication::processEvents();
            w.form->close();
        }
        SettingsStore stored(QStringLiteral("Main"));
        QCOMPARE(stored.readInteger(QStringLiteral("State")), 2);
        // The stored width is the normal geometry set before maximising, not the maximised size.
        QCOMPARE(stored.readInteger(QStringLiteral("Width")), 400);

        Window again(QStringLiteral("Main"));
        again.show();
        QVERIFY(again.form->isMaximized());
        again.form->showNormal();
        // Leaving the maximised state must return to the stored normal geometry.
        QTRY_COMPARE(again.form->geometry(), QRect(50, 60, 400, 300));
    }

    void withoutPlacementOnlyProperties()
    {
        {
            Window w(QStringLiteral("Details_Components"), false);
            w.show();
            w.form->close();
        }
        SettingsStore stored(QStringLiteral("Details_Components"));
        QVERIFY(!stored.valueExists(QStringLiteral("Left")));
        // With placement off no Left is stored, yet the listed properties still are.
        QVERIFY(stored.valueExists(QStringLiteral("grdComputer.Width")));
    }

    // A placement stored on a larger screen, or on one no longer there, comes back inside the
    // screen; a window that fits keeps its size.
    void placementOffTheScreenIsBroughtBack_data()
    {
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QSize>("size"); // none: the whole screen, frame included
        // Three screens away in each direction: the window is moved back and keeps its 500 by 330
        // size.
        QTest::newRow("beyond the right and bottom")
            << QRect(screen.width() * 3, screen.height() * 3, 500, 330) << QSize(500, 330);
        QTest::newRow("above and left of it") << QRect(-2000, -900, 500, 330) << QSize(500, 330);
        // Twice the screen in each direction cannot fit, so it is shrunk until its frame fills the
        // available area.
        QTest::newRow("larger than the screen")
            << QRect(-100, -50, screen.width() * 2, screen.height() * 2) << QSize();
    }

    void placementOffTheScreenIsBroughtBack()
    {
        QFETCH(QRect, stored);
        QFETCH(QSize, size);
        {
            // Raw values written as FormStorage would store them; the scope ends before the window
            // reads them.
            SettingsStore placement(QStringLiteral("Search"));
            placement.writeInteger(QStringLiteral("Left"), stored.left());
            placement.writeInteger(QStringLiteral("Top"), stored.top());
            placement.writeInteger(QStringLiteral("Width"), stored.width());
            placement.writeInteger(QStringLiteral("Height"), stored.height());
        }
        Window w(QStringLiteral("Search"));
        w.show();
        // On failure, reports where the window ended up and its size.
        QVERIFY2(
            QGuiApplication::primaryScreen()->availableGeometry().contains(w.form->frameGeometry()),
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(w.form->x())
                           .arg(w.form->y())
                           .arg(w.form->width())
                           .arg(w.form->height())));
        if (size.isValid())
            QCOMPARE(w.form->size(), size);
        else
            QCOMPARE(w.form->frameGeometry().size(),
                     QGuiApplication::primaryScreen()->availableGeometry().size());
    }

    void unreadableValuesAreSkipped()
    {
        {
            SettingsStore bad(QStringLiteral("Search"));
            bad.writeString(QStringLiteral("Left"), QStringLiteral("far left"));
            bad.writeInteger(QStringLiteral("Top"), 10);
            bad.writeInteger(QStringLiteral("Width"), 300);
            bad.writeInteger(QStringLiteral("Height"), 200);
            bad.writeString(QStringLiteral("chkPartialOK.Checked"), QStringLiteral("yes"));
        }
        TestEnvironment::messages().clear();
        Window w(QStringLiteral("Search"));
        // Each unreadable value gives one warning naming its key; ignoreMessage makes them
        // expected, and a registered message that never comes fails the test.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Left")));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("chkPartialOK")));
        w.show();
        QVERIFY(w.form->isVisible());
        // One unreadable coordinate drops the whole placement: the readable Top 10, Width 300 and
        // Height 200 go unused, so the 600 by 400 set in the constructor stays.
        QCOMPARE(w.form->size(), QSize(600, 400));
        QVERIFY(!w.partial->isChecked());
        // Unreadable settings are only logged and not shown to the user.
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
    }
};

CORVANTIS_TEST_MAIN(tst_FormStorage)
#include "tst_FormStorage.moc"
