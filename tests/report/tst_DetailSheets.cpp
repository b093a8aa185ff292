// The four detail sheets on a small inventory database built through the real schema: what
// each prints and in which order, the lookups, the blank page for a missing row, the device
// chosen by the mode, and the PDF they make.
#include "InventoryDatabase.h"
#include "ReportTestSupport.h"
#include "TestMain.h"
#include "VXCommon.h"
#include "VX_Rep_ComputerDetailsReport.h"
#include "VX_Rep_PartDetailsReport.h"
#include "VX_Rep_ProductDetailsReport.h"
#include "VX_Rep_VendorDetailsReport.h"
#include "core/AppError.h"
#include "report/ReportPdf.h"
#include "report/ReportTextDump.h"
#include "settings/SettingsStore.h"

#include <QProcess>
#include <QTemporaryDir>

namespace {
using Entry = void (*)(int, quint8);

struct Sheet
{
    const char* name;
    Entry entry;
    const char* title;
};

const QList<Sheet> Sheets = {
    {"machine", &PrintComputerDetails, "Machine Details"},
    {"part", &PrintPartDetails, "Part Details"},
    {"product", &PrintProductDetails, "Product Details"},
    {"vendor", &PrintVendorDetails, "Vendor Details"},
};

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

void fill(DatabaseConnection& db)
{
    const QList<QPair<QString, QVariantList>> rows = {
        {"INSERT INTO Vendors VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {1, "Northwind Supply", "PO Box 12\nHarbourtown", "3 Quay Street", "Ada Pell", "555-0101",
          "555-0102", "sales@northwind.example", "Preferred supplier.\nNet 30 terms."}},
        {"INSERT INTO Vendors (ID, Organisation) VALUES (?, ?)", {2, "Harbour Systems"}},
        {"INSERT INTO Computers VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {1, "Reception", "Front desk PC", "SN-100", "Ground floor", "J. Marlow", 2, "Quanta", "Q5",
          QDate(2022, 4, 18), "3 years on site", QDate(2025, 1, 31), "Replaced keyboard in May.",
          "OK"}},
        {"INSERT INTO Computers (ID, Name, VendorID) VALUES (?, ?, ?)", {2, "Bare", -1}},
        {"INSERT INTO Computers (ID, Name, VendorID, Notes, Status) VALUES (?, ?, ?, ?, ?)",
         {3, "Long notes", 1, numbered("Note line", 50), "Needs Checking"}},
        {"INSERT INTO Components (ID, ComputerID, Description, Make, Model) "
         "VALUES (?, ?, ?, ?, ?)",
         {1, 1, "Hard disk", "Quanta", "HD-2"}},
        {"INSERT INTO Components (ID, ComputerID, Description, Make, Model) "
         "VALUES (?, ?, ?, ?, ?)",
         {2, 1, "Network card", "Linkwell", "LW-9"}},
        {"INSERT INTO Components VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {3, -1, "Spare fan", "F-77", 1, "Breeze", "B2", QDate(2023, 2, 1), "1 year",
          "Kept in the store room"}},
        {"INSERT INTO Components (ID, ComputerID, Description, Make, Model) "
         "VALUES (?, ?, ?, ?, ?)",
         {4, 3, "Memory", "Mnemo", "M-8"}},
        {"INSERT INTO SoftwareProducts VALUES (?, ?, ?, ?, ?, ?)",
         {1, "Penwright", "Office Suite", "5.1", "Linux", "Site licence."}},
        {"INSERT INTO SoftwareProducts (ProductID, Publisher, ProductName, Platform, Notes) "
         "VALUES (?, ?, ?, ?, ?)",
         {2, "Ledgerly", "Accounts", "Windows", numbered("Product note", 30)}},
        {"INSERT INTO SoftwareMedia VALUES (?, ?, ?, ?, ?, ?, ?)",
         {1, 1, 1, "DVD", "SER-1", 10, "Keep with the manuals"}},
        {"INSERT INTO SoftwareMedia VALUES (?, ?, ?, ?, ?, ?, ?)",
         {2, 2, -1, "Download", QVariant(), 5, numbered("Medium note", 4)}},
        {"INSERT INTO SoftwareMedia VALUES (?, ?, ?, ?, ?, ?, ?)",
         {3, 2, 2, "CD", "CD-3", 1, QVariant()}},
        {"INSERT INTO InstalledSoftware (ComputerID, ProductID) VALUES (?, ?)", {1, 1}},
        {"INSERT INTO InstalledSoftware (ComputerID, ProductID) VALUES (?, ?)", {1, 2}},
        {"INSERT INTO InstalledSoftware (ComputerID, ProductID) VALUES (?, ?)", {3, 1}},
    };
    for (const auto& [sql, values] : rows)
        db.execute(sql, values, "Filling the fixture");
}

QString shortDate(int year, int month, int day)
{
    return QLocale().toString(QDate(year, month, day), QLocale::ShortFormat);
}

QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

class tst_DetailSheets : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    RecordingReportOutput* m_output = nullptr;

    void pointAt(const QString& directory)
    {
        SettingsStore settings;
        settings.writeString("Network Directory", directory);
        settings.sync();
    }

    // The one document the entry sent, and the device it went to.
    ReportDocument printed(const QString& sheet, int id, quint8 mode = 1)
    {
        entryOf(sheet)(id, mode);
        if (m_output->calls().size() != 1)
            qFatal("expected one output, got %d", int(m_output->calls().size()));
        return m_output->calls().first().document;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        fill(*InventoryDatabase::create(m_dir.path()));
    }

    void init()
    {
        pointAt(m_dir.path() + "/");
        auto output = std::make_unique<RecordingReportOutput>();
        m_output = output.get();
        ReportOutput::install(std::move(output));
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
        QTest::newRow("machine without parts, software or vendor")
            << "machine" << 2
            << QStringList({"Machine Details", "Corvantis Lite", "Name", "Bare", "Description",
                            "Serial Number", "Location", "Desk/User", "Make", "Model",
                            "Purchase Date", "Warranty Details", "Next Service", "Status", "Vendor",
                            "Notes"}) +
                   partsHeading + softwareHeading;
        QTest::newRow("spare part")
            << "part" << 3
            << QStringList({"Part Details", "Corvantis Lite", "Description", "Spare fan",
                            "Serial Number", "F-77", "Vendor", "Northwind Supply", "Make", "Breeze",
                            "Model", "B2", "Purchase Date", shortDate(2023, 2, 1),
                            "Warranty Details", "1 year", "Notes", "Kept in the store room"});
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
        int pages = 0;
        QStringList printedTexts =
            textsOn(parseDump(ReportTextDump::dump(printed(sheet, id)), &pages));
        QCOMPARE(pages, 1);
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
        for (int index = 0; index < pages; ++index) {
            const ReportPage page = document.page(index);
            QList<PlacedItem> texts;
            for (const PlacedItem& item : page.items) {
                if (item.kind == PlacedItem::Kind::Text)
                    texts.append(item);
            }
            for (qsizetype i = 0; i < texts.size(); ++i) {
                for (qsizetype j = i + 1; j < texts.size(); ++j) {
                    const QRectF overlap = texts.at(i).rect.intersected(texts.at(j).rect);
                    QVERIFY2(overlap.width() < 0.01 || overlap.height() < 0.01,
                             qPrintable(texts.at(i).text + " / " + texts.at(j).text));
                }
            }
        }
        const QList<DumpLine> lines = parseDump(ReportTextDump::dump(document));
        if (sheet == "machine") {
            const DumpLine lastNote = find(lines, "Note line 50").first();
            const DumpLine parts = find(lines, "Parts").first();
            QVERIFY(parts.page > lastNote.page ||
                    (parts.page == lastNote.page && parts.top > lastNote.top));
            QCOMPARE(textsOn(lines).filter("Note line").size(), 50);
            QVERIFY(textsOn(lines).contains("Memory"));
        }
        if (sheet == "product") {
            QVERIFY(find(lines, "Media").first().top > find(lines, "Product note 30").first().top);
            // The medium's notes all print, and the next medium follows them.
            QVERIFY(find(lines, "CD").first().top > find(lines, "Medium note 4").first().top);
        }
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
        const ReportDocument document = printed(sheet, 0);
        QCOMPARE(document.pageCount(), 1);
        QVERIFY(document.page(0).items.isEmpty());
    }

    void modeChoosesDevice_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("device");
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
            sheet.entry(1, quint8(mode));
            QCOMPARE(m_output->calls().last().device, device);
            QCOMPARE(m_output->calls().last().document.title, sheet.title);
        }
    }

    // A form takes the database directory when created and opens nothing until it prints; a
    // directory without database then fails before any output.
    void unreadableDatabaseFailsBeforeOutput()
    {
        const QString missing = m_dir.filePath("nowhere") + "/";
        pointAt(missing);
        TfrmComputerDetailsReport form;
        QCOMPARE(form.databaseDirectory(), GetNetworkDirectory());
        for (const Sheet& sheet : Sheets) {
            try {
                sheet.entry(1, 1);
                QFAIL("no error raised");
            } catch (const AppError& error) {
                QVERIFY2(error.message().contains("nowhere"), qPrintable(error.message()));
            }
        }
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
        const QString file = m_dir.filePath(sheet + ".pdf");
        ReportPdf::write(printed(sheet, 1), file);
        const QString info = run("pdfinfo", {file});
        QVERIFY2(info.contains(QRegularExpression("Page size:\\s+612 x 792 pts \\(letter\\)")),
                 qPrintable(info));
        const QString text = run("pdftotext", {"-layout", file, "-"});
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY(text.contains("Corvantis Lite"));
        QVERIFY(text.contains("Page 1 of 1"));
    }
};

CORVANTIS_TEST_MAIN(tst_DetailSheets)
#include "tst_DetailSheets.moc"
