/*
 * Drives the find window the way a user does, through its combo boxes, check box, line edit and
 * buttons, over a small inventory written into a fresh database. Each test builds its own
 * SearchFixture, which fills the six tables, opens the main window and data module, and attaches a
 * new search window to them. The tests then read the search query's keys, the messages shown, the
 * data module's current records and the main window's page, tab and commands. The table-driven
 * tests cover every field of every table: partial and exact matching, wildcards, case, dates in
 * two locales, and text holding quotes or statements. A snapshot of every row, taken before and
 * after each search, shows that the search wrote nothing. Other tests cover Find Next past the
 * end, rows added or removed meanwhile, the Find command's presets, a hidden window keeping its
 * search, and start-up.
 */
#include "Data.h"
#include "InventoryDatabase.h"
#include "Main.h"
#include "MainWindowFixture.h"
#include "QuillmoorStartup.h"
#include "RecordingHelp.h"
#include "Search.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "data/DataSource.h"
#include "data/QueryDataset.h"
#include "db/DatabaseConnection.h"
#include "settings/SettingsStore.h"
#include "ui/DateBox.h"
#include "ui/HelpService.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace {
// Every table the find window can search; everyRow reads each one in full.
const QStringList Tables = {"Components",    "Computers",        "InstalledSoftware",
                            "SoftwareMedia", "SoftwareProducts", "Vendors"};

// A database made through the real schema in a temporary directory the settings name, filled
// as another program would, with the main window and the find window over the data module.
// Keys are those of a new database: each table numbers its rows from 1 in insertion order.
class SearchFixture : public MainWindowFixture
{
public:
    // fill runs before open, so the window and the data module first read a database that already
    // holds the rows; the search window is created last, over the opened module, and is handed to
    // the main window.
    SearchFixture()
    {
        fill();
        open();
        search = new TfrmSearch(module.get(), window.get());
        window->setSearchWindow(search);
        search->SetTargetPages(window.get()); // as the Find command's preset does
    }

    // Every row of the searchable tables, to see that a search changed none.
    QStringList everyRow()
    {
        QStringList rows;
        for (const QString& table : Tables)
            rows << rowTexts(*other, QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(table));
        return rows;
    }

    // Finds a search-window widget by its object name; it returns null for an unknown name, and
    // callers use the result directly.
    template <typename T> T* child(const char* name) const
    {
        return search->findChild<T*>(QString::fromLatin1(name));
    }

    // Chooses table and field as the user does, then types the text.
    void choose(int table, const QString& field, const QString& text)
    {
        auto* tables = child<QComboBox>("cboDatabase");
        tables->setCurrentIndex(table);
        Q_EMIT tables->activated(table);
        auto* fields = child<QComboBox>("cboSearchField");
        const int at = fields->findText(field);
        QVERIFY2(at >= 0, qPrintable(field));
        fields->setCurrentIndex(at);
        Q_EMIT fields->activated(at);
        child<QLineEdit>("ebSearch")->setText(text);
    }
    // The partial box is set only while it is enabled: some fields fix it checked and disabled,
    // and then the partial argument has no effect.
    void find(int table, const QString& field, const QString& text, bool partial = false)
    {
        choose(table, field, text);
        auto* box = child<QCheckBox>("chkPartialOK");
        if (box->isEnabled())
            box->setChecked(partial);
        child<QPushButton>("btnFind")->click();
    }
    void findNext() { child<QPushButton>("btnFindNext")->click(); }

    // The keys of the open search's hits, in order.
    QStringList hits()
    {
        if (!search->qrySearch()->isActive())
            return {QStringLiteral("closed")};
        return columnValues(*search->qrySearch(), TfrmSearch::KeyFieldOf(search->searchedTable()));
    }

    // The given field of the dataset's current record, as a number, used to see which row a hit
    // moved the dataset to.
    int current(Dataset* dataset, const char* field)
    {
        return dataset->value(QString::fromLatin1(field)).toInt();
    }

    TfrmSearch* search = nullptr; // owned by the main window, which the base lets go first

private:
    // Keys follow insertion order: machines 1 and 3 share a name for the Find Next tests, and
    // installation 3 is product 2 on machine 2.
    void fill()
    {
        insert("Vendors", {{"Organisation", "Acme Supplies"},
                           {"Contact", "Ann O'Brien"},
                           {"Phone", "555-0100"},
                           {"Fax", "555-0101"},
                           {"E-mail", "ann@acme.example"},
                           {"Postal Address", "PO Box 1\nSpringfield"},
                           {"Physical Address", "1 Main Street"},
                           {"Notes", "Ships Disk orders"}});
        // This vendor's notes hold lower-case "disk" while vendor 1's hold "Disk", so a Notes
        // search for "disk" tells the two apart by case.
        insert("Vendors", {{"Organisation", "Bolt Trading"},
                           {"Contact", "Bob"},
                           {"Phone", "555-0200"},
                           {"Fax", "555-0201"},
                           {"E-mail", "bob@bolt.example"},
                           {"Postal Address", "PO Box 2\nShelbyville"},
                           {"Physical Address", "2 High Street"},
                           {"Notes", "disk only"}});
        insert("Computers", {{"Name", "Alpha"},
                             {"Description", "Desktop"},
                             {"Serial Number", "SN-100"},
                             {"Location", "Head Office"},
                             {"Desk/User", "O'Brien"},
                             {"Make", "Dellworth"},
                             {"Model", "DW 5"},
                             {"Purchase Date", "2021-03-04"},
                             {"Notes", "Disk replaced"},
                             {"Status", "OK"}});
        // Holds the non-ASCII letter and the backslash that the location and desk/user rows search
        // for.
        insert("Computers", {{"Name", "Bravo"},
                             {"Description", "Laptop"},
                             {"Serial Number", "SN-200"},
                             {"Location", "Lab 2, Zürich"},
                             {"Desk/User", "Desk\\7"},
                             {"Make", "Hexlan"},
                             {"Model", "HX 1"},
                             {"Purchase Date", "2022-05-06"},
                             {"Notes", "new disk"},
                             {"Status", "OK"}});
        // Has no purchase date and no notes, so it can match only on the fields it has.
        insert("Computers", {{"Name", "Alpha"},
                             {"Description", "Desktop"},
                             {"Serial Number", "SN-300"},
                             {"Location", "Head Office"},
                             {"Desk/User", "Desk 9"},
                             {"Make", "Dellworth"},
                             {"Model", "DW 7"},
                             {"Status", "OK"}});
        // A ComputerID of -1 puts the part on the spare-parts list, where the "spare part" hit
        // lands; hitGoneMeanwhileIsReported later moves it into machine 2.
        insert("Components", {{"ComputerID", -1},
                              {"Description", "Cable"},
                              {"Make", "Brixon"},
                              {"Model", "C-1"},
                              {"Serial Number", "CB-1"},
                              {"Purchase Date", "2020-01-02"},
                              {"Warranty Details", "1 year"},
                              {"Notes", "Spare Disk"}});
        insert("Components", {{"ComputerID", 2},
                              {"Description", "Hard disk"},
                              {"Make", "Samtrel"},
                              {"Model", "HD-9"},
                              {"Serial Number", "HD-900"},
                              {"Purchase Date", "2022-05-06"},
                              {"Warranty Details", "3 years"},
                              {"Notes", "fitted disk"}});
        insert("SoftwareProducts", {{"ProductName", "Office"},
                                    {"Publisher", "Microvane"},
                                    {"Version", "7"},
                                    {"Platform", "Linux"},
                                    {"Notes", "Site Licence"}});
        insert("SoftwareProducts", {{"ProductName", "Paint"},
                                    {"Publisher", "Adaro"},
                                    {"Version", "2.1"},
                                    {"Platform", "Windows"},
                                    {"Notes", "trial"}});
        insert("SoftwareMedia", {{"ProductID", 1},
                                 {"Media", "DVD"},
                                 {"SerialNo", "MED-1"},
                                 {"Licenses", 5},
                                 {"Notes", "In the Safe"}});
        // This medium has no notes, so an empty partial Notes search finds only medium 1.
        insert("SoftwareMedia",
               {{"ProductID", 2}, {"Media", "Download"}, {"SerialNo", "MED-2"}, {"Licenses", 25}});
        // Installations 1 and 2 are product 1 on machines 1 and 2; installation 3 is product 2 on
        // machine 2.
        insert("InstalledSoftware",
               {{"ComputerID", 1}, {"ProductID", 1}, {"Notes", "Key on file"}});
        insert("InstalledSoftware", {{"ComputerID", 2}, {"ProductID", 1}});
        insert("InstalledSoftware", {{"ComputerID", 2}, {"ProductID", 2}});
    }
};

// Uses the date boxes' format, so the exact part-date row stays right whatever
// DateBox::standardFormat() returns.
QString boxDate(int year, int month, int day)
{
    return QDate(year, month, day).toString(DateBox::standardFormat());
}

} // namespace

class tst_Search : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsByEveryTableAndField_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        using S = TfrmSearch;
        // Adds one data row: the table index, the field as the field list shows it, the partial
        // flag, the text, and the expected keys in hit order.
        const auto row = [](const char* name, int table, const char* field, bool partial,
                            const QString& text, const QStringList& expected) {
            QTest::newRow(name) << table << QString::fromLatin1(field) << partial << text
                                << expected;
        };
        const int P = S::ComponentsAndSpareParts;
        row("part description", P, "Description", false, "Cable", {"1"});
        row("part description, part of it in other case", P, "Description", true, "DISK", {"2"});
        row("part make", P, "Make", false, "Samtrel", {"2"});
        // "-" as a part is in both models, so both parts match.
        row("part model, part", P, "Model", true, "-", {"1", "2"});
        // The row passes partial false, yet "Disk" still finds "Spare Disk" inside a longer text,
        // so Notes are matched as a part. Part 2's "fitted disk" is left out because case counts
        // here, unlike in the Description row above.
        row("part notes: case counts", P, "Notes", false, "Disk", {"1"});
        row("part notes: lower case", P, "Notes", false, "disk", {"2"});
        // The exact date, typed in the date-box format, matches part 1's stored purchase date.
        row("part purchase date as the date boxes show it", P, "Purchase Date", false,
            boxDate(2020, 1, 2), {"1"});
        // Partial matching on a date also accepts a bare year.
        row("part purchase date, year as part", P, "Purchase Date", true, "2020", {"1"});
        row("part serial number", P, "Serial Number", false, "HD-900", {"2"});
        row("part warranty, part", P, "Warranty Details", true, "year", {"1", "2"});

        const int C = S::Computers;
        row("machine name twice", C, "Name", false, "Alpha", {"1", "3"});
        // Exact matching keeps case, so lower-case "alpha" finds neither machine.
        row("machine name: exact match keeps case", C, "Name", false, "alpha", {});
        row("machine name, part", C, "Name", true, "lph", {"1", "3"});
        // '_' stands for any one character, so "A_pha" still finds both machines named Alpha.
        row("machine name, '_' stays a wildcard", C, "Name", true, "A_pha", {"1", "3"});
        // '%' in a partial search stands for any run of characters, so every machine matches.
        row("machine name, '%' stays a wildcard", C, "Name", true, "%", {"1", "2", "3"});
        // An exact search takes '%' as text, and no machine has that name.
        row("machine name, '%' exact is text", C, "Name", false, "%", {});
        // Quote and statement text is compared as a plain value: these rows find nothing, and the
        // row snapshot shows the Vendors table still present and unchanged.
        row("machine name, quote trick exact", C, "Name", false, "x' or '1'='1", {});
        row("machine name, quote trick part", C, "Name", true, "' or '1'='1", {});
        row("machine name, statement trick", C, "Name", false, "'; DROP TABLE Vendors; --", {});
        row("machine description", C, "Description", false, "Laptop", {"2"});
        row("machine desk/user with an apostrophe", C, "Desk/User", false, "O'Brien", {"1"});
        row("machine location, part", C, "Location", true, "office", {"1", "3"});
        // Every letter matches in the other case, not only A to Z; a backslash is no escape.
        row("machine location, ASCII in the other case", C, "Location", true, "ZüRICH", {"2"});
        row("machine location, every letter in the other case", C, "Location", true, "ZÜRICH",
            {"2"});
        row("machine location, exact keeps every letter's case", C, "Location", false,
            "Lab 2, ZÜrich", {});
        // In C++ source, "K\\7" is K, a backslash and 7, which is the end of machine 2's desk/user
        // text.
        row("machine desk/user, backslash is text", C, "Desk/User", true, "K\\7", {"2"});
        // The backslash matches itself and '_' then stands for the 7, so machine 2 matches.
        row("machine desk/user, backslash before a wildcard", C, "Desk/User", true, "\\_", {"2"});
        row("machine make", C, "Make", false, "Hexlan", {"2"});
        row("machine model", C, "Model", false, "DW 7", {"3"});
        row("machine notes", C, "Notes", false, "Disk", {"1"});
        // An exact date typed as ISO text also finds machine 2.
        row("machine purchase date, ISO", C, "Purchase Date", false, "2022-05-06", {"2"});
        row("machine serial number, part", C, "Serial Number", true, "SN-", {"1", "2", "3"});

        const int I = S::InstalledSoftware;
        row("installation notes", I, "Notes", false, "Key", {"1"});
        // Software Product matches the product's name: product 1 is installed as installations 1
        // and 2.
        row("installations of a product", I, "Software Product", false, "Office", {"1", "2"});
        // "ain" is part of product 2's name only, and product 2 is installed as installation 3.
        row("installations of a product, part", I, "Software Product", true, "ain", {"3"});
        row("installations, quote trick", I, "Software Product", false, "x' or '1'='1", {});

        const int M = S::SoftwareMedia;
        // Licences is a number field: 25 matches medium 2 exactly.
        row("media licences", M, "Licences", false, "25", {"2"});
        // As a part, "5" is in both 5 and 25.
        row("media licences, part", M, "Licences", true, "5", {"1", "2"});
        row("media type", M, "Media Type", false, "DVD", {"1"});
        row("media notes", M, "Notes", false, "Safe", {"1"});
        row("media serial number, part", M, "Serial Number", true, "MED", {"1", "2"});

        const int W = S::SoftwareProducts;
        // As in the parts rows, a Notes search finds "Licence" inside a longer note.
        row("product notes", W, "Notes", false, "Licence", {"1"});
        row("product platform", W, "Platform", false, "Windows", {"2"});
        row("product name", W, "Product Name", false, "Paint", {"2"});
        // Partial matching ignores case, so "micro" finds the publisher whose name starts with
        // "Micro".
        row("product publisher, part", W, "Publisher", true, "micro", {"1"});
        row("product version", W, "Version", false, "2.1", {"2"});

        const int V = S::Vendors;
        row("vendor contact with an apostrophe", V, "Contact", false, "Ann O'Brien", {"1"});
        row("vendor e-mail, part", V, "E-mail", true, "bolt", {"2"});
        row("vendor fax", V, "Fax", false, "555-0101", {"1"});
        // Only vendor 2's notes hold lower-case "disk"; vendor 1's "Disk" differs in case.
        row("vendor notes", V, "Notes", false, "disk", {"2"});
        row("vendor organisation", V, "Organisation", false, "Bolt Trading", {"2"});
        row("vendor phone, part", V, "Phone", true, "555", {"1", "2"});
        row("vendor physical address, part", V, "Physical Address", true, "High", {"2"});
        // The part matches the second line of a postal address that holds a line break.
        row("vendor postal address, part", V, "Postal Address", true, "Springfield", {"1"});
    }
    // Each row gets a new fixture, so one search leaves no state for the next; when there are hits
    // no message is shown, and when there are none exactly the no-match message is shown.
    void findsByEveryTableAndField()
    {
        QFETCH(int, table);
        QFETCH(QString, field);
        QFETCH(bool, partial);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        SearchFixture fx;
        const QStringList before = fx.everyRow();
        fx.find(table, field, text, partial);
        QCOMPARE(fx.hits(), expected);
        QCOMPARE(TestEnvironment::messages().texts(),
                 expected.isEmpty() ? QStringList{TfrmSearch::NoMatchMessage} : QStringList{});
        QCOMPARE(fx.everyRow(), before);
    }

    // What is typed into "Search for" is matched against what the windows show: a part of a
    // date as the date boxes write it (not the stored ISO text), in either order of day and
    // month; an empty partial search matches every row whose field holds something.
    void typedTextMatchesWhatIsShown_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("expected");
        const int P = TfrmSearch::ComponentsAndSpareParts;
        // Adds one row: the locale name for QLocale, the table, the field, the partial flag, the
        // text typed and the expected keys.
        const auto row = [](const char* name, const char* locale, int table, const char* field,
                            bool partial, const char* typed, const QStringList& expected) {
            QTest::newRow(name) << QString(locale) << table << QString(field) << partial
                                << QString(typed) << expected;
        };
        // Part 1 was bought on 2 January 2020, part 2 on 6 May 2022.
        row("day first, whole date", "en_GB", P, "Purchase Date", true, "02/01/2020", {"1"});
        // In day-first order, "02/01" is day 2 of month 1, a part of part 1's shown date.
        row("day first, day and month", "en_GB", P, "Purchase Date", true, "02/01", {"1"});
        row("day first, month and year", "en_GB", P, "Purchase Date", true, "01/2020", {"1"});
        // "/05/" appears only in part 2's shown date, as its month between the slashes.
        row("day first, month part", "en_GB", P, "Purchase Date", true, "/05/", {"2"});
        // In month-first order, part 1's shown date reads month 1, then day 2.
        row("month first, whole date", "en_US", P, "Purchase Date", true, "01/02/2020", {"1"});
        row("month first, month and day", "en_US", P, "Purchase Date", true, "01/02", {"1"});
        // Typed day-first under a month-first locale, this text appears in no shown date.
        row("month first, day first finds nothing", "en_US", P, "Purchase Date", true, "02/01/2020",
            {});
        row("stored text is not what is shown", "en_GB", P, "Purchase Date", true, "2020-01-0", {});
        // Both parts have a purchase date, so an empty partial search finds both.
        row("empty, partial: every part with a date", "en_GB", P, "Purchase Date", true, "",
            {"1", "2"});
        row("empty, partial: every machine by name", "en_GB", TfrmSearch::Computers, "Name", true,
            "", {"1", "2", "3"});
        // Only medium 1 has notes.
        row("empty notes: every medium with notes", "en_GB", TfrmSearch::SoftwareMedia, "Notes",
            true, "", {"1"});
    }
    void typedTextMatchesWhatIsShown()
    {
        QFETCH(QString, locale);
        QFETCH(int, table);
        QFETCH(QString, field);
        QFETCH(bool, partial);
        QFETCH(QString, typed);
        QFETCH(QStringList, expected);
        const QLocale before;
        // The guard restores the default locale however the test ends, since a failed QCOMPARE
        // returns early.
        const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
        // Set before the fixture is built, so the window shows and reads dates in this locale from
        // the start.
        QLocale::setDefault(QLocale(locale));
        SearchFixture fx;
        // The field is chosen with an empty text, so the text can then be typed key by key as a
        // user would type it.
        fx.choose(table, field, QString());
        auto* box = fx.child<QCheckBox>("chkPartialOK");
        if (box->isEnabled())
            box->setChecked(partial);
        QTest::keyClicks(fx.child<QLineEdit>("ebSearch"), typed);
        fx.child<QPushButton>("btnFind")->click();
        // When nothing should match, only the message is checked; otherwise the hits are checked,
        // along with the absence of any message.
        if (expected.isEmpty()) {
            QCOMPARE(TestEnvironment::messages().texts(), QStringList{TfrmSearch::NoMatchMessage});
        } else {
            QCOMPARE(fx.hits(), expected);
            QVERIFY(TestEnvironment::messages().shown().isEmpty());
        }
    }

    void everyFieldIsOffered()
    {
        // The expected field list of each table, indexed as in the table list and in the order the
        // window offers the fields.
        const QList<QStringList> fields = {
            {"Description", "Make", "Model", "Notes", "Purchase Date", "Serial Number",
             "Warranty Details"},
            {"Description", "Desk/User", "Location", "Make", "Model", "Name", "Notes",
             "Purchase Date", "Serial Number"},
            {"Notes", "Software Product"},
            {"Licences", "Media Type", "Notes", "Serial Number"},
            {"Notes", "Platform", "Product Name", "Publisher", "Version"},
            {"Contact", "E-mail", "Fax", "Notes", "Organisation", "Phone", "Physical Address",
             "Postal Address"}};
        SearchFixture fx;
        auto* tables = fx.child<QComboBox>("cboDatabase");
        QStringList entries;
        for (int i = 0; i < tables->count(); ++i)
            entries << tables->itemText(i);
        // The table list's shown names, at the positions the TfrmSearch table constants name.
        QCOMPARE(entries,
                 (QStringList{"Components and Spare Parts", "Computers", "Installed Software",
                              "Software Media", "Software Products", "Vendors"}));
        // choose with each list's first field selects the table and fails if that field is
        // missing; the whole field list is then compared.
        for (int table = 0; table < TfrmSearch::TableCount; ++table) {
            fx.choose(table, fields[table].first(), QString());
            auto* list = fx.child<QComboBox>("cboSearchField");
            QStringList shown;
            for (int i = 0; i < list->count(); ++i)
                shown << list->itemText(i);
            QCOMPARE(shown, fields[table]);
        }
    }

    void findNextStepsThroughDuplicates()
    {
        SearchFixture fx;
        // Starts from the vendors page, so the hit has to move the window to the machines page.
        fx.window->dxSideBar1ItemClick(TfrmMain::Vendors);
        fx.find(TfrmSearch::Computers, "Name", "Alpha");
        QCOMPARE(fx.current(fx.module->tblComputers, "ID"), 1);
        QCOMPARE(fx.window->currentPage(), int(TfrmMain::Machines));
        // The next hit is machine 3, the other Alpha, and no message is shown.
        fx.findNext();
        QCOMPARE(fx.current(fx.module->tblComputers, "ID"), 3);
        QVERIFY(TestEnvironment::messages().texts().isEmpty());
        // Past the last hit, each Find Next shows the no-more message and leaves the record on
        // machine 3.
        fx.findNext();
        fx.findNext();
        QCOMPARE(TestEnvironment::messages().texts(),
                 (QStringList{TfrmSearch::NoMoreMessage, TfrmSearch::NoMoreMessage}));
        QCOMPARE(fx.current(fx.module->tblComputers, "ID"), 3);
        // A new Find starts from the first hit again.
        fx.child<QPushButton>("btnFind")->click();
        QCOMPARE(fx.current(fx.module->tblComputers, "ID"), 1);
    }

    void findNextBeforeFindRunsFindOnce()
    {
        SearchFixture fx;
        // Find Next with no search open runs Find first and lands on the first hit.
        fx.choose(TfrmSearch::Computers, "Name", "Bravo");
        fx.findNext();
        QCOMPARE(fx.current(fx.module->tblComputers, "ID"), 2);
        QVERIFY(TestEnvironment::messages().texts().isEmpty());

        // After the search is closed, a Find Next with nothing to find shows the no-match message
        // once and leaves the search open with no rows, so hits() is empty rather than "closed".
        fx.search->closeSearch();
        fx.choose(TfrmSearch::Computers, "Notes", "Nowhere");
        fx.findNext();
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{TfrmSearch::NoMatchMessage});
        QCOMPARE(fx.hits(), QStringList{});
    }

    void hitLandsOnPageTabAndRow_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // page is the main window page the hit opens, tab the details tab expected there (empty
        // where none is checked), and navigator the dataset the navigator must drive afterwards.
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("tab");
        // "dataset.field=key" of every list the hit is located in, master first.
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("navigator");
        QTest::newRow("spare part") << int(TfrmSearch::ComponentsAndSpareParts) << "Description"
                                    << "Cable" << int(TfrmMain::SpareParts) << ""
                                    << QStringList{"qryParts.ID=1"} << "qryParts";
        // A part fitted in a machine opens the machines page, with the machine as the master and
        // the part as its detail row.
        QTest::newRow("part in a machine")
            << int(TfrmSearch::ComponentsAndSpareParts) << "Description"
            << "Hard disk" << int(TfrmMain::Machines) << "tabComponents"
            << QStringList{"tblComputers.ID=2", "tblComponents.ID=2"} << "tblComputers";
        QTest::newRow("machine") << int(TfrmSearch::Computers) << "Name"
                                 << "Bravo" << int(TfrmMain::Machines) << "tabComputerDetails"
                                 << QStringList{"tblComputers.ID=2"} << "tblComputers";
        // The hit is located by the installation's own key, 3, not by the product key, 2.
        QTest::newRow("installation, by its own key")
            << int(TfrmSearch::InstalledSoftware) << "Software Product"
            << "Paint" << int(TfrmMain::Machines) << "tabSoftwareDetails"
            << QStringList{"tblComputers.ID=2", "tblInstallations.ID=3"} << "tblComputers";
        // Media keys are named MediaID and product keys ProductID.
        QTest::newRow("medium") << int(TfrmSearch::SoftwareMedia) << "Serial Number"
                                << "MED-2" << int(TfrmMain::Software) << "tabMediaDetails"
                                << QStringList{"tblProducts.ProductID=2", "tblMedia.MediaID=2"}
                                << "tblProducts";
        QTest::newRow("product") << int(TfrmSearch::SoftwareProducts) << "Product Name"
                                 << "Paint" << int(TfrmMain::Software) << "tabProductDetails"
                                 << QStringList{"tblProducts.ProductID=2"} << "tblProducts";
        QTest::newRow("vendor") << int(TfrmSearch::Vendors) << "Organisation"
                                << "Bolt Trading" << int(TfrmMain::Vendors) << ""
                                << QStringList{"tblVendors.ID=2"} << "tblVendors";
    }
    void hitLandsOnPageTabAndRow()
    {
        QFETCH(int, table);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(int, page);
        QFETCH(QString, tab);
        QFETCH(QStringList, rows);
        QFETCH(QString, navigator);
        SearchFixture fx;
        TfrmMain& w = *fx.window;
        // From the servicing page, whose commands differ from every other page's.
        w.dxSideBar1ItemClick(TfrmMain::Servicing);
        fx.find(table, field, text);
        QVERIFY(TestEnvironment::messages().texts().isEmpty());

        QCOMPARE(w.currentPage(), page);
        // The side bar's current row equals the page index.
        QCOMPARE(w.findChild<QListWidget*>(QStringLiteral("dxSideBar1Inventory"))->currentRow(),
                 page);
        if (!tab.isEmpty()) {
            // The software page keeps its tabs in softwareDetails; every other page checked here
            // uses computerDetails.
            QTabWidget* details =
                page == TfrmMain::Software ? w.softwareDetails() : w.computerDetails();
            QCOMPARE(details->currentWidget()->objectName(), tab);
        }
        // An entry such as "tblComputers.ID=2" splits into the dataset name tblComputers, the
        // field ID and the value "2", which that dataset's current record must hold.
        for (const QString& row : rows) {
            const QString dataset = row.section('.', 0, 0);
            const QString key = row.section('.', 1).section('=', 0, 0);
            auto* found = fx.module->findChild<Dataset*>(dataset);
            QVERIFY2(found, qPrintable(dataset));
            QCOMPARE(found->value(key).toString(), row.section('=', 1));
        }
        // The commands are those of the page shown, not of the servicing page left behind.
        QCOMPARE(w.navigatorSource()->dataset()->objectName(), navigator);
        QVERIFY(!w.command(QStringLiteral("btnServiceComplete"))->isVisible());
        // The move-part command shows only on the spare-parts page.
        QCOMPARE(w.command(QStringLiteral("btnMovePart"))->isVisible(),
                 page == TfrmMain::SpareParts);
        // The service command shows on every page but the vendors page.
        QCOMPARE(w.command(QStringLiteral("dxBarButtonService"))->isVisible(),
                 page != TfrmMain::Vendors);
        QVERIFY(w.command(QStringLiteral("dxBarButtonPrint"))->isVisible());
    }

    void rowsWrittenByAnotherProgramAreShown()
    {
        SearchFixture fx;
        // Written after the lists were read: the spare parts list is a query read once.
        const int adapter =
            fx.insert("Components", {{"ComputerID", -1}, {"Description", "Adapter"}});
        // insert returns the new row's key; the finds must land on exactly those keys.
        const int zulu = fx.insert("Computers", {{"Name", "Zulu"}, {"Status", "OK"}});
        fx.find(TfrmSearch::ComponentsAndSpareParts, "Description", "Adapter");
        // qryParts now stands on the new part, so the list was read again to find it.
        QCOMPARE(fx.current(fx.module->qryParts, "ID"), adapter);
        QCOMPARE(fx.window->currentPage(), int(TfrmMain::SpareParts));
        fx.find(TfrmSearch::Computers, "Name", "Zulu");
        QCOMPARE(fx.current(fx.module->tblComputers, "ID"), zulu);
        QVERIFY(TestEnvironment::messages().texts().isEmpty());
    }

    void hitGoneMeanwhileIsReported()
    {
        SearchFixture fx;
        fx.find(TfrmSearch::Computers, "Name", "Alpha");
        QCOMPARE(fx.current(fx.module->tblComputers, "ID"), 1);
        // Machine 3, the next hit, is deleted through the other connection after the Find.
        fx.other->execute(QStringLiteral("DELETE FROM \"Computers\" WHERE \"ID\" = 3"), {},
                          QStringLiteral("test"));
        // Find Next reaches the deleted row, shows the hit-gone message and keeps the record on
        // machine 1.
        fx.findNext();
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{TfrmSearch::HitGoneMessage});
        QCOMPARE(fx.current(fx.module->tblComputers, "ID"), 1);

        // A spare part fitted into a machine meanwhile is no longer on the spare-parts list.
        TestEnvironment::messages().clear();
        fx.find(TfrmSearch::ComponentsAndSpareParts, "Description", "Cable");
        // The update moves every part into machine 2, the cable included.
        fx.other->execute(QStringLiteral("UPDATE \"Components\" SET \"ComputerID\" = 2"), {},
                          QStringLiteral("test"));
        // Reopening reads the spare-parts list again without the cable, and GotoFoundRecord then
        // tries the current hit once more.
        fx.module->qryParts->close();
        fx.module->qryParts->open();
        fx.search->GotoFoundRecord();
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{TfrmSearch::HitGoneMessage});
    }

    void partialBoxFollowsTheChosenField()
    {
        SearchFixture fx;
        auto* box = fx.child<QCheckBox>("chkPartialOK");
        fx.choose(TfrmSearch::Computers, "Notes", "Disk");
        // Notes fix the box checked and disabled.
        QVERIFY(box->isChecked());
        QVERIFY(!box->isEnabled());
        // Name frees the box and leaves it checked.
        fx.choose(TfrmSearch::Computers, "Name", "Alpha");
        QVERIFY(box->isChecked());
        QVERIFY(box->isEnabled());
        // The box is unchecked here, so the steps below show whether the Notes state comes back.
        box->setChecked(false);

        // A Notes search, then Find from the machines page: the preset selects "Name" without
        // choosing it, so the box stays as the Notes field left it.
        fx.find(TfrmSearch::Vendors, "Notes", "disk");
        fx.window->dxSideBar1ItemClick(TfrmMain::Machines);
        fx.window->command(QStringLiteral("dxBarButtonFind"))->trigger();
        QCOMPARE(fx.child<QComboBox>("cboSearchField")->currentText(), QStringLiteral("Name"));
        QVERIFY(box->isChecked());
        QVERIFY(!box->isEnabled());

        // Another table leaves no field chosen: nothing to find until one is.
        auto* tables = fx.child<QComboBox>("cboDatabase");
        tables->setCurrentIndex(TfrmSearch::Vendors);
        Q_EMIT tables->activated(TfrmSearch::Vendors);
        // An index of -1 means no field is selected, which disables both find buttons and the box.
        QCOMPARE(fx.child<QComboBox>("cboSearchField")->currentIndex(), -1);
        QVERIFY(!fx.child<QPushButton>("btnFind")->isEnabled());
        QVERIFY(!fx.child<QPushButton>("btnFindNext")->isEnabled());
        QVERIFY(!box->isEnabled());
    }

    void textTheFieldCannotHold_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // 13 and 45 make no valid day and month in either order.
        QTest::newRow("no date") << int(TfrmSearch::Computers) << "Purchase Date"
                                 << "13/45/2021"
                                 << "'13/45/2021' is not a valid date.";
        // A two-digit year is not accepted as a date.
        QTest::newRow("two-digit year") << int(TfrmSearch::Computers) << "Purchase Date"
                                        << "3/4/21"
                                        << "'3/4/21' is not a valid date.";
        QTest::newRow("no number") << int(TfrmSearch::SoftwareMedia) << "Licences"
                                   << "many"
                                   << "'many' is not a valid number.";
        // An exact search with empty text finds nothing, unlike the empty partial searches, which
        // match every row with a value.
        QTest::newRow("empty text finds nothing") << int(TfrmSearch::Computers) << "Name"
                                                  << "" << TfrmSearch::NoMatchMessage;
    }
    void textTheFieldCannotHold()
    {
        QFETCH(int, table);
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        SearchFixture fx;
        fx.find(table, field, text);
        // Exactly one message, with the typed text in quotes.
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{message});
        // The query stays closed and the typed text stays in the box.
        QVERIFY(!fx.search->qrySearch()->isActive());
        QCOMPARE(fx.child<QLineEdit>("ebSearch")->text(), text);
        // The search stays closed: Find Next searches afresh and says so again.
        fx.findNext();
        QCOMPARE(TestEnvironment::messages().texts(), (QStringList{message, message}));
    }

    void hiddenWindowKeepsItsSearch()
    {
        SearchFixture fx;
        // The Find command shows the window.
        fx.window->command(QStringLiteral("dxBarButtonFind"))->trigger();
        QVERIFY(fx.search->isVisible());
        fx.find(TfrmSearch::Computers, "Name", "Alpha");
        // Cancel hides the window but does not close its search.
        fx.child<QPushButton>("btnCancel")->click();
        QVERIFY(!fx.search->isVisible());
        // Shown again with another preset: Find Next goes on with the machines found before.
        fx.window->dxSideBar1ItemClick(TfrmMain::Vendors);
        fx.window->command(QStringLiteral("dxBarButtonFind"))->trigger();
        // The vendors page's preset picks the Vendors table, yet Find Next goes on from machine 1
        // to machine 3.
        QCOMPARE(fx.child<QComboBox>("cboDatabase")->currentText(), QStringLiteral("Vendors"));
        fx.findNext();
        QCOMPARE(fx.current(fx.module->tblComputers, "ID"), 3);
        QCOMPARE(fx.window->currentPage(), int(TfrmMain::Machines));
    }

    void closedSearchOutlivesAReopenedDatabase()
    {
        SearchFixture fx;
        fx.find(TfrmSearch::Computers, "Name", "Alpha");
        // The open search now stands on machine 3.
        fx.findNext();
        // Repair Databases: the search closes, then the data module opens the database anew.
        fx.search->closeSearch();
        QVERIFY(!fx.search->qrySearch()->isActive());
        // The module creates its data anew, as the repair does.
        fx.module->modMainCreate();
        // The refresh timer is stopped after modMainCreate, so it does not fire during the rest of
        // the test.
        fx.module->RefreshTimer->stop();
        // With the search closed, Find Next searches afresh over the reopened data, finds machines
        // 1 and 3 and lands on 1.
        fx.findNext();
        QCOMPARE(fx.hits(), (QStringList{"1", "3"}));
        QCOMPARE(fx.current(fx.module->tblComputers, "ID"), 1);
    }

    void findCommandOpensThePagesPreset_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        // Each page's Find preset: the table shown and the field chosen.
        QTest::newRow("machines") << int(TfrmMain::Machines) << "Computers"
                                  << "Name";
        QTest::newRow("spare parts") << int(TfrmMain::SpareParts) << "Components and Spare Parts"
                                     << "Description";
        QTest::newRow("software") << int(TfrmMain::Software) << "Software Products"
                                  << "Product Name";
        QTest::newRow("vendors") << int(TfrmMain::Vendors) << "Vendors"
                                 << "Organisation";
    }
    void findCommandOpensThePagesPreset()
    {
        QFETCH(int, page);
        QFETCH(QString, table);
        QFETCH(QString, field);
        SearchFixture fx;
        // Text typed before the preset stays in the box after it.
        fx.child<QLineEdit>("ebSearch")->setText(QStringLiteral("kept"));
        fx.window->dxSideBar1ItemClick(page);
        fx.window->command(QStringLiteral("dxBarButtonFind"))->trigger();
        QVERIFY(fx.search->isVisible());
        QCOMPARE(fx.child<QComboBox>("cboDatabase")->currentText(), table);
        QCOMPARE(fx.child<QComboBox>("cboSearchField")->currentText(), field);
        // The preset chooses a field, so Find is enabled at once.
        QVERIFY(fx.child<QPushButton>("btnFind")->isEnabled());
        QCOMPARE(fx.child<QLineEdit>("ebSearch")->text(), QStringLiteral("kept"));
    }

    void startUpCreatesTheWindowHidden()
    {
        // Starts from empty settings; the temporary directory gets a new database and becomes the
        // Network Directory that start-up reads.
        TestEnvironment::clearSettings();
        QTemporaryDir dir;
        TestDatabaseServer::prepareDirectory(dir.path());
        InventoryDatabase::create(dir.path());
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), dir.path());
        settings.sync();
        QuillmoorStartup startup;
        QVERIFY(startup.run());
        // The main window holds a search window that is created hidden and whose query is not yet
        // open.
        TfrmSearch* search = startup.mainWindow()->searchWindow();
        QVERIFY(search);
        QVERIFY(!search->isVisible());
        QVERIFY(!search->qrySearch()->isActive());
        // Only the Find command shows the window.
        startup.mainWindow()->command(QStringLiteral("dxBarButtonFind"))->trigger();
        QVERIFY(search->isVisible());
    }

    void windowKeepsItsBoxAndShowsItsHelp()
    {
        // Collects the help contexts the recording help service is asked for.
        QList<int> shown;
        // The previous service is kept and installed again after the fixture's block, so later
        // tests get it back.
        auto previous = HelpService::install(std::make_unique<RecordingHelp>(&shown));
        {
            SearchFixture fx;
            QCOMPARE(fx.search->windowTitle(), QStringLiteral("Find"));
            QVERIFY(fx.search->minimumWidth() >= 333);
            fx.search->show();
            fx.child<QCheckBox>("chkPartialOK")->setChecked(true);
            fx.child<QPushButton>("btnHelp")->click();
            // Hiding the window stores the partial box under the "Search" settings group as
            // "chkPartialOK.Checked".
            fx.search->hide();
            QCOMPARE(SettingsStore(QStringLiteral("Search"))
                         .readBool(QStringLiteral("chkPartialOK.Checked")),
                     true);
        }
        HelpService::install(std::move(previous));
        // The help button asked for the window's help context exactly once.
        QCOMPARE(shown, QList<int>{TfrmSearch::HelpContext});
    }
};

CORVANTIS_TEST_MAIN(tst_Search)
#include "tst_Search.moc"
