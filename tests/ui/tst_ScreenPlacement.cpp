#include "TestMain.h"
#include "ui/ScreenPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

// Windows centred on the screen: one that fits sits in the middle at its own size; a larger
// one is shrunk to the screen, but never below its minimum size, and then shows its top-left.
class tst_ScreenPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void centre_data()
    {
        const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
        QTest::addColumn<QSize>("designed");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("placed"); // none: fills the screen
        QTest::newRow("fits") << QSize(400, 300) << QSize(0, 0) << QSize(400, 300);
        QTest::newRow("larger") << screen * 2 << QSize(200, 100) << QSize();
        QTest::newRow("wider only")
            << QSize(screen.width() + 80, 300) << QSize(0, 0)
            << QSize(screen.width() - ScreenPlacement::FrameAllowance.width(), 300);
        QTest::newRow("minimum larger") << screen * 2 << screen * 1.5 << screen * 1.5;
    }

    void centre()
    {
        QFETCH(QSize, designed);
        QFETCH(QSize, minimum);
        QFETCH(QSize, placed);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QWidget window;
        window.setMinimumSize(minimum);
        window.resize(designed);
        ScreenPlacement::centre(window);
        if (placed.isValid()) {
            QCOMPARE(window.size(), placed);
        } else { // as large as the screen leaves room for, frame included
            QCOMPARE(window.width(), available.width() - ScreenPlacement::FrameAllowance.width());
            QVERIFY(window.height() > available.height() / 2);
        }
        if (minimum.width() > available.width()) { // the frame's left edge at the screen's
            QCOMPARE(window.x() - ScreenPlacement::FrameAllowance.width() / 2, available.left());
            return;
        }
        QVERIFY(available.contains(window.geometry()));
        // Room for the frame the window manager will add: a title bar above, borders around.
        QVERIFY(window.y() > available.top());
        QVERIFY(window.x() > available.left());
        if (placed.isValid() && placed.height() < available.height() / 2)
            QVERIFY((window.geometry().center() - available.center()).manhattanLength() <= 40);
    }
};

CORVANTIS_TEST_MAIN(tst_ScreenPlacement)
#include "tst_ScreenPlacement.moc"
