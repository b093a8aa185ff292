// The four detail sheets on a small inventory database built through the real schema: what
// each prints and in which order, the lookups, the blank page for a missing row, the device
// chosen by the mode, and the PDF they make.
#include "DetailSheetLayout.h"
#include "InventoryDatabase.h"
#include "ReportTestSupport.h"
#include "TableDefinitions.h"
#include "TestDatabaseServer.h"
#include "TestMain.h"
#include "VXCommon.h"
#include "VX_Rep_ComputerDetailsReport.h"
#include "VX_Rep_PartDetailsReport.h"
#include "VX_Rep_ProductDetailsReport.h"
#include "VX_Rep_VendorDetailsReport.h"
#include "core/AppError.h"
#include "report/FontTextMeasurer.h"
#include "report/ReportPdf.h"
#include "report/ReportTextDump.h"
#include "settings/SettingsStore.h"
#include "ui/DateBox.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {
using Entry = void (*)(int, quint8);

// One detail sheet as the tests drive it: the key used in data rows and by entryOf, the print
// entry that takes a record key and a mode, and the title its document must carry.
struct Sheet
{
    const char* name;
    // Called as entry(id, mode); modeChoosesDevice shows mode 0 going to the printer and every
    // other value to the screen.
    Entry entry;
    const char* title;
};

// The four sheets in a fixed order; missingRowPrintsBlankPage, modeChoosesDevice,
// unreadableDatabaseFailsBeforeOutput and pdfPerSheet each walk the whole list, so a sheet added
// here is covered by all four.
const QList<Sheet> Sheets = {
    {"machine", &PrintComputerDetails, "Machine Details"},
    {"part", &PrintPartDetails, "Part Details"},
    {"product", &PrintProductDetails, "Product Details"},
    {"vendor", &PrintVendorDetails, "Vendor Details"},
};

// Linear search by key; an unknown name gives null, and printed() calls the result without a
// check, so only names from Sheets may be passed.
Entry entryOf(const QString& name)
{
    for (const Sheet& sheet : Sheets) {
        if (name == QLatin1String(sheet.name))
            return sheet.entry;
    }
    return nullptr;
}

QString numbered(const QString& stem, int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("%1 %2").arg(stem).arg(i));
    return lines.join('\n');
}

// A value of one letter, as long as the field holds; each field has a letter of its own, so its
// letters can be counted back from the printed texts.
QString full(QChar letter, int length)
{
    // Repeats the letter length times, so full(u'Т', 16) is sixteen copies of it, and any cut or
    // duplicated text changes the count.
    return QString(length, letter);
}

// Machine 5, its part 5 and installation of product 3 from vendor 3, with every text field at
// its full length; machine 6 with 70 parts.
void fillFullLength(DatabaseConnection& db)
{
    // Keys here sit apart from those in fill() (vendor 3, machines 5 and 6, part 5, product 3,
    // medium 4), so the two fixtures never collide. Inserts without column names must give every
    // column of the table in schema order: 9 for vendors, 14 for machines, 10 for parts, 6 for
    // products and 7 for media. Machine 5 and part 5 both point at vendor 3, and medium 4 at
    // product 3 and vendor 3.
    const QList<QPair<QString, QVariantList>> rows = {
        {"INSERT INTO \"Vendors\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {3, full(u'Б', 50), QVariant(), QVariant(), full(u'Г', 50), full(u'Д', 50), full(u'И', 50),
          full(u'Л', 50), QVariant()}},
        {"INSERT INTO \"Computers\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {5, full(u'Ж', 50), full(u'З', 50), full(u'К', 50), full(u'М', 50), full(u'Н', 50), 3,
          full(u'О', 50), full(u'Р', 50), QDate(2022, 4, 18), full(u'С', 50), QDate(2025, 1, 31),
          QVariant(), full(u'Т', 16)}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\") VALUES (?, ?)", {6, "Many parts"}},
        {"INSERT INTO \"Components\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {5, 5, full(u'Ц', 50), full(u'П', 50), 3, full(u'Ш', 50), full(u'Щ', 50),
          QDate(2023, 2, 1), full(u'У', 50), QVariant()}},
        {"INSERT INTO \"SoftwareProducts\" VALUES (?, ?, ?, ?, ?, ?)",
         {3, full(u'Ф', 32), full(u'Ы', 64), "16.0.14332.20615", full(u'Э', 32), QVariant()}},
        {"INSERT INTO \"SoftwareMedia\" VALUES (?, ?, ?, ?, ?, ?, ?)",
         {4, 3, 3, full(u'Ю', 32), full(u'Я', 64), 1000000, QVariant()}},
        {"INSERT INTO \"InstalledSoftware\" (\"ComputerID\", \"ProductID\") VALUES (?, ?)", {5, 3}},
    };
    // QPair is std::pair in Qt 6, which lets the structured binding split each row into its
    // statement and bound values; rows run in the listed order.
    for (const auto& [sql, values] : rows)
        db.execute(sql, values, "Filling the fixture");
}

// Pairs of texts on one page that print over each other.
QStringList overprinted(const ReportPage& page)
{
    // Only texts are compared, since lines and boxes may lie under text without fault.
    QList<PlacedItem> texts;
    for (const PlacedItem& item : page.items) {
        if (item.kind == PlacedItem::Kind::Text)
            texts.append(item);
    }
    QStringList pairs;
    // Every unordered pair is checked once (j starts past i), so a clash is reported once, as
    // "earlier / later" in item order.
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const QRectF overlap = texts.at(i).rect.intersected(texts.at(j).rect);
            // Both sides of the intersection must be at least 0.01: rects that only touch, such as
            // (0,0,10,5) and (10,0,10,5), intersect with width 0 and are not reported, and neither
            // is rounding noise.
            if (overlap.width() >= 0.01 && overlap.height() >= 0.01)
                pairs.append(texts.at(i).text + " / " + texts.at(j).text);
        }
    }
    // Empty when nothing on the page overprints.
    return pairs;
}

// The main fixture: vendor 1 has every field and vendor 2 only a name; machine 1 is full, points
// at vendor 2 and has two parts and two products; machine 2 has only a name and VendorID -1;
// machine 3 has 50 note lines, status "Needs Checking" and one part; part 3 has ComputerID -1;
// product 2 has 30 note lines and two media, the first with four note lines.
void fill(DatabaseConnection& db)
{
    const QList<QPair<QString, QVariantList>> rows = {
        {"INSERT INTO \"Vendors\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {1, "Northwind Supply", "PO Box 12\nHarbourtown", "3 Quay Street", "Ada Pell", "555-0101",
          "555-0102", "sales@northwind.example", "Preferred supplier.\nNet 30 terms."}},
        {"INSERT INTO \"Vendors\" (\"ID\", \"Organisation\") VALUES (?, ?)",
         {2, "Harbour Systems"}},
        {"INSERT INTO \"Computers\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {1, "Reception", "Front desk PC", "SN-100", "Ground floor", "J. Marlow", 2, "Quanta", "Q5",
          QDate(2022, 4, 18), "3 years on site", QDate(2025, 1, 31), "Replaced keyboard in May.",
          "OK"}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\", \"VendorID\") VALUES (?, ?, ?)",
         {2, "Bare", -1}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\", \"VendorID\", \"Notes\", \"Status\") VALUES "
         "(?, ?, ?, ?, ?)",
         {3, "Long notes", 1, numbered("Note line", 50), "Needs Checking"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"Make\", "
         "\"Model\") "
         "VALUES (?, ?, ?, ?, ?)",
         {1, 1, "Hard disk", "Quanta", "HD-2"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"Make\", "
         "\"Model\") "
         "VALUES (?, ?, ?, ?, ?)",
         {2, 1, "Network card", "Linkwell", "LW-9"}},
        {"INSERT INTO \"Components\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {3, -1, "Spare fan", "F-77", 1, "Breeze", "B2", QDate(2023, 2, 1), "1 year",
          "Kept in the store room"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"Make\", "
         "\"Model\") "
         "VALUES (?, ?, ?, ?, ?)",
         {4, 3, "Memory", "Mnemo", "M-8"}},
        {"INSERT INTO \"SoftwareProducts\" VALUES (?, ?, ?, ?, ?, ?)",
         {1, "Penwright", "Office Suite", "5.1", "Linux", "Site licence."}},
        {"INSERT INTO \"SoftwareProducts\" (\"ProductID\", \"Publisher\", \"ProductName\", "
         "\"Platform\", \"Notes\") "
         "VALUES (?, ?, ?, ?, ?)",
         {2, "Ledgerly", "Accounts", "Windows", numbered("Product note", 30)}},
        {"INSERT INTO \"SoftwareMedia\" VALUES (?, ?, ?, ?, ?, ?, ?)",
         {1, 1, 1, "DVD", "SER-1", 10, "Keep with the manuals"}},
        {"INSERT INTO \"SoftwareMedia\" VALUES (?, ?, ?, ?, ?, ?, ?)",
         {2, 2, -1, "Download", QVariant(), 5, numbered("Medium note", 4)}},
        {"INSERT INTO \"SoftwareMedia\" VALUES (?, ?, ?, ?, ?, ?, ?)",
         {3, 2, 2, "CD", "CD-3", 1, QVariant()}},
        {"INSERT INTO \"InstalledSoftware\" (\"ComputerID\", \"ProductID\") VALUES (?, ?)", {1, 1}},
        {"INSERT INTO \"InstalledSoftware\" (\"ComputerID\", \"ProductID\") VALUES (?, ?)", {1, 2}},
        {"INSERT INTO \"InstalledSoftware\" (\"ComputerID\", \"ProductID\") VALUES (?, ?)", {3, 1}},
    };
    for (const auto& [sql, values] : rows)
        db.execute(sql, values, "Filling the fixture");
    // The full-length rows are added after the ones above, still with explicit keys.
    fillFullLength(db);
    // Runs after every row that gives its own key and before the parts below, which give none.
    catchUpKeyCounters(db, InventoryTables());
    // Seventy parts for machine 6, enough to run its list onto a second page. The number is padded
    // to two digits ("Part 01" to "Part 70") so continuedListSaysWhose can rebuild the name of the
    // part before any other.
    for (int i = 1; i <= 70; ++i)
        db.execute("INSERT INTO \"Components\" (\"ComputerID\", \"Description\") VALUES (?, ?)",
                   {6, QStringLiteral("Part %1").arg(i, 2, 10, QLatin1Char('0'))},
                   "Filling the fixture");
}

QString shortDate(int year, int month, int day)
{
    // Expected dates are formatted with the same standard format the sheets use, so these tests
    // keep passing if that format changes.
    return QDate(year, month, day).toString(DateBox::standardFormat());
}

QString run(const QString& program, const QStringList& arguments)
{
    // Runs an external tool and waits up to 30 s. A tool that is missing, times out or exits
    // non-zero yields "<program failed>", which then fails the caller's contains checks with that
    // text shown.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

// A report of the kind that has no master: its body prints once, with two lists over datasets
// of their own, and a description label set at run time.
class TwoListsForm : public ReportForm
{
public:
    // The whole form comes from definition(); the second argument is left empty.
    TwoListsForm() : ReportForm(definition(), QString()) {}

    static ReportDefinition definition()
    {
        // Starts from the shared detail-sheet layout so the title, heading and footer match the
        // four real sheets.
        ReportDefinition report = DetailSheetLayout::sheet(QStringLiteral("Two Lists"));
        // A blank label named labReportDescription at y 13, filled only through setLabel; the
        // title band grows by 6 to hold it.
        report.body.title.elements.append(
            ReportElement::label(QRectF(0, 13, 100, 5), QString()).named("labReportDescription"));
        report.body.title.height += 6;
        // Both datasets start with a statement that returns no rows but names the "Name" column
        // the detail field reads, so nothing lists until setQuery replaces them.
        report.datasets = {DatasetDefinition::query("qryDue", "SELECT 1 AS \"Name\" WHERE 0"),
                           DatasetDefinition::query("qryChecking", "SELECT 1 AS \"Name\" WHERE 0")};
        // Builds a child section bound to one dataset: a 6-high heading and one 5-high row per
        // record showing Name, so one record fills the 11 given to each child.
        auto listOver = [](const QString& dataset, const QString& heading) {
            ReportSection section;
            section.dataset = dataset;
            section.title.height = 6;
            section.title.elements = {ReportElement::label(QRectF(0, 0, 80, 5), heading)};
            section.detail.height = 5;
            section.detail.elements = {ReportElement::dataField(QRectF(5, 0, 100, 5), "Name")};
            return section;
        };
        // The two lists sit at y 0 and 12 in a 30-high body; the first is named "due" so the
        // second can refer to it through shiftedBy.
        report.body.detail.height = 30;
        report.body.detail.elements = {
            ReportElement::child(QRectF(0, 0, 200, 11), listOver("qryDue", "Due")).named("due"),
            ReportElement::child(QRectF(0, 12, 200, 11), listOver("qryChecking", "Checking"))
                .shiftedBy("due"),
        };
        return report;
    }
};

class tst_DetailSheets : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run: it holds the database, built once in initTestCase, and the
    // PDFs written by pdfPerSheet.
    QTemporaryDir m_dir;
    // Set afresh in init before each test function and data row, so calls() holds only the outputs
    // of the current one.
    RecordingReportOutput* m_output = nullptr;

    // Writes the "Network Directory" setting and syncs it at once, so forms made by the entries
    // afterwards read this directory.
    void pointAt(const QString& directory)
    {
        SettingsStore settings;
        settings.writeString("Network Directory", directory);
        settings.sync();
    }

    // The one document the entry sent, and the device it went to.
    ReportDocument printed(const QString& sheet, int id, quint8 mode = 1)
    {
        // qFatal rather than QFAIL because this helper returns a value; exactly one output per
        // entry call is a rule every caller relies on.
        entryOf(sheet)(id, mode);
        if (m_output->calls().size() != 1)
            qFatal("expected one output, got %d", int(m_output->calls().size()));
        return m_output->calls().first().document;
    }

private Q_SLOTS:
    // The connection returned by create is dropped once the fixture is filled; each sheet opens
    // the database itself.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        TestDatabaseServer::prepareDirectory(m_dir.path());
        fill(*InventoryDatabase::create(m_dir.path()));
    }

    void init()
    {
        // Re-pointed before each test because unreadableDatabaseFailsBeforeOutput leaves the
        // setting on a missing directory.
        pointAt(m_dir.path() + "/");
        m_output = recordOutput();
    }

    void cleanupTestCase() { ReportOutput::install(nullptr); }

    void content_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("texts"); // top to bottom, without the footer

        const QStringList partsHeading = {"Parts", "Description", "Make", "Model"};
        const QStringList softwareHeading = {"Installed Software", "Publisher", "Product",
                                             "Version"};
        // Machine 1 points at vendor 2, so vendor 2's name prints, not vendor 1's. Product 2 has
        // no version, so its software row prints only publisher and product.
        QTest::newRow("machine with parts and software")
            << "machine" << 1
            << QStringList({"Machine Details",
                            "Corvantis Lite",
                            "Name",
                            "Reception",
                            "Description",
                            "Front desk PC",
                            "Serial Number",
                            "SN-100",
                            "Location",
                            "Ground floor",
                            "Desk/User",
                            "J. Marlow",
                            "Make",
                            "Quanta",
                            "Model",
                            "Q5",
                            "Purchase Date",
                            shortDate(2022, 4, 18),
                            "Warranty Details",
                            "3 years on site",
                            "Next Service",
                            shortDate(2025, 1, 31),
                            "Status",
                            "OK",
                            "Vendor",
                            "Harbour Systems",
                            "Notes",
                            "Replaced keyboard in May."}) +
                   partsHeading +
                   QStringList(
                       {"Hard disk", "Quanta", "HD-2", "Network card", "Linkwell", "LW-9"}) +
                   softwareHeading +
                   QStringList({"Penwright", "Office Suite", "5.1", "Ledgerly", "Accounts"});
        // Machine 2's labels print with no values beside them, VendorID -1 gives no vendor name,
        // and both list headings still print with no rows under them.
        QTest::newRow("machine without parts, software or vendor")
            << "machine" << 2
            << QStringList({"Machine Details", "Corvantis Lite", "Name", "Bare", "Description",
                            "Serial Number", "Location", "Desk/User", "Make", "Model",
                            "Purchase Date", "Warranty Details", "Next Service", "Status", "Vendor",
                            "Notes"}) +
                   partsHeading + softwareHeading;
        // Part 3 belongs to no machine (ComputerID -1) and names vendor 1.
        QTest::newRow("spare part")
            << "part" << 3
            << QStringList({"Part Details", "Corvantis Lite", "Description", "Spare fan",
                            "Serial Number", "F-77", "Vendor", "Northwind Supply", "Make", "Breeze",
                            "Model", "B2", "Purchase Date", shortDate(2023, 2, 1),
                            "Warranty Details", "1 year", "Notes", "Kept in the store room"});
        // "Media" prints twice: once as the heading of the media list and once as the label of
        // medium 1's first field.
        QTest::newRow("product with a medium") << "product" << 1
                                               << QStringList({"Product Details",
                                                               "Corvantis Lite",
                                                               "Publisher",
                                                               "Penwright",
                                                               "Product",
                                                               "Office Suite",
                                                               "Version",
                                                               "5.1",
                                                               "Platform",
                                                               "Linux",
                                                               "Notes",
                                                               "Site licence.",
                                                               "Media",
                                                               "Media",
                                                               "DVD",
                                                               "SerialNo",
                                                               "SER-1",
                                                               "Licenses",
                                                               "10",
                                                               "Vendor",
                                                               "Northwind Supply",
                                                               "Notes",
                                                               "Keep with the manuals"});
        // Vendor 1 has both addresses in its row, yet they are not among the expected texts; its
        // two-line notes print as two separate texts.
        QTest::newRow("vendor, addresses left out")
            << "vendor" << 1
            << QStringList({"Vendor Details", "Corvantis Lite", "Organisation", "Northwind Supply",
                            "Contact", "Ada Pell", "Phone", "555-0101", "Fax", "555-0102", "E-mail",
                            "sales@northwind.example", "Notes", "Preferred supplier.",
                            "Net 30 terms."});
    }

    void content()
    {
        QFETCH(QString, sheet);
        QFETCH(int, id);
        QFETCH(QStringList, texts);
        // Set by parseDump to the number of pages in the dump.
        int pages = 0;
        QStringList printedTexts =
            textsOn(parseDump(ReportTextDump::dump(printed(sheet, id)), &pages));
        QCOMPARE(pages, 1);
        // The last text is the footer's page count; the one before it is the print date and time,
        // which differs on each run, so it is dropped unchecked.
        QCOMPARE(printedTexts.takeLast(), "Page 1 of 1");
        printedTexts.removeLast(); // the print date and time
        QCOMPARE(printedTexts, texts);
    }

    // Grown notes push what follows them down, and each medium's notes grow: on no page does
    // any text print over another.
    void grownNotesOverprintNothing_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("pages");
        // Machine 3's 50 note lines run onto a second page; product 2's 30 note lines and its
        // medium's four still fit on one.
        QTest::newRow("machine with 50 lines of notes") << "machine" << 3 << 2;
        QTest::newRow("product with long notes, media with notes") << "product" << 2 << 1;
        QTest::newRow("vendor with two lines of notes") << "vendor" << 1 << 1;
    }

    void grownNotesOverprintNothing()
    {
        QFETCH(QString, sheet);
        QFETCH(int, id);
        QFETCH(int, pages);
        const ReportDocument document = printed(sheet, id);
        QCOMPARE(document.pageCount(), pages);
        // overprinted compares items of one page only, so each page is checked on its own.
        for (int index = 0; index < pages; ++index) {
            const QStringList pairs = overprinted(document.page(index));
            QVERIFY2(pairs.isEmpty(), qPrintable(pairs.join(", ")));
        }
        const QList<DumpLine> lines = parseDump(ReportTextDump::dump(document));
        if (sheet == "machine") {
            // The parts heading must come after the last note line: on a later page, or lower on
            // the same page.
            const DumpLine lastNote = find(lines, "Note line 50").first();
            const DumpLine parts = find(lines, "Parts").first();
            QVERIFY(parts.page > lastNote.page ||
                    (parts.page == lastNote.page && parts.top > lastNote.top));
            // All 50 lines print and none is clipped; "Memory" is machine 3's only part, so the
            // parts list survives the page break.
            QCOMPARE(textsOn(lines).filter("Note line").size(), 50);
            QVERIFY(textsOn(lines).contains("Memory"));
        }
        if (sheet == "product") {
            // Medium 2 carries the four note lines and medium 3 is the CD; the CD row below
            // "Medium note 4" shows the grown notes pushed the next medium down.
            QVERIFY(find(lines, "Media").first().top > find(lines, "Product note 30").first().top);
            // The medium's notes all print, and the next medium follows them.
            QVERIFY(find(lines, "CD").first().top > find(lines, "Medium note 4").first().top);
        }
    }

    // Values at the full length of their fields print whole, each letter once, in the real fonts:
    // what is too wide for its column wraps within it; nothing prints over anything else or
    // past the page's right margin.
    void fullLengthValuesPrintWhole_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("letters"); // one letter per field, in the fixture's lengths
        // Machine 5 prints nine letters from its own fields, then vendor 3's name, its part's
        // description, make and model, and the publisher and name of product 3; the part sheet
        // adds the part's serial and warranty; the product sheet adds platform, the medium's media
        // and serial and the medium's vendor.
        QTest::newRow("machine, its part and software") << "machine" << 5 << "ЖЗКМНОРСТБЦШЩФЫ";
        QTest::newRow("part") << "part" << 5 << "ЦПБШЩУ";
        QTest::newRow("product and medium") << "product" << 3 << "ФЫЭЮЯБ";
        QTest::newRow("vendor") << "vendor" << 3 << "БГДИЛ";
    }

    void fullLengthValuesPrintWhole()
    {
        QFETCH(QString, sheet);
        QFETCH(int, id);
        QFETCH(QString, letters);
        // Must match the lengths given to full() in fillFullLength; a count above the length means
        // a value printed twice, below it means a value was cut.
        const QHash<QChar, int> lengths = {
            {u'Б', 50}, {u'Г', 50}, {u'Д', 50}, {u'И', 50}, {u'Л', 50}, {u'Ж', 50},
            {u'З', 50}, {u'К', 50}, {u'М', 50}, {u'Н', 50}, {u'О', 50}, {u'Р', 50},
            {u'С', 50}, {u'Т', 16}, {u'Ц', 50}, {u'П', 50}, {u'Ш', 50}, {u'Щ', 50},
            {u'У', 50}, {u'Ф', 32}, {u'Ы', 64}, {u'Э', 32}, {u'Ю', 32}, {u'Я', 64}};
        const ReportDocument document = printed(sheet, id);
        const FontTextMeasurer measurer;
        QString all;
        for (int index = 0; index < document.pageCount(); ++index) {
            const ReportPage page = document.page(index);
            const QStringList pairs = overprinted(page);
            QVERIFY2(pairs.isEmpty(), qPrintable(pairs.join(", ")));
            for (const PlacedItem& item : page.items) {
                if (item.kind != PlacedItem::Kind::Text)
                    continue;
                all += item.text;
                // Each text, measured in the font it prints in, must fit its own rect's width; the
                // 1e-6 allows for floating-point error, so anything wider was not wrapped.
                QVERIFY2(measurer.width(item.text, item.style->font) <= item.rect.width() + 1e-6,
                         qPrintable(item.text));
                // No text may end to the right of the page width less its right margin, as the
                // test gives them, again with 1e-6 slack.
                QVERIFY2(item.rect.right() <= 215.9 - 6.35 + 1e-6, qPrintable(item.text));
            }
        }
        // Letters are counted over the texts of every page together, so a value wrapped onto
        // several lines, or carried to the next page, still counts each letter once.
        for (const QChar letter : letters)
            QCOMPARE(all.count(letter), lengths.value(letter));
        if (sheet == "machine") // a version as long as its field fits its column
            QVERIFY(
                textsOn(parseDump(ReportTextDump::dump(document))).contains("16.0.14332.20615"));
    }

    // On the page a machine's parts list continues onto, a line says whose list it is, above
    // the list's repeated heading.
    void continuedListSaysWhose()
    {
        // Machine 6 has 70 parts, which must take exactly two pages.
        const ReportDocument document = printed("machine", 6);
        QCOMPARE(document.pageCount(), 2);
        const QStringList page2 = textsOn(parseDump(ReportTextDump::dump(document)), 2);
        // Page 2 opens with the machine's name plus ", continued", then the list's heading and
        // column labels again, before any part.
        QCOMPARE(page2.mid(0, 5),
                 QStringList({"Many parts, continued", "Parts", "Description", "Make", "Model"}));
        // The first part on page 2, such as "Part 37", means page 1 must end with "Part 36"; the
        // two-digit padding rebuilds that name, and together with "Part 70" on page 2 this shows
        // no part was lost at the break.
        const QString next = page2.value(5);
        QVERIFY2(next.startsWith("Part "), qPrintable(next));
        QVERIFY(textsOn(parseDump(ReportTextDump::dump(document)), 1)
                    .contains(QStringLiteral("Part %1").arg(next.mid(5).toInt() - 1, 2, 10,
                                                            QLatin1Char('0'))));
        QVERIFY(page2.contains("Part 70"));
        // count() matches whole texts only, so "Many parts, continued" is not counted; page 1
        // shows the name exactly once.
        QCOMPARE(textsOn(parseDump(ReportTextDump::dump(document)), 1).count("Many parts"), 1);
    }

    // A form with no master prints its body once; it sets the statements of two datasets of
    // its own and a label at run time.
    void formWithoutMasterSetsQueriesAndLabel()
    {
        TwoListsForm form;
        // Values are bound to the statements: qryDue picks machine 1 and qryChecking every machine
        // with status "Needs Checking", which in this fixture is only machine 3.
        form.setQuery("qryDue", "SELECT \"Name\" FROM \"Computers\" WHERE \"ID\" = ?", {1});
        form.setQuery("qryChecking",
                      "SELECT \"Name\" FROM \"Computers\" WHERE \"Status\" = ? ORDER BY \"ID\"",
                      {"Needs Checking"});
        form.setLabel("labReportDescription", "Detailing all service records");
        // Each misuse must throw AppError: a label the definition lacks, a master statement on a
        // form with no master, and a dataset it does not define.
        for (const auto& fault : QList<std::function<void()>>{
                 [&] { form.setLabel("labNowhere", "x"); }, [&] { form.setMasterQuery("x"); },
                 [&] { form.setQuery("qryNowhere", "x"); }}) {
            QVERIFY_THROWS_EXCEPTION(AppError, fault());
        }
        form.print();
        QCOMPARE(m_output->calls().size(), 1);
        QStringList texts =
            textsOn(parseDump(ReportTextDump::dump(m_output->calls().first().document)));
        // Drops the last two texts, the print date and the page count, as content() does.
        texts = texts.mid(0, texts.size() - 2); // the footer
        QCOMPARE(texts, QStringList({"Two Lists", "Corvantis Lite", "Detailing all service records",
                                     "Due", "Reception", "Checking", "Long notes"}));
    }

    void missingRowPrintsBlankPage_data()
    {
        QTest::addColumn<QString>("sheet");
        for (const Sheet& sheet : Sheets)
            QTest::newRow(sheet.name) << QString::fromLatin1(sheet.name);
    }

    void missingRowPrintsBlankPage()
    {
        QFETCH(QString, sheet);
        // Key 0 matches no row in any of the four tables.
        const ReportDocument document = printed(sheet, 0);
        QCOMPARE(document.pageCount(), 1);
        // The blank page has no items at all, not even the heading or footer.
        QVERIFY(document.page(0).items.isEmpty());
    }

    void modeChoosesDevice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("device");
        // Mode 0 goes to the printer; every other value, up to quint8's 255, goes to the screen.
        QTest::newRow("0 printer") << 0 << "Printer";
        QTest::newRow("1 screen") << 1 << "Screen";
        QTest::newRow("2 previews") << 2 << "Screen";
        QTest::newRow("255 previews") << 255 << "Screen";
    }

    void modeChoosesDevice()
    {
        QFETCH(int, mode);
        QFETCH(QString, device);
        for (const Sheet& sheet : Sheets) {
            // Outputs pile up over the loop, so last() is the call this sheet just made.
            sheet.entry(1, quint8(mode));
            QCOMPARE(m_output->calls().last().device, device);
            QCOMPARE(m_output->calls().last().document.title, sheet.title);
        }
    }

    // A form takes the database directory when created and opens nothing until it prints; a
    // directory without database then fails before any output.
    void unreadableDatabaseFailsBeforeOutput()
    {
        // A directory under the test folder that was never made.
        const QString missing = m_dir.filePath("nowhere") + "/";
        pointAt(missing);
        TfrmComputerDetailsReport form;
        // The form holds the directory from the settings as soon as it is made, before it prints.
        QCOMPARE(form.databaseDirectory(), GetNetworkDirectory());
        for (const Sheet& sheet : Sheets) {
            try {
                // Each entry must throw an AppError naming the missing directory; an entry that
                // returns fails the test.
                sheet.entry(1, 1);
                QFAIL("no error raised");
            } catch (const AppError& error) {
                QVERIFY2(error.message().contains("nowhere"), qPrintable(error.message()));
            }
        }
        // No entry reached the output before failing.
        QVERIFY(m_output->calls().isEmpty());
    }

    void pdfPerSheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("title");
        for (const Sheet& sheet : Sheets)
            QTest::newRow(sheet.name)
                << QString::fromLatin1(sheet.name) << QString::fromLatin1(sheet.title);
    }

    void pdfPerSheet()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, title);
        // One PDF per sheet in the test folder, from the sheet's document for record 1.
        const QString file = m_dir.filePath(sheet + ".pdf");
        ReportPdf::write(printed(sheet, 1), file);
        // pdfinfo reports the page size; the check needs 612 x 792 points, which it names letter.
        const QString info = run("pdfinfo", {file});
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts \\(letter\\)")),
                 qPrintable(info));
        // pdftotext with -layout writes the text to standard output ("-"), where the title,
        // heading and page count must all appear.
        const QString text = run("pdftotext", {"-layout", file, "-"});
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY(text.contains("Corvantis Lite"));
        QVERIFY(text.contains("Page 1 of 1"));
    }
};

CORVANTIS_TEST_MAIN(tst_DetailSheets)
#include "tst_DetailSheets.moc"
