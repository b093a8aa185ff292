/*
 * Tests how the scroll box lays out its content as it is resized, checking its scroll bar, its
 * vertical range and where the memo's bottom edge ends up. Each case builds a box of three
 * one-line fields and a notes memo, either in a form layout or placed by hand. It sets the minimum
 * range, the border and the stretched control, then shows the box and lets pending events run.
 * Worked cases show the rule the box keeps: at or above the minimum, the range follows the height
 * and the stretched control ends the border's width above the bottom. Below the minimum, the range
 * stays at the minimum and a scroll bar covers the difference.
 */
#include "StretchScroll.h"
#include "TestMain.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <memory>

namespace {
// The memo's height before the box stretches it; cases without a stretched control expect it
// unchanged.
constexpr int MemoStartHeight = 60;

// A box of three one-line fields and a notes memo below them, laid out by a form layout or
// placed by hand, as the record dialogs and panes do.
struct Fields
{
    // The box owns the content widget, and every field and the memo are children of it, so all of
    // them go when the box goes.
    std::unique_ptr<TStretchScroll> box = std::make_unique<TStretchScroll>();
    QList<QLineEdit*> edits;
    QPlainTextEdit* memo = nullptr;

    explicit Fields(bool laidOut)
    {
        QWidget* content = box->content();
        memo = new QPlainTextEdit(content);
        if (laidOut) {
            auto* form = new QFormLayout(content);
            form->setContentsMargins(8, 8, 8, 8);
            for (int i = 0; i < 3; ++i) {
                edits << new QLineEdit(content);
                form->addRow(QStringLiteral("Field %1").arg(i), edits.last());
            }
            form->addRow(QStringLiteral("Notes:"), memo);
            // A fixed height, so the form layout cannot size the memo itself and any change can
            // come only from the box.
            memo->setFixedHeight(MemoStartHeight);
        } else {
            for (int i = 0; i < 3; ++i) {
                edits << new QLineEdit(content);
                // The rows sit at y 8, 38 and 68 and the memo spans 100 to 160; the 300×200
                // content gives a minimum of 0 its range of 200.
                edits.last()->setGeometry(80, 8 + 30 * i, 200, 24);
            }
            memo->setGeometry(80, 100, 200, MemoStartHeight);
            content->resize(300, 200);
        }
    }

    // Measured in content coordinates, so the value does not change when the content is scrolled.
    int memoTop() const { return memo->mapTo(box->content(), QPoint(0, 0)).y(); }
    int memoBottom() const { return memoTop() + memo->height(); }

    void showAt(int height)
    {
        box->resize(320, height);
        box->show();
        // Lets the resize and layout events run before the caller checks any geometry.
        QCoreApplication::processEvents();
    }
    void resizeTo(int height)
    {
        box->resize(320, height);
        QCoreApplication::processEvents();
    }
};
} // namespace

class tst_StretchScroll : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void freshBox()
    {
        TStretchScroll box;
        QCOMPARE(box.minVertRange(), 0);
        QCOMPARE(box.stretchBorder(), 0);
        QVERIFY(!box.stretchControl());
        QCOMPARE(box.frameShape(), QFrame::NoFrame);
        // The minimum is also readable as a property under this name.
        QCOMPARE(box.property("MinVertRange").toInt(), 0);
    }

    // expectedBottom -1: the memo keeps the height it was given.
    void resize_data()
    {
        QTest::addColumn<bool>("laidOut");
        QTest::addColumn<int>("minRange");
        QTest::addColumn<int>("border");
        QTest::addColumn<bool>("stretched");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrollBar");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("expectedBottom");

        for (bool laidOut : {true, false}) {
            const char* how = laidOut ? "layout" : "placed";
            // For example, at 400 high with a minimum of 300 there is no scroll bar, the range is
            // 400 and the memo ends at 400 - 8 = 392.
            QTest::addRow("%s: 100 taller than the minimum", how)
                << laidOut << 300 << 8 << true << 400 << false << 400 << 392;
            // At 200 high the range stays at the minimum of 300, the scroll bar's maximum is 100
            // and the memo ends at 300 - 8 = 292.
            QTest::addRow("%s: shorter than the minimum", how)
                << laidOut << 300 << 8 << true << 200 << true << 300 << 292;
            QTest::addRow("%s: exactly the minimum", how)
                << laidOut << 300 << 8 << true << 300 << false << 300 << 292;
            QTest::addRow("%s: no border", how)
                << laidOut << 300 << 0 << true << 350 << false << 350 << 350;
            QTest::addRow("%s: no stretch control, short", how)
                << laidOut << 300 << 8 << false << 200 << true << 300 << -1;
            QTest::addRow("%s: no stretch control, tall", how)
                << laidOut << 300 << 8 << false << 400 << false << 400 << -1;
        }
        // With a minimum of 0 the range follows the 200-high content, so a 150-high box scrolls by
        // up to 50.
        QTest::newRow("minimum 0: plain scroll box")
            << false << 0 << 8 << true << 150 << true << 200 << -1;
    }

    void resize()
    {
        QFETCH(bool, laidOut);
        QFETCH(int, minRange);
        QFETCH(int, border);
        QFETCH(bool, stretched);
        QFETCH(int, height);
        QFETCH(bool, scrollBar);
        QFETCH(int, range);
        QFETCH(int, expectedBottom);

        Fields f(laidOut);
        f.box->setMinVertRange(minRange);
        f.box->setStretchBorder(border);
        if (stretched)
            f.box->setStretchControl(f.memo);
        f.showAt(height);

        QCOMPARE(f.box->verticalScrollBar()->isVisible(), scrollBar);
        QCOMPARE(f.box->verticalRange(), range);
        // The scroll bar covers only the part of the range that does not fit.
        if (scrollBar)
            QCOMPARE(f.box->verticalScrollBar()->maximum(), range - height);
        if (expectedBottom < 0)
            QCOMPARE(f.memo->height(), MemoStartHeight);
        else
            QCOMPARE(f.memoBottom(), expectedBottom);
    }

    void growingBackScrollsToTop()
    {
        Fields f(true);
        f.box->setMinVertRange(300);
        f.box->setStretchBorder(8);
        f.box->setStretchControl(f.memo);
        f.showAt(200);
        QScrollBar* bar = f.box->verticalScrollBar();
        bar->setValue(bar->maximum());
        // The range of 300 less the height of 200.
        QCOMPARE(bar->value(), 100);

        // Shrinking further while scrolled keeps the memo fitted to the minimum range.
        f.resizeTo(150);
        // Still the minimum of 300 less the border of 8; the scroll offset does not move the memo
        // within the content.
        QCOMPARE(f.memoBottom(), 292);

        f.resizeTo(350);
        QCOMPARE(bar->value(), 0);
        QVERIFY(!bar->isVisible());
        QCOMPARE(f.memoBottom(), 342);
        // The content is back at the top of the viewport, with no scroll offset left over.
        QCOMPARE(f.memo->mapTo(f.box->viewport(), QPoint(0, 0)).y(), f.memoTop());
    }

    void hiddenFieldLetsTheMemoGrow()
    {
        Fields f(true);
        f.box->setMinVertRange(300);
        f.box->setStretchBorder(8);
        f.box->setStretchControl(f.memo);
        f.showAt(400);
        const int topBefore = f.memoTop();

        f.edits[1]->hide();
        // Hiding the widget alone would leave the row's label and spacing in place; hiding the row
        // removes both.
        qobject_cast<QFormLayout*>(f.box->content()->layout())->setRowVisible(1, false);
        // The layout may finish its pass after the call returns, so these checks wait for it.
        QTRY_VERIFY(f.memoTop() < topBefore);
        QTRY_COMPARE(f.memoBottom(), 392);
    }

    // A row above the memo that could grow (a caption, an expanding box, a row of its own
    // layout) keeps its height at every size; the memo takes all the height left.
    void growingRowAboveTheMemo_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("caption") << QStringLiteral("caption");
        QTest::newRow("expanding box") << QStringLiteral("expanding");
        QTest::newRow("row with its own layout") << QStringLiteral("row");
    }
    void growingRowAboveTheMemo()
    {
        QFETCH(QString, shape);
        TStretchScroll box;
        auto* form = new QFormLayout(box.content());
        form->setContentsMargins(8, 8, 8, 8);
        QWidget* row = nullptr;
        if (shape == QLatin1String("caption")) {
            row = new QLabel(QStringLiteral("Tom"));
        } else if (shape == QLatin1String("expanding")) {
            row = new QWidget;
            row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
            row->setMinimumHeight(20);
        } else {
            row = new QWidget;
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(new QLabel(QStringLiteral("Tom")));
            line->addWidget(new QPushButton(QStringLiteral("...")));
        }
        form->addRow(QStringLiteral("Technician:"), row);
        form->addRow(QStringLiteral("Phone:"), new QLineEdit);
        auto* memo = new QPlainTextEdit;
        form->addRow(QStringLiteral("Details"), memo);
        box.setMinVertRange(150);
        box.setStretchBorder(8);
        box.setStretchControl(memo);
        box.resize(320, 200);
        box.show();
        QCoreApplication::processEvents();
        // The row's height at 200 high is the reference that every later size must keep.
        const int rowHeight = row->height();
        for (int height : {260, 400, 401, 220}) {
            box.resize(320, height);
            QCoreApplication::processEvents();
            QCOMPARE(row->height(), rowHeight);
            // Every height tried is above the minimum of 150, so the memo always ends the border's
            // width above the bottom.
            QCOMPARE(memo->mapTo(box.content(), QPoint(0, 0)).y() + memo->height(), height - 8);
        }
    }

    void tooSmallHeightIsIgnored()
    {
        // A stretched control below the minimum range keeps its height instead of failing.
        Fields f(false);
        // The border is left at its default of 0, so at 400 high the memo ends at 400 and is 120
        // high.
        f.memo->move(80, 280);
        f.box->setMinVertRange(250);
        f.box->setStretchControl(f.memo);
        f.showAt(400);
        QCOMPARE(f.memoBottom(), 400);
        f.resizeTo(200);
        // At 200 high the range is 250, and a bottom at 250 would lie above the memo's top at 280,
        // so the memo keeps its height of 120.
        QCOMPARE(f.memoBottom(), 400);
        QCOMPARE(f.box->verticalRange(), 250);
    }
};

CORVANTIS_TEST_MAIN(tst_StretchScroll)
#include "tst_StretchScroll.moc"
