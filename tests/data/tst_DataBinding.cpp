/*
 * Tests how widgets bind to TableDataset rows over the fixture's database: FieldLink for single
 * editors, DatasetModel with GridLink for a table view, DatasetNavigator's actions, and LookupBox
 * over a model. Each test builds its own DataFixture, writes rows through `other`, opens a dataset
 * on `db`, and drives the widgets with QTest key clicks. It then checks the dataset state, what
 * the widgets show, and what reached the database. Errors reach the user through the scripted
 * message service, which is cleared before each test; ModelWarnings and QAbstractItemModelTester
 * watch the models while rows are read again across blocks.
 */
#include "DataFixture.h"
#include "ModelWarnings.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "data/DatasetModel.h"
#include "data/DatasetNavigator.h"
#include "data/FieldLink.h"
#include "data/GridLink.h"
#include "data/TableDataset.h"
#include "ui/DateBox.h"
#include "ui/LookupBox.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextEdit>
#include <memory>

namespace {
// Returns the Computers dataset ordered by the ComputerName index and read blockSize rows at a
// time; it is left closed so the caller can bind widgets before opening it.
std::unique_ptr<TableDataset> machines(DataFixture& fx, int blockSize = 64)
{
    auto ds = std::make_unique<TableDataset>();
    ds->setConnection(fx.db.get());
    ds->setTable(DataFixture::computers());
    ds->setIndexName(QStringLiteral("ComputerName"));
    ds->setBlockSize(blockSize);
    return ds;
}

enum class Editor
{
    LineEdit,
    PlainTextEdit,
    TextEdit,
    EditableCombo,
    Combo,
    CheckBox
};
} // namespace
// Lets QTest::addColumn<Editor> and QFETCH carry the enum in data rows.
Q_DECLARE_METATYPE(Editor)

namespace {

std::unique_ptr<QWidget> makeEditor(Editor kind)
{
    switch (kind) {
    case Editor::LineEdit:
        return std::make_unique<QLineEdit>();
    case Editor::PlainTextEdit:
        return std::make_unique<QPlainTextEdit>();
    case Editor::TextEdit:
        return std::make_unique<QTextEdit>();
    case Editor::EditableCombo:
    case Editor::Combo: {
        // Both combo kinds hold the same two Status choices; only the editable one has a line edit
        // that userChanges can type into.
        auto combo = std::make_unique<QComboBox>();
        combo->addItems({QStringLiteral("OK"), QStringLiteral("Needs Checking")});
        combo->setEditable(kind == Editor::EditableCombo);
        return combo;
    }
    case Editor::CheckBox:
        return std::make_unique<QCheckBox>();
    }
    // Reached only for a value outside the enum.
    return nullptr;
}

// What a user does to change the editor: types at the end of its text, or picks.
void userChanges(Editor kind, QWidget* editor, const QString& typed)
{
    switch (kind) {
    case Editor::LineEdit:
    case Editor::PlainTextEdit:
    case Editor::TextEdit:
        // Ctrl+End puts the cursor after the last character in all three text editors, so the
        // typed text is added to the end.
        QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        break;
    case Editor::EditableCombo:
        QTest::keyClicks(static_cast<QComboBox*>(editor)->lineEdit(), typed);
        break;
    case Editor::Combo:
        // Down on a non-editable combo selects the next item; with nothing selected, that is the
        // first item.
        QTest::keyClick(editor, Qt::Key_Down);
        break;
    case Editor::CheckBox:
        static_cast<QCheckBox*>(editor)->click();
        break;
    }
}

// What the editor shows, for comparison.
QString shown(QWidget* editor)
{
    if (auto* e = qobject_cast<QLineEdit*>(editor))
        return e->text();
    if (auto* e = qobject_cast<QPlainTextEdit*>(editor))
        return e->toPlainText();
    if (auto* e = qobject_cast<QTextEdit*>(editor))
        return e->toPlainText();
    if (auto* e = qobject_cast<QComboBox*>(editor))
        return e->currentText();
    if (auto* e = qobject_cast<QCheckBox*>(editor))
        return e->isChecked() ? QStringLiteral("true") : QStringLiteral("false");
    return {};
}
} // namespace

class tst_DataBinding : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears recorded messages so that checks on shown() or last() see only this test's messages.
    void init() { TestEnvironment::messages().clear(); }

    // Showing rows never starts an edit; the user's change does, and only the changed field
    // is written on post.
    void fieldLinkEditsOnlyOnUserChange_data()
    {
        QTest::addColumn<Editor>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("first");  // shown for the first row
        QTest::addColumn<QString>("second"); // shown for the second row
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("expected"); // stored after the user's change and post
        QTest::newRow("line edit") << Editor::LineEdit << "Serial Number"
                                   << "S1"
                                   << "S2"
                                   << "!" << QVariant(QStringLiteral("S2!"));
        // Beta has no notes, so the typed text becomes the whole memo, and the editor must empty
        // itself when it moves away from Alpha's two lines.
        QTest::newRow("plain text memo") << Editor::PlainTextEdit << "Notes"
                                         << "one\ntwo"
                                         << ""
                                         << "ab" << QVariant(QStringLiteral("ab"));
        QTest::newRow("text edit memo") << Editor::TextEdit << "Notes"
                                        << "one\ntwo"
                                        << ""
                                        << "!" << QVariant(QStringLiteral("!"));
        QTest::newRow("editable combo") << Editor::EditableCombo << "Status"
                                        << "OK"
                                        << "Needs Checking"
                                        << "!" << QVariant(QStringLiteral("Needs Checking!"));
        // Beta's Status is cleared below, so the combo shows no item and the Down key picks OK.
        QTest::newRow("combo") << Editor::Combo << "Status"
                               << "OK"
                               << ""
                               << "" << QVariant(QStringLiteral("OK"));
        // Typing 5 after -1 gives the text -15, which is stored as an integer; SQLite's integer
        // column reads back as a qlonglong.
        QTest::newRow("line edit on a number") << Editor::LineEdit << "VendorID"
                                               << "7"
                                               << "-1"
                                               << "5" << QVariant(qlonglong(-15));
    }
    void fieldLinkEditsOnlyOnUserChange()
    {
        QFETCH(Editor, kind);
        QFETCH(QString, field);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, typed);
        QFETCH(QVariant, expected);
        DataFixture fx;
        fx.addComputer(QStringLiteral("Alpha"), {QStringLiteral("S1"), QString(), 7, QString(),
                                                 QStringLiteral("one\ntwo"), QStringLiteral("OK")});
        fx.addComputer(QStringLiteral("Beta"), {QStringLiteral("S2"), QString(), -1, QString(),
                                                QString(), QStringLiteral("Needs Checking")});
        // Clearing Beta's Status leaves the non-editable combo with no current text, so the Down
        // key has an item to change to.
        if (kind == Editor::Combo)
            fx.exec(QStringLiteral("UPDATE Computers SET Status = NULL WHERE Name = 'Beta'"));
        auto ds = machines(fx);
        const std::unique_ptr<QWidget> editor = makeEditor(kind);
        editor->show();
        // The link is bound before open so the editor fills as soon as the dataset opens; the spy
        // counts every edit the dataset starts.
        FieldLink::bind(editor.get(), ds.get(), field);
        QSignalSpy beforeEdit(ds.get(), &Dataset::beforeEdit);
        ds->open();
        QCOMPARE(shown(editor.get()), first);
        ds->next();
        QCOMPARE(shown(editor.get()), second);
        // Moving to Beta and reading again change the editor from code, and none of this may start
        // an edit.
        ds->refresh();
        QCOMPARE(ds->state(), Dataset::State::Browse);
        QCOMPARE(beforeEdit.count(), 0);

        userChanges(kind, editor.get(), typed);
        QCOMPARE(ds->state(), Dataset::State::Edit);
        QCOMPARE(beforeEdit.count(), 1);
        ds->post();
        // The field is quoted by hand because names such as Serial Number contain a space; sql()
        // leaves quoted names alone.
        QCOMPARE(
            fx.value(QStringLiteral("SELECT \"%1\" FROM Computers WHERE Name = 'Beta'").arg(field)),
            expected);
        // A successful post must show no message.
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
    }

    void checkBoxLink()
    {
        DataFixture fx;
        // The first job is not done and the second is, so the box follows Done as the dataset
        // moves between them.
        fx.addService(1, false);
        fx.addService(2, true);
        TableDataset jobs;
        jobs.setConnection(fx.db.get());
        jobs.setTable(DataFixture::service());
        QCheckBox box;
        FieldLink::bind(&box, &jobs, QStringLiteral("Done"));
        jobs.open();
        QVERIFY(!box.isChecked());
        jobs.next();
        QVERIFY(box.isChecked());
        QCOMPARE(jobs.state(), Dataset::State::Browse);
        // Clicking the box unchecks it and starts an edit; posting stores 0, which reads back as a
        // qlonglong.
        box.click();
        QCOMPARE(jobs.state(), Dataset::State::Edit);
        jobs.post();
        QCOMPARE(fx.value(QStringLiteral("SELECT Done FROM Service WHERE ID = 2")),
                 QVariant(qlonglong(0)));
    }

    // The system's own date and lookup boxes plug in through their adapters: a blank box is
    // no date / no vendor, and a date that is not one is refused at post, not dropped.
    void dateAndLookupBoxes()
    {
        DataFixture fx;
        fx.addComputer(QStringLiteral("Alpha"),
                       {QString(), QString(), 7, QStringLiteral("2020-02-29")});
        fx.addComputer(QStringLiteral("Beta"), {QString(), QString(), 99});
        auto ds = machines(fx);
        QStandardItemModel vendors;
        for (const auto& [id, name] : {std::pair{7, "Seven"}, std::pair{8, "Eight"}})
            vendors.appendRow({new QStandardItem(QString::number(id)),
                               new QStandardItem(QString::fromLatin1(name))});
        DateBox date;
        LookupBox vendor;
        // Column 0 holds the key matched against VendorID, and column 1 holds the text shown.
        vendor.setLookupModel(&vendors, 0, 1);
        FieldLink::bind(&date, ds.get(), QStringLiteral("Purchase Date"));
        FieldLink::bind(&vendor, ds.get(), QStringLiteral("VendorID"));
        ds->open();
        QCOMPARE(date.date(), std::optional<QDate>(QDate(2020, 2, 29)));
        QCOMPARE(vendor.currentText(), QStringLiteral("Seven"));
        ds->next();
        QVERIFY(date.isBlank());
        // A key that is not in the list shows as blank, the same as no vendor.
        QVERIFY(vendor.isBlank());
        QCOMPARE(ds->state(), Dataset::State::Browse);

        // Down on the blank box picks the first entry, key 7, and the dataset holds it before any
        // post.
        QTest::keyClick(&vendor, Qt::Key_Down);
        QCOMPARE(ds->value(QStringLiteral("VendorID")), QVariant(7));
        date.setCursorPosition(0);
        // The date is typed in the box's own display format, so the test does not depend on the
        // locale.
        QTest::keyClicks(&date, QDate(2024, 3, 15).toString(date.displayFormat()));
        QCOMPARE(ds->value(QStringLiteral("Purchase Date")), QVariant(QDate(2024, 3, 15)));
        ds->post();
        // Concatenating in SQL shows the date stored as ISO text beside the integer key.
        QCOMPARE(fx.value(QStringLiteral("SELECT \"Purchase Date\" || ' ' || VendorID FROM "
                                         "Computers WHERE Name = 'Beta'"))
                     .toString(),
                 QStringLiteral("2024-03-15 7"));

        date.setCursorPosition(0);
        // Typing 99 over the start leaves text that is not a date; the box holds no date, but
        // nothing is reported until the post.
        QTest::keyClicks(&date, QStringLiteral("99"));
        QVERIFY(!date.holdsDate());
        QVERIFY(TestEnvironment::messages().shown().isEmpty());
        try {
            ds->post();
            QFAIL("a date that is not one was posted");
        } catch (const AppError& e) {
            QVERIFY2(e.message().contains(QLatin1String("is not a valid date for field "
                                                        "'Purchase Date'")),
                     qPrintable(e.message()));
        }
        // The refused post keeps the edit open, and cancel brings back the last posted date.
        QCOMPARE(ds->state(), Dataset::State::Edit);
        ds->cancel();
        QCOMPARE(date.date(), std::optional<QDate>(QDate(2024, 3, 15)));
    }

    // Editors take no more than their field, and cannot change what cannot be written.
    void fieldLinkLimits()
    {
        DataFixture fx;
        fx.addVendor(QStringLiteral("Acme"));
        auto vendors = std::make_unique<TableDataset>();
        vendors->setConnection(fx.db.get());
        vendors->setTable(DataFixture::vendors());
        auto ds = machines(fx);
        // VendorName is a lookup field: the row's VendorID is looked up against ID in the vendors
        // dataset, and the matching Organisation is shown.
        ds->addLookupField({QStringLiteral("VendorName"), QStringLiteral("VendorID"), vendors.get(),
                            QStringLiteral("ID"), QStringLiteral("Organisation")});
        QLineEdit desk, id, vendor, name;
        FieldLink::bind(&desk, ds.get(), QStringLiteral("Desk/User"));
        FieldLink::bind(&id, ds.get(), QStringLiteral("ID"));
        FieldLink::bind(&vendor, ds.get(), QStringLiteral("VendorName"));
        FieldLink::bind(&name, ds.get(), QStringLiteral("Name"));
        vendors->open();
        ds->open();
        QVERIFY(name.isReadOnly()); // no row
        // A row added through `other` appears after refresh; Acme was the first and only vendor,
        // so its key 1 matches.
        fx.addComputer(QStringLiteral("Alpha"), {QString(), QString(), 1});
        ds->refresh();
        QVERIFY(!desk.isReadOnly());
        // The autoincrement key and the lookup field cannot be written, so their editors are
        // read-only, while Desk/User stays editable.
        QVERIFY(id.isReadOnly());
        QVERIFY(vendor.isReadOnly());
        QCOMPARE(vendor.text(), QStringLiteral("Acme"));
        QCOMPARE(id.text(), QStringLiteral("1"));

        // Another editor on the key shows the lookup's new value at once.
        ds->edit();
        // Key 2 matches no vendor, so the lookup shows empty text.
        ds->setValue(QStringLiteral("VendorID"), 2);
        QCOMPARE(vendor.text(), QString());
    }

    // An editor counts its field's size in characters: a full field of emoji shows whole, never
    // cut inside a character, and typing past the size is refused.
    void editorLimitCountsCharacters()
    {
        DataFixture fx;
        // Twenty copies of one four-byte UTF-8 character fill Desk/User's size of 20. The QString
        // holds 40 UTF-16 units, two per character.
        const QString full = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(20);
        fx.addComputer(QStringLiteral("Alpha"), {QString(), full});
        auto ds = machines(fx);
        QLineEdit desk;
        FieldLink::bind(&desk, ds.get(), QStringLiteral("Desk/User"));
        ds->open();
        QCOMPARE(desk.text(), full);
        desk.setFocus();
        desk.end(false);
        // A further key at the end is refused and starts no edit.
        QTest::keyClick(&desk, Qt::Key_X);
        QCOMPARE(desk.text(), full);
        QCOMPARE(ds->state(), Dataset::State::Browse);

        desk.backspace(); // removes the whole last character
        QTest::keyClick(&desk, Qt::Key_X);
        // chopped(2) drops the last character's two units; the X key without Shift arrives as a
        // lowercase x.
        QCOMPARE(ds->value(QStringLiteral("Desk/User")).toString(), full.chopped(2) + "x");
    }

    // The grid reads the first block at open and more only as it scrolls.
    void modelReadsLazily()
    {
        DataFixture fx;
        fx.addComputers(10000);
        auto ds = machines(fx, 64);
        DatasetModel model(ds.get(), {{QStringLiteral("Name"), QStringLiteral("Machine")}});
        ds->open();
        // Only the first block of 64 rows of the 10000 is read at open, and more remain to fetch.
        QCOMPARE(model.rowCount(), 64);
        QVERIFY(model.canFetchMore(QModelIndex()));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Machine"));
        QCOMPARE(model.index(63, 0).data().toString(), QStringLiteral("M000064"));
        // One fetchMore reads exactly one more block.
        model.fetchMore(QModelIndex());
        QCOMPARE(model.rowCount(), 128);
        QCOMPARE(model.index(127, 0).data().toString(), QStringLiteral("M000128"));

        // A re-read keeps the rows the grid had and shows the new one in its place.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // M000000 sorts before every other name, so it takes row 0 and the rest move down, while
        // the grid keeps its 128 rows.
        fx.exec(QStringLiteral("INSERT INTO Computers (Name) VALUES ('M000000')"));
        ds->refresh();
        QCOMPARE(model.rowCount(), 128);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("M000000"));
        QVERIFY(changed.count() > 0);

        // Moving to the last row counts the rows rather than reading them all; the grid shows
        // any row asked for.
        ds->last();
        // 10000 rows plus the one inserted give 10001. Row k holds M00000k because M000000 sits at
        // row 0, so row 5000 shows M005000.
        QCOMPARE(model.rowCount(), 10001);
        QCOMPARE(model.index(10000, 0).data().toString(), QStringLiteral("M010000"));
        QCOMPARE(model.index(5000, 0).data().toString(), QStringLiteral("M005000"));
        QVERIFY(!model.canFetchMore(QModelIndex()));

        // Pending values show in the grid.
        ds->edit();
        ds->setValue(QStringLiteral("Name"), QStringLiteral("Edited"));
        // The grid shows the pending value before any post.
        QCOMPARE(model.index(ds->currentRow(), 0).data().toString(), QStringLiteral("Edited"));
        ds->cancel();
        ds->close();
        // Closing the dataset empties the model.
        QCOMPARE(model.rowCount(), 0);
    }

    void gridFollowsDatasetAndBack()
    {
        DataFixture fx;
        for (const char* name : {"Alpha", "Beta", "Charlie"})
            fx.addComputer(QString::fromLatin1(name));
        auto ds = machines(fx);
        DatasetModel model(ds.get(), {{QStringLiteral("Name"), QStringLiteral("Machine")}});
        QTableView view;
        // GridLink ties the view's current row and the dataset's current row to each other in both
        // directions.
        new GridLink(&view, &model);
        ds->open();
        QCOMPARE(view.currentIndex().row(), 0);

        view.setCurrentIndex(model.index(2, 0));
        QCOMPARE(ds->value(QStringLiteral("Name")).toString(), QStringLiteral("Charlie"));
        ds->prior();
        QCOMPARE(view.currentIndex().row(), 1);

        // A row change the dataset refuses (its pending edit cannot be posted) shows the error
        // and puts the grid back.
        ds->edit();
        // Name is required, so an empty name cannot be posted, and the next row change must fail.
        ds->setValue(QStringLiteral("Name"), QString());
        view.setCurrentIndex(model.index(0, 0));
        QCOMPARE(TestEnvironment::messages().last(),
                 QStringLiteral("Field 'Name' must have a value."));
        QCOMPARE(ds->currentRow(), 1);
        QCOMPARE(view.currentIndex().row(), 1);
        ds->cancel();

        fx.exec(QStringLiteral("INSERT INTO Computers (Name) VALUES ('Aardvark')"));
        ds->refresh();
        // Aardvark sorts first, so Beta moves from row 1 to row 2, and the view's current index
        // follows the record and not the row number.
        QCOMPARE(view.currentIndex().row(), 2);
        QCOMPARE(view.currentIndex().data().toString(), QStringLiteral("Beta"));
    }

    void navigatorFollowsDataset()
    {
        DataFixture fx;
        for (const char* name : {"Alpha", "Beta", "Charlie"})
            fx.addComputer(QString::fromLatin1(name));
        // A block size of 1 makes every move to a new row read from the database.
        auto ds = machines(fx, 1);
        DatasetNavigator nav;
        using C = DatasetNavigator::Command;
        const auto enabled = [&nav] {
            QString flags;
            for (QAction* a : nav.actions())
                flags += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
            return flags; // First Prior Next Last Post Cancel Refresh
        };
        // With no dataset set, every action is off.
        QCOMPARE(enabled(), QStringLiteral("0000000"));
        nav.setDataset(ds.get());
        ds->open();
        // At the first row in Browse, only Next, Last and Refresh are on.
        QCOMPARE(enabled(), QStringLiteral("0011001"));
        nav.action(C::Next)->trigger();
        QCOMPARE(enabled(), QStringLiteral("1111001"));
        nav.action(C::Next)->trigger();
        QCOMPARE(ds->currentRow(), 2);
        // At the last row, Next and Last turn off and First and Prior stay on.
        QCOMPARE(enabled(), QStringLiteral("1100001"));

        ds->edit();
        // Starting an edit turns on Post and Cancel.
        QCOMPARE(enabled(), QStringLiteral("1100111"));
        ds->setValue(QStringLiteral("Name"), QString());
        // The post fails on the required Name; the message is shown and the edit stays open.
        nav.action(C::Post)->trigger();
        QCOMPARE(TestEnvironment::messages().last(),
                 QStringLiteral("Field 'Name' must have a value."));
        QCOMPARE(ds->state(), Dataset::State::Edit);
        nav.action(C::Cancel)->trigger();
        QCOMPARE(enabled(), QStringLiteral("1100001"));
        nav.action(C::First)->trigger();
        QCOMPARE(ds->currentRow(), 0);

        // Destroying the dataset turns every action off in the navigator that pointed at it.
        ds.reset();
        QCOMPARE(enabled(), QStringLiteral("0000000"));
    }
    // Lists over a dataset keep Qt's model contract while another program writes and the
    // dataset re-reads across blocks: two lookup boxes share one vendor list, each showing a
    // vendor beyond the first block, beside a grid; the model tester checks the list and each
    // box's own column of it.
    void listsKeepModelContractWhileOthersWrite()
    {
        ModelWarnings warnings;
        DataFixture fx;
        QList<int> ids;
        for (int i = 0; i < 40; ++i)
            ids << fx.addVendor(QStringLiteral("V%1").arg(i * 10, 4, 10, QLatin1Char('0')));
        auto vendors = std::make_unique<TableDataset>();
        vendors->setConnection(fx.db.get());
        vendors->setTable(DataFixture::vendors());
        vendors->setIndexName(QStringLiteral("Vendor"));
        vendors->setBlockSize(8);
        DatasetModel model(vendors.get(),
                           {{QStringLiteral("ID"), QStringLiteral("ID")},
                            {QStringLiteral("Organisation"), QStringLiteral("Vendor")}});
        using Tester = QAbstractItemModelTester;
        const Tester modelTester(&model, Tester::FailureReportingMode::QtTest);
        LookupBox last, middle;
        last.setLookupModel(&model, 0, 1);
        middle.setLookupModel(&model, 0, 1);
        const Tester lastTester(last.model(), Tester::FailureReportingMode::QtTest);
        const Tester middleTester(middle.model(), Tester::FailureReportingMode::QtTest);
        QTableView grid;
        grid.setModel(&model);
        grid.resize(300, 200);
        grid.show();
        vendors->open();
        // The last vendor and the twenty-first both lie beyond the first block of 8 rows.
        last.setId(ids.last());
        middle.setId(ids.at(20));

        for (int round = 0; round < 8; ++round) {
            const QString tag = QString::number(round);
            // Each round adds one name that sorts first, one in the middle and one last. It also
            // deletes an early vendor and renames a later one so it sorts near the top, moving
            // rows across blocks.
            fx.exec(QStringLiteral("INSERT INTO Vendors (Organisation) VALUES (?), (?), (?)"),
                    {QStringLiteral("A") + tag, QStringLiteral("V0105") + tag,
                     QStringLiteral("Z") + tag});
            fx.exec(QStringLiteral("DELETE FROM Vendors WHERE ID = ?"), {ids.at(1 + round)});
            fx.exec(QStringLiteral("UPDATE Vendors SET Organisation = ? WHERE ID = ?"),
                    {QStringLiteral("V0001") + tag, ids.at(30 - round)});
            // Some rounds move the current row to the end or the start before reading again, so
            // refreshes begin from different positions.
            if (round % 3 == 1)
                vendors->last();
            else if (round % 3 == 2)
                vendors->first();
            vendors->refresh();
            // Reads until there are at least 24 rows or the end is reached, then scrolls the grid
            // and lets queued notices run.
            while (model.canFetchMore(QModelIndex()) && model.rowCount() < 24)
                model.fetchMore(QModelIndex());
            grid.scrollToBottom();
            QCoreApplication::processEvents();
        }
        QCOMPARE(warnings.text(), QString());
        // The deletes reach ids 1 to 8 and the renames ids 23 to 30, so the vendors at 20 and 39
        // keep their names.
        QCOMPARE(last.currentText(), QStringLiteral("V0390"));
        QCOMPARE(last.id(), ids.last());
        QCOMPARE(middle.currentText(), QStringLiteral("V0200"));
    }
    // A box showing a vendor far down the list keeps showing it when another program's write
    // makes the list read again as a shorter window: the grid model answers canFetchMore()
    // false inside its own notice, so the box must look on once that notice is over.
    void lookupKeepsVendorBeyondRowsReadAfterReRead()
    {
        DataFixture fx;
        QList<int> ids;
        for (int i = 0; i < 100; ++i)
            ids << fx.addVendor(QStringLiteral("V%1").arg(i, 4, 10, QLatin1Char('0')));
        auto vendors = std::make_unique<TableDataset>();
        vendors->setConnection(fx.db.get());
        vendors->setTable(DataFixture::vendors());
        vendors->setIndexName(QStringLiteral("Vendor"));
        vendors->setBlockSize(4);
        DatasetModel model(vendors.get(),
                           {{QStringLiteral("ID"), QStringLiteral("ID")},
                            {QStringLiteral("Organisation"), QStringLiteral("Vendor")}});
        LookupBox box;
        box.setLookupModel(&model, 0, 1);
        vendors->open();
        // Vendor 80 lies far beyond the first block of 4 rows.
        box.setId(ids.at(80));
        QCOMPARE(box.currentText(), QStringLiteral("V0080"));

        fx.exec(QStringLiteral("INSERT INTO Vendors (Organisation) VALUES (?)"),
                {QStringLiteral("A new vendor")});
        vendors->refresh();
        // QTRY_COMPARE runs the event loop until the box shows the vendor or the wait times out.
        QTRY_COMPARE(box.currentText(), QStringLiteral("V0080"));
        QCOMPARE(box.id(), ids.at(80));
    }
    // A receiver of the grid model's notice that moves the dataset on (a grid link following
    // the grid's current row) reads rows inside that notice: the model tells of them after it,
    // so a proxy told after that receiver hears the changes in their order.
    void datasetChangedDuringANoticeIsToldAfterIt()
    {
        ModelWarnings warnings;
        DataFixture fx;
        fx.addComputers(40);
        auto ds = machines(fx, 8);
        DatasetModel model(ds.get(), {{QStringLiteral("Name"), QStringLiteral("Machine")}});
        // Each rowsInserted notice moves the dataset to its last row, which reads all 40 rows from
        // inside that notice.
        connect(&model, &QAbstractItemModel::rowsInserted, ds.get(), [&] { ds->last(); });
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        const QAbstractItemModelTester tester(
            &proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ds->open();
        // After open the model holds every row the dataset has, and the proxy agrees with it; row
        // 39 is M000040.
        QCOMPARE(model.rowCount(), ds->rowCount());
        QCOMPARE(proxy.rowCount(), model.rowCount());
        QCOMPARE(proxy.index(39, 0).data().toString(), QStringLiteral("M000040"));
        QCOMPARE(warnings.text(), QString());
    }
};

CORVANTIS_TEST_MAIN(tst_DataBinding)
#include "tst_DataBinding.moc"
