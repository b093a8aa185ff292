// The two-list item picker on a small database: what each kind lists and how, the commands
// that move items between the lists, and the outcomes of its entries (chosen, cancelled,
// closed by the title bar, Esc ignored, an unreadable list).
#include "DialogTestSupport.h"
#include "TestMain.h"
#include "VX_dlg_SelectID.h"
#include "WindowFit.h"
#include "core/AppError.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
using Entry = PickedItems (*)(QWidget*, bool&);

// Rows of outcomes_data pick an entry by its index here, and unreadableListShowsNoPicker_data
// names each row with the string beside it. Each entry takes a parent and a flag it sets on
// cancel, and returns the picked items.
const QList<QPair<const char*, Entry>> Entries = {{"SelectProducts", &SelectProducts},
                                                  {"SelectMachines", &SelectMachines},
                                                  {"SelectParts", &SelectParts},
                                                  {"SelectVendors", &SelectVendors}};

// The fixture is set up so that sorting and blanks show up. Products lack a publisher or a
// version. Part 3 has ComputerID -1, which lists treat as a spare. Part 4 has ComputerID 0, which
// the lists still show.
void fill(DatabaseConnection& db)
{
    const QList<QPair<QString, QVariantList>> rows = {
        {"INSERT INTO \"Vendors\" (\"ID\", \"Organisation\") VALUES (?, ?)", {1, "Zenith Repairs"}},
        {"INSERT INTO \"Vendors\" (\"ID\", \"Organisation\") VALUES (?, ?)", {2, "Acme Supply"}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\") VALUES (?, ?)", {1, "Reception"}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\") VALUES (?, ?)", {2, "Accounts"}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\") VALUES (?, ?)", {3, "Lab"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"Make\", "
         "\"Model\") VALUES (?, ?, ?, ?, ?)",
         {1, 1, "Network card", "Linkwell", "LW-9"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\") VALUES (?, ?, ?)",
         {2, 2, "Fan"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"Make\") VALUES "
         "(?, ?, ?, ?)",
         {3, -1, "Spare disk", "Quanta"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\") VALUES (?, ?, ?)",
         {4, 0, "Disk"}},
        {"INSERT INTO \"SoftwareProducts\" (\"ProductID\", \"Publisher\", \"ProductName\", "
         "\"Version\") "
         "VALUES (?, ?, ?, ?)",
         {1, "Penwright", "Office Suite", "5.1"}},
        {"INSERT INTO \"SoftwareProducts\" (\"ProductID\", \"Publisher\", \"ProductName\") VALUES "
         "(?, ?, ?)",
         {2, "Ledgerly", "Accounts"}},
        {"INSERT INTO \"SoftwareProducts\" (\"ProductID\", \"ProductName\", \"Version\") VALUES "
         "(?, ?, ?)",
         {3, "Freeware", "2"}},
    };
    for (const auto& [sql, values] : rows)
        db.execute(sql, values, "Filling the fixture");
}

// Row texts from top to bottom, so a whole list can be compared with one QCOMPARE.
QStringList texts(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows.append(list->item(i)->text());
    return rows;
}

// Keys in the order the result holds them, so the tests check both which items were picked and
// their order.
QList<int> ids(const TInventoryItems& items)
{
    QList<int> keys;
    for (const TInventoryItem* item : items)
        keys.append(item->ID);
    return keys;
}

// The selection is cleared first so only the given rows are selected. Each row must exist, since
// its item is dereferenced.
void selectRows(QListWidget* list, const QList<int>& rows)
{
    list->clearSelection();
    for (int row : rows)
        list->item(row)->setSelected(true);
}
} // namespace

class tst_ItemPicker : public QObject
{
    Q_OBJECT

private:
    // Created and filled once for the whole suite. Every test reads the same rows, so no test may
    // change them.
    std::unique_ptr<TestDatabase> m_database;

private Q_SLOTS:
    void initTestCase()
    {
        m_database = std::make_unique<TestDatabase>();
        fill(m_database->db());
    }

    // Each row gives a kind, both captions, the item list's texts in order, and the keys Add all
    // then OK returns, which follow that same order.
    void lists_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("selectedCaption");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QList<int>>("keys");
        using Kind = TfrmItemIDSelection::Kind;
        // A missing part of a product's text leaves its blank; nulls sort first.
        QTest::newRow("products by publisher")
            << int(Kind::Products) << "Software Products"
            << "Selected Software Products"
            << QStringList({" Freeware 2", "Ledgerly Accounts ", "Penwright Office Suite 5.1"})
            << QList<int>({3, 2, 1});
        // Sorted by name, not by key: Accounts(2), Lab(3), Reception(1).
        QTest::newRow("machines by name")
            << int(Kind::Machines) << "Machines"
            << "Selected Machines" << QStringList({"Accounts", "Lab", "Reception"})
            << QList<int>({2, 3, 1});
        // Spare parts are left out; a part without make and model keeps ": " and a blank.
        QTest::newRow("fitted parts by description")
            << int(Kind::Parts) << "Parts"
            << "Selected Parts" << QStringList({"Disk:  ", "Fan:  ", "Network card: Linkwell LW-9"})
            << QList<int>({4, 2, 1});
        // Acme Supply has key 2 and Zenith Repairs key 1, so by organisation the keys read 2, 1.
        QTest::newRow("vendors by organisation")
            << int(Kind::Vendors) << "Vendors"
            << "Selected Vendors" << QStringList({"Acme Supply", "Zenith Repairs"})
            << QList<int>({2, 1});
    }

    void lists()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, selectedCaption);
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, keys);
        TfrmItemIDSelection picker;
        auto* items = picker.findChild<QListWidget*>("lstItems");
        // Vendors are loaded and all moved across first, so the second fill has rows to clear in
        // both lists.
        picker.fill(TfrmItemIDSelection::Kind::Vendors);
        picker.AddAll();
        picker.fill(TfrmItemIDSelection::Kind(kind)); // a second fill starts both lists afresh
        QCOMPARE(picker.findChild<QLabel*>("labItemName")->text(), caption);
        QCOMPARE(picker.findChild<QLabel*>("labSelectedName")->text(), selectedCaption);
        QCOMPARE(texts(items), rows);
        QCOMPARE(picker.findChild<QListWidget*>("lstSelectedItems")->count(), 0);
        // Add all copies the list in its own order, so the keys come back as listed. For products
        // that is 3, 2, 1.
        picker.AddAll();
        picker.findChild<QPushButton*>("btnOK")->click();
        const PickedItems result = picker.takeResult();
        QCOMPARE(ids(*result), keys);
        // The picked item's description is the very text the list shows, blanks included.
        QCOMPARE(result->GetItem(0)->Description, rows.first());
    }

    // Select keeps one copy of an item; Add all replaces the selection with the whole list in
    // its order; double-clicks act as Select and Remove.
    void commandsMoveItems()
    {
        TfrmItemIDSelection picker;
        picker.fill(TfrmItemIDSelection::Kind::Machines); // Accounts, Lab, Reception
        auto* items = picker.findChild<QListWidget*>("lstItems");
        auto* selected = picker.findChild<QListWidget*>("lstSelectedItems");

        // Rows are selected as 2 then 0 (Reception, Accounts), yet they arrive as Accounts,
        // Reception. Add goes by list order, not by the order of selection.
        selectRows(items, {2, 0});
        picker.findChild<QPushButton*>("btnAdd")->click();
        QCOMPARE(texts(selected), QStringList({"Accounts", "Reception"}));
        // All three rows are selected, but only Lab is appended. Accounts and Reception are
        // already chosen and are not added twice.
        selectRows(items, {0, 1, 2});
        picker.Add();
        QCOMPARE(texts(selected), QStringList({"Accounts", "Reception", "Lab"}));

        // Row 0 of the selection list is Accounts; removing it leaves Reception, Lab.
        selectRows(selected, {0});
        picker.findChild<QPushButton*>("btnRemove")->click();
        QCOMPARE(texts(selected), QStringList({"Reception", "Lab"}));
        // Row 1 is Lab, and the double-click on the selection list acts as Remove.
        selectRows(selected, {1}); // a double-click selects its row first
        emit selected->itemDoubleClicked(selected->item(1));
        QCOMPARE(texts(selected), QStringList({"Reception"}));

        // Add all sets the list to Accounts, Lab, Reception rather than appending to the lone
        // Reception.
        picker.findChild<QPushButton*>("btnAddAll")->click();
        QCOMPARE(texts(selected), QStringList({"Accounts", "Lab", "Reception"}));
        picker.findChild<QPushButton*>("btnRemoveAll")->click();
        QCOMPARE(selected->count(), 0);
        // Row 1 of the item list is Lab, and the double-click there acts as Select.
        selectRows(items, {1});
        emit items->itemDoubleClicked(items->item(1));
        QCOMPARE(texts(selected), QStringList({"Lab"}));
    }

    void outcomes_data()
    {
        // Each entry is an index into Entries. The script is steps split on "; ". "choose a,b"
        // selects and adds each row in turn, so the keys come out in choose order.
        QTest::addColumn<int>("entry");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("cancelled");
        // Each entry once with a choice, and the other outcomes spread over them.
        QTest::newRow("products chosen, in selection order")
            << 0 << "choose 2,0; ok" << QList<int>({1, 3}) << false;
        // The machines list reads Accounts, Lab, Reception, so row 1 is Lab, key 3.
        QTest::newRow("machines chosen") << 1 << "choose 1; ok" << QList<int>({3}) << false;
        // The parts list reads Disk(4), Fan(2), Network card(1). Choosing 2 then 1 gives keys 1,
        // 2.
        QTest::newRow("parts chosen") << 2 << "choose 2,1; ok" << QList<int>({1, 2}) << false;
        QTest::newRow("vendors chosen") << 3 << "choose 1; ok" << QList<int>({1}) << false;
        // OK with an empty selection returns an empty list and is not counted as a cancel.
        QTest::newRow("OK with nothing chosen") << 1 << "ok" << QList<int>() << false;
        QTest::newRow("Cancel after choosing") << 2 << "choose 0; cancel" << QList<int>() << true;
        // Closing by the title bar returns nothing chosen, yet does not report a cancel.
        QTest::newRow("title bar's close after choosing")
            << 3 << "choose 0; close" << QList<int>() << false;
        // The list is focused so Esc reaches the dialog. After Esc, OK still returns product row
        // 0, key 3.
        QTest::newRow("Esc does nothing") << 0 << "choose 0; esc; ok" << QList<int>({3}) << false;
    }

    void outcomes()
    {
        QFETCH(int, entry);
        QFETCH(QString, script);
        QFETCH(QList<int>, keys);
        QFETCH(bool, cancelled);
        // True by default, so rows with no esc step pass this check.
        bool stillOpenAfterEsc = true;
        // The handler drives the dialog once it shows as a modal, while the entry below is blocked
        // in it.
        onNextModal([&](QDialog* dialog) {
            auto* items = dialog->findChild<QListWidget*>("lstItems");
            for (const QString& step : script.split("; ")) {
                if (step.startsWith("choose ")) {
                    for (const QString& row : step.mid(7).split(',')) {
                        selectRows(items, {row.toInt()});
                        dialog->findChild<QPushButton*>("btnAdd")->click();
                    }
                } else if (step == "ok" || step == "cancel") {
                    dialog->findChild<QPushButton*>(step == "ok" ? "btnOK" : "btnCancel")->click();
                } else if (step == "close") {
                    dialog->close();
                } else if (step == "esc") {
                    items->setFocus();
                    QTest::keyClick(items, Qt::Key_Escape);
                    stillOpenAfterEsc = dialog->isVisible();
                }
            }
        });
        // The flag starts as the opposite of the expected value. The check below then passes only
        // if the entry wrote the flag.
        bool wasCancelled = !cancelled;
        const PickedItems result = Entries.at(entry).second(nullptr, wasCancelled);
        // A result comes back even after Cancel or close; only its contents differ.
        QVERIFY(result);
        QCOMPARE(ids(*result), keys);
        QCOMPARE(wasCancelled, cancelled);
        QVERIFY(stillOpenAfterEsc);
    }

    // A list that cannot be read raises before any picker shows, and hands back no list.
    void unreadableListShowsNoPicker_data()
    {
        QTest::addColumn<int>("entry");
        for (int i = 0; i < Entries.size(); ++i)
            QTest::newRow(Entries.at(i).first) << i;
    }

    void unreadableListShowsNoPicker()
    {
        QFETCH(int, entry);
        QTemporaryDir empty;
        SettingsStore settings;
        const QString before = settings.readString("Network Directory");
        // The setting points at an empty directory, so the entry finds no database to read. The
        // old value is kept to be restored.
        settings.writeString("Network Directory", empty.path() + "/");
        settings.sync();
        bool shown = false;
        // The handler only records that a dialog appeared. The returned pointer lets the poller be
        // stopped below.
        const QPointer<QTimer> poller = onNextModal([&](QDialog*) { shown = true; });
        bool cancelled = false;
        const QString error = errorOf([&] { Entries.at(entry).second(nullptr, cancelled); });
        // The poller gets time to notice a picker that might have opened late.
        QTest::qWait(50);
        // The poller is deleted so it cannot catch a dialog from a later test.
        delete poller.data();
        // The setting is restored before any check, because a failing QVERIFY returns at once and
        // would leave the setting pointing at a removed directory.
        settings.writeString("Network Directory", before);
        settings.sync();
        QVERIFY2(error.contains(empty.path()), qPrintable(error));
        QVERIFY(!shown);
        QVERIFY(!cancelled);
    }

    // Names differing in letter case read in the order the indexes keep, case ignored, as
    // every other list of the programs does: "abacus" before "Mole" before "Zebra".
    void caseMixedNamesReadAsTheIndexesOrder_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");
        using Kind = TfrmItemIDSelection::Kind;
        QTest::newRow("products") << int(Kind::Products)
                                  << QStringList({"abacus Calc ", "Mole Draw ", "Zebra Paint "});
        QTest::newRow("machines") << int(Kind::Machines)
                                  << QStringList({"abacus", "Mole", "Zebra Works"});
        QTest::newRow("parts") << int(Kind::Parts)
                               << QStringList({"abacus:  ", "Mole:  ", "Zebra Works:  "});
        QTest::newRow("vendors") << int(Kind::Vendors)
                                 << QStringList({"abacus", "Mole", "Zebra Works"});
    }

    void caseMixedNamesReadAsTheIndexesOrder()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, rows);
        // A separate database is built here so that the shared fixture stays unchanged.
        QTemporaryDir mixed;
        {
            // The database object lives only in this block, so it is gone before the picker opens
            // the directory.
            TestDatabaseServer::prepareDirectory(mixed.path());
            const auto db = InventoryDatabase::create(mixed.path());
            // Names are inserted out of order, and a case-sensitive sort would put "abacus" after
            // "Zebra". Only a case-ignoring sort yields the expected rows.
            for (const char* name : {"Zebra Works", "abacus", "Mole"}) {
                insertRow(*db, "Vendors", {{"Organisation", name}});
                const int machine = insertRow(*db, "Computers", {{"Name", name}});
                // The part is fitted to the machine just inserted, so it is not a spare and is
                // listed.
                insertRow(*db, "Components", {{"ComputerID", machine}, {"Description", name}});
            }
            // No versions are given, so each product text ends in a blank, as in "abacus Calc ".
            const QList<QPair<const char*, const char*>> products = {
                {"Zebra", "Paint"}, {"abacus", "Calc"}, {"Mole", "Draw"}};
            for (const auto& [publisher, product] : products)
                insertRow(*db, "SoftwareProducts",
                          {{"Publisher", publisher}, {"ProductName", product}});
        }
        SettingsStore settings;
        const QString before = settings.readString("Network Directory");
        settings.writeString("Network Directory", mixed.path() + "/");
        settings.sync();
        QStringList listed;
        {
            // The picker is destroyed before the setting is restored.
            TfrmItemIDSelection picker;
            picker.fill(TfrmItemIDSelection::Kind(kind));
            listed = texts(picker.findChild<QListWidget*>("lstItems"));
        }
        settings.writeString("Network Directory", before);
        settings.sync();
        QCOMPARE(listed, rows);
    }

    // The picker shows whole on a 640 by 480 screen, its frame included.
    void fitsTheSmallestScreen()
    {
        TfrmItemIDSelection picker;
        // An empty list means nothing of the picker falls off the smallest screen.
        QCOMPARE(WindowFit::atSmallest(picker), QStringList());
    }

    // The lists share the width the buttons leave: the item list the rounded half less one
    // pixel, the selection list the rest less one.
    void panelsShareTheWidth()
    {
        TfrmItemIDSelection picker;
        picker.resize(801, 400);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // The width is taken from the panels' parent, since margins can make it differ from the
        // 801 the window was given.
        const int whole = picker.findChild<QWidget*>("panItems")->parentWidget()->width();
        // 152 is the width the middle buttons take from the row.
        const int rest = whole - 152;
        const int items = picker.findChild<QWidget*>("panItems")->width();
        // Example: if the parent were 801 wide, rest would be 649 and 649/2 = 324.5. That rounds
        // to 325, so the item list would be 324 wide.
        QCOMPARE(items, int(std::lround(rest / 2.0)) - 1);
        // The button panel starts right where the item list ends.
        QCOMPARE(picker.findChild<QWidget*>("panControls")->x(), items);
        // Continuing the example, the selection list would be 649 - 324 - 1 = 324.
        QCOMPARE(picker.findChild<QWidget*>("PanSelection")->width(), rest - items - 1);
    }
};

CORVANTIS_TEST_MAIN(tst_ItemPicker)
#include "tst_ItemPicker.moc"
