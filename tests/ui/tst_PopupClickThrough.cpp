// A click elsewhere while a suggestion list is open closes the list and reaches what was
// clicked: the focus moves there and a button is pressed, once. The clicks go to the open list
// as the window system gives them to a popup, which holds the mouse while it is open.
#include "TestMain.h"
#include "ui/LookupBox.h"
#include "ui/SuggestBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDialog>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

enum class Box
{
    Suggest,    // free text with suggestions
    TypedLookup // a lookup box that takes typed text
};

enum class Target
{
    Button,   // a push button
    TextBox,  // another text box
    Elsewhere // no control of ours: nothing is pressed
};

// A box in a window with a button and a text box above it to click while the box's list is
// open.
struct Fixture
{
    QWidget window;
    QWidget* box = nullptr;
    QPushButton* button = new QPushButton(QStringLiteral("Post"), &window);
    QLineEdit* details = new QLineEdit(&window);
    QStandardItemModel vendors;
    int clicks = 0;

    explicit Fixture(Box kind)
    {
        auto* layout = new QVBoxLayout(&window);
        if (kind == Box::Suggest) {
            auto* suggest = new SuggestBox(&window);
            suggest->setSuggestions(
                {QStringLiteral("Newcomer"), QStringLiteral("Newton"), QStringLiteral("Ng")});
            box = suggest;
        } else {
            for (const char* organisation : {"Acme", "Acorn", "Bolt"}) {
                auto* key = new QStandardItem;
                key->setData(vendors.rowCount() + 1, Qt::DisplayRole);
                vendors.appendRow({key, new QStandardItem(QLatin1String(organisation))});
            }
            auto* lookup = new LookupBox(&window);
            lookup->setTypingAllowed(true);
            lookup->setLookupModel(&vendors, 0, 1);
            box = lookup;
        }
        // The list opens below the box, clear of the controls above it.
        layout->addWidget(button);
        layout->addWidget(details);
        layout->addStretch();
        layout->addWidget(box);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.resize(300, 300);
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("The window did not become active");
    }

    QLineEdit* typing() const
    {
        if (auto* combo = qobject_cast<QComboBox*>(box))
            return combo->lineEdit();
        return static_cast<QLineEdit*>(box);
    }

    QAbstractItemView* list() const { return typing()->completer()->popup(); }

    QWidget* widget(Target target) const
    {
        return target == Target::Button ? static_cast<QWidget*>(button) : details;
    }

    // A quick click at global: pressed on the open list, as the window system delivers it to
    // the popup that holds the mouse, and released where the pointer is before anything queued
    // meanwhile is handled (both come from the window system in one batch).
    void click(QPoint global)
    {
        QAbstractItemView* popup = list();
        QTest::mousePress(popup, Qt::LeftButton, {}, popup->mapFromGlobal(global));
        if (QWidget* under = QApplication::widgetAt(global))
            QTest::mouseRelease(under, Qt::LeftButton, {}, under->mapFromGlobal(global));
        QCoreApplication::sendPostedEvents();
    }
};

} // namespace

Q_DECLARE_METATYPE(Box)
Q_DECLARE_METATYPE(Target)

class tst_PopupClickThrough : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clickElsewhereClosesTheListAndGoesThrough_data()
    {
        QTest::addColumn<Box>("kind");
        QTest::addColumn<Target>("target");
        for (const auto& [kind, name] : {std::pair{Box::Suggest, "suggestion box"},
                                         std::pair{Box::TypedLookup, "typed lookup box"}}) {
            QTest::addRow("%s, a button", name) << kind << Target::Button;
            QTest::addRow("%s, a text box", name) << kind << Target::TextBox;
            QTest::addRow("%s, outside the window", name) << kind << Target::Elsewhere;
        }
    }

    void clickElsewhereClosesTheListAndGoesThrough()
    {
        QFETCH(Box, kind);
        QFETCH(Target, target);
        Fixture f(kind);
        f.box->setFocus();
        QTest::keyClicks(f.typing(),
                         kind == Box::Suggest ? QStringLiteral("N") : QStringLiteral("A"));
        const QString typed = f.typing()->text();
        QVERIFY(f.list()->isVisible());

        const QPoint at = target == Target::Elsewhere
                              ? f.window.mapToGlobal(QPoint(f.window.width() + 40, 10))
                              : f.widget(target)->mapToGlobal(f.widget(target)->rect().center());
        f.click(at);
        QVERIFY(!f.list()->isVisible());
        QCOMPARE(f.typing()->text(), typed);
        switch (target) {
        case Target::Button:
            QCOMPARE(f.clicks, 1);
            QVERIFY(!f.button->isDown());
            QCOMPARE(f.window.focusWidget(), f.button);
            break;
        case Target::TextBox:
            QCOMPARE(f.window.focusWidget(), f.details);
            QTest::keyClicks(f.window.focusWidget(), QStringLiteral("Screen flickers"));
            QCOMPARE(f.details->text(), QStringLiteral("Screen flickers"));
            QCOMPARE(f.typing()->text(), typed);
            break;
        case Target::Elsewhere:
            QCOMPARE(f.clicks, 0);
            QCOMPARE(f.window.focusWidget(), f.box);
            break;
        }
    }

    // A click on the list picks a suggestion as before; the click goes nowhere else.
    void clickOnTheListPicks()
    {
        Fixture f(Box::Suggest);
        f.box->setFocus();
        QTest::keyClicks(f.typing(), QStringLiteral("New"));
        QAbstractItemView* list = f.list();
        QVERIFY(list->isVisible());
        const QRect second = list->visualRect(list->model()->index(1, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
        QCoreApplication::sendPostedEvents();
        QVERIFY(!list->isVisible());
        QCOMPARE(f.typing()->text(), QStringLiteral("Newton"));
        QCOMPARE(f.window.focusWidget(), f.box);
        QCOMPARE(f.clicks, 0);
    }

    // While a modal dialog holds the list, a click on the window behind it closes the list
    // and reaches nothing there.
    void windowBehindAModalDialogGetsNothing()
    {
        Fixture behind(Box::Suggest);
        QDialog dialog(&behind.window);
        auto* box = new SuggestBox(&dialog);
        box->setSuggestions({QStringLiteral("Newcomer"), QStringLiteral("Newton")});
        dialog.setModal(true);
        dialog.move(behind.window.geometry().bottomRight() + QPoint(50, 50));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(box, QStringLiteral("New"));
        QAbstractItemView* list = box->completer()->popup();
        QVERIFY(list->isVisible());
        for (QWidget* target : std::initializer_list<QWidget*>{behind.button, behind.details}) {
            const QPoint at = target->mapToGlobal(target->rect().center());
            QTest::mousePress(list, Qt::LeftButton, {}, list->mapFromGlobal(at));
            QCoreApplication::sendPostedEvents();
            QVERIFY(!list->isVisible());
            QVERIFY(!behind.button->isDown());
            QVERIFY(!behind.details->hasFocus());
            box->showSuggestions();
        }
    }
};

CORVANTIS_TEST_MAIN(tst_PopupClickThrough)
#include "tst_PopupClickThrough.moc"
