/*
 * Tests SuggestBox: setting suggestions drops empty entries and exact repeats, typed text is kept
 * exactly as typed through Enter and focus loss, picking a row from the list takes that row's
 * text, and an empty suggestion list never opens. Each Fixture gives an active window with the
 * focus already in the box and a button to move the focus to.
 */
#include "TestMain.h"
#include "ui/SuggestBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The order matters: "Dell" and "DELL Inc." both start with "dell" in any letter case, and the
// second entry, "Compaq", is the one the picking test expects.
const QStringList Makes = {QStringLiteral("Dell"), QStringLiteral("Compaq"),
                           QStringLiteral("DELL Inc."), QStringLiteral("Hewlett-Packard")};

// A box in a window with a second control to move the focus to.
struct Fixture
{
    QWidget window;
    SuggestBox* box = new SuggestBox(&window);
    QPushButton* other = new QPushButton(QStringLiteral("Other"), &window);

    Fixture()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        box->setSuggestions(Makes);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("The window did not become active");
        // The focus is set only after the window is active, so that keyClicks reach the box.
        box->setFocus();
    }
};
} // namespace

class tst_SuggestBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void suggestionsLeaveOutEmptyAndRepeats()
    {
        SuggestBox box;
        box.setSuggestions({QStringLiteral("Dell"), QString(), QStringLiteral(""),
                            QStringLiteral("Dell"), QStringLiteral("dell"), QStringLiteral("HP")});
        // The null, the empty and the second "Dell" are dropped, "dell" stays because its letter
        // case differs, and the first-seen order is kept.
        QCOMPARE(box.suggestions(), (QStringList{QStringLiteral("Dell"), QStringLiteral("dell"),
                                                 QStringLiteral("HP")}));
        box.setSuggestions({});
        QVERIFY(box.suggestions().isEmpty());
    }

    // Whatever the user types is stored as typed, through Enter and leaving the box.
    void typedTextIsKept_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("offered"); // suggestions shown while typing
        QTest::newRow("a suggestion in other letter case") << "dell" << 2;
        QTest::newRow("start of a suggestion") << "Hew" << 1;
        QTest::newRow("start in other letter case") << "comp" << 1;
        QTest::newRow("no suggestion") << "Gateway" << 0;
        // The leading space matches the start of no suggestion, so no list opens.
        QTest::newRow("spaces around") << " Dell " << 0;
    }

    void typedTextIsKept()
    {
        QFETCH(QString, typed);
        QFETCH(int, offered);
        Fixture f;
        QVERIFY(f.box->hasFocus());
        QTest::keyClicks(f.box, typed);
        QCompleter* list = f.box->suggestionList();
        QCOMPARE(list->popup()->isVisible(), offered > 0);
        if (offered > 0)
            QCOMPARE(list->completionCount(), offered);
        QCOMPARE(f.box->text(), typed);

        // Return on the list with no row chosen, then Return in the box, then leaving it: none of
        // these may swap the typed text for a suggestion.
        if (list->popup()->isVisible())
            QTest::keyClick(list->popup(), Qt::Key_Return);
        QTest::keyClick(f.box, Qt::Key_Return);
        f.other->setFocus();
        QCOMPARE(f.box->text(), typed);
    }

    void pickingASuggestionTakesItsText()
    {
        Fixture f;
        // Alt+Down with the box still empty opens the whole list, all four makes.
        QTest::keyClick(f.box, Qt::Key_Down, Qt::AltModifier);
        QCompleter* list = f.box->suggestionList();
        QVERIFY(list->popup()->isVisible());
        QCOMPARE(list->completionCount(), Makes.size());
        // The first Down selects "Dell" and the second selects "Compaq", in the order the
        // suggestions were given.
        QTest::keyClick(list->popup(), Qt::Key_Down);
        QTest::keyClick(list->popup(), Qt::Key_Down);
        QTest::keyClick(list->popup(), Qt::Key_Return);
        QCOMPARE(f.box->text(), QStringLiteral("Compaq"));
    }

    void lookupsOffOfferNothing()
    {
        Fixture f;
        f.box->setSuggestions({});
        f.box->showSuggestions();
        QVERIFY(!f.box->suggestionList()->popup()->isVisible());
        QTest::keyClicks(f.box, QStringLiteral("Dell"));
        QCOMPARE(f.box->text(), QStringLiteral("Dell"));
    }
};

CORVANTIS_TEST_MAIN(tst_SuggestBox)
#include "tst_SuggestBox.moc"
