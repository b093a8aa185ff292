// The Excel export on a small inventory built through the real schema, read back from the
// written file: the seven sheets and their cells, custom values under their own headers, text
// that must never become a formula, the progress lines, the failures that leave nothing behind,
// a table missing or damaged that stops the export before it begins, a read that fails midway,
// one snapshot for all sheets, and the file as LibreOffice Calc opens it.
#include "Export.h"
#include "InventoryDatabase.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "VX_dlg_Export2Excel.h"
#include "WorkbookReader.h"
#include "core/AppError.h"
#include "db/WriteTransaction.h"
#include "settings/SettingsStore.h"
#include "sheet/SheetWriter.h"
#include "sheet/XlsxSheetWriter.h"
#include "ui/DateBox.h"
#include "ui/ShellService.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

namespace {

const QString FailureText = QStringLiteral(
    "Unknown Error Exporting to Excel. Please check Excel is installed and running correctly.");

const QString MultiLineNotes =
    QStringLiteral("First line\nSecond line\n\nFourth line, after a gap");
// Over the cell limit, with the limit falling inside a surrogate pair: the whole pair goes.
const QString LongNotes = QString(SheetWriter::MaxTextLength - 1, QLatin1Char('x')) +
                          QString::fromUtf8("\U0001F600") + QString(10, QLatin1Char('y'));
// What the user is told after an export of the fixture, whose one long text is cut.
const QString CutNotice =
    QStringLiteral("These cells held more than 32,767 characters, the most a spreadsheet cell "
                   "takes, and were cut there:\nComputers, row 4, column Notes");
const QString Unicode = QString::fromUtf8("Zo\u00eb M\u00fcller \u2014 \u6771\u4eac \U0001F600");

// Notes whether the widget it watches was painted.
class PaintSeen : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Records what the export asks the desktop to open, and opens nothing.
class RecordingShell : public ShellService
{
public:
    explicit RecordingShell(QStringList& opened, bool canOpen)
        : m_opened(opened), m_canOpen(canOpen)
    {}
    bool open(const QString& target) override
    {
        m_opened.append(target);
        return m_canOpen;
    }

private:
    QStringList& m_opened;
    bool m_canOpen;
};

// Wraps the real writer: fails where a test asks, or runs a hook when a sheet is added.
class ScriptedWriter : public SheetWriter
{
public:
    struct Script
    {
        bool failAtOpen = false;
        int failAtSheet = 0; // 1-based; 0 for never
        bool failAtClose = false;
        std::function<void(int sheet, const QString& filePath)> onSheet;
    };

    ScriptedWriter(const QString& filePath, Script script)
        : m_real(std::make_unique<XlsxSheetWriter>(filePath)), m_filePath(filePath),
          m_script(std::move(script))
    {}

    void addSheet(const QString& name) override
    {
        ++m_sheets;
        if (m_script.onSheet)
            m_script.onSheet(m_sheets, m_filePath);
        if (m_sheets == m_script.failAtSheet)
            throw AppError(QStringLiteral("injected failure at sheet %1").arg(m_sheets));
        m_real->addSheet(name);
    }
    bool writeText(int row, int column, const QString& text) override
    {
        return m_real->writeText(row, column, text);
    }
    void close() override
    {
        if (m_script.failAtClose)
            throw AppError(QStringLiteral("injected failure at close"));
        m_real->close();
    }

    static Factory factory(Script script)
    {
        return [script](const QString& filePath) -> std::unique_ptr<SheetWriter> {
            if (script.failAtOpen)
                throw AppError(QStringLiteral("injected failure at open"));
            return std::make_unique<ScriptedWriter>(filePath, script);
        };
    }

private:
    std::unique_ptr<SheetWriter> m_real;
    QString m_filePath;
    Script m_script;
    int m_sheets = 0;
};

void fill(DatabaseConnection& db)
{
    const QList<QPair<QString, QVariantList>> rows = {
        {"INSERT INTO \"Vendors\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {1, "Northwind Supply", "PO Box 12\nHarbourtown", "3 Quay Street", "Ada Pell", "555-0101",
          "555-0102", "sales@northwind.example", Unicode}},
        {"INSERT INTO \"Computers\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {1, "Reception", "Front desk PC", "SN-100", "Ground floor", "J. Marlow", 1, "Quanta", "Q5",
          QDate(2022, 4, 18), "3 years", QDate(2025, 1, 31), MultiLineNotes, "OK"}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\", \"Description\", \"Serial Number\", "
         "\"Location\", \"VendorID\") "
         "VALUES (?, ?, ?, ?, ?, ?)",
         {2, "=1+1", "@SUM(A1:A2)", "+44 20 7946 0000", "-3", -1}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\", \"Notes\", \"Status\") VALUES (?, ?, ?, ?)",
         {3, "Long notes", LongNotes, "Needs Checking"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"VendorID\") "
         "VALUES (?, ?, ?, ?)",
         {1, 1, "Hard disk", 1}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"Purchase Date\") "
         "VALUES (?, ?, ?, ?)",
         {2, -1, "Spare fan", QDate(2023, 2, 1)}},
        {"INSERT INTO \"SoftwareProducts\" VALUES (?, ?, ?, ?, ?, ?)",
         {1, "Penwright", "Office Suite", "5.1", "Linux", QVariant()}},
        {"INSERT INTO \"SoftwareMedia\" VALUES (?, ?, ?, ?, ?, ?, ?)",
         {1, 1, 1, "DVD", "SER-1", 10, QVariant()}},
        {"INSERT INTO \"Service\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {1, 1, -1, -1, QDate(2024, 3, 5), QDate(2024, 3, 9), 1, "Kim", "Replaced the fan", true}},
        {"INSERT INTO \"Service\" (\"ID\", \"ComputerID\", \"ItemID\", \"SoftwareID\", \"Service "
         "Date\", \"VendorID\", "
         "\"Done\") "
         "VALUES (?, ?, ?, ?, ?, ?, ?)",
         {2, -1, 2, -1, QDate(2024, 6, 1), 1, false}},
        // Custom fields: two for machines, one for parts, one for installations (whose table is
        // empty), one for service jobs; none for vendors, products or media.
        {"INSERT INTO \"CustomFields\" VALUES (?, ?, ?)", {1, "Asset Tag", "Computers"}},
        {"INSERT INTO \"CustomFields\" VALUES (?, ?, ?)", {2, "Bin", "Parts"}},
        {"INSERT INTO \"CustomFields\" VALUES (?, ?, ?)", {3, "Cost Centre", "Computers"}},
        {"INSERT INTO \"CustomFields\" VALUES (?, ?, ?)", {4, "Licence Key", "Installations"}},
        {"INSERT INTO \"CustomFields\" VALUES (?, ?, ?)", {5, "Ticket", "Servicing"}},
        // Machine 1 got its Cost Centre before its Asset Tag; machine 2 has only a Cost Centre;
        // machine 3 has none. Each value must still stand under its own header.
        {"INSERT INTO \"CustomValues\" VALUES (?, ?, ?, ?, ?)", {1, 3, 1, "CC-7", "Computers"}},
        {"INSERT INTO \"CustomValues\" VALUES (?, ?, ?, ?, ?)", {2, 1, 1, "AT-0001", "Computers"}},
        {"INSERT INTO \"CustomValues\" VALUES (?, ?, ?, ?, ?)",
         {3, 3, 2, "=HYPERLINK(\"x\")", "Computers"}},
        {"INSERT INTO \"CustomValues\" VALUES (?, ?, ?, ?, ?)", {4, 2, 2, "Shelf B", "Parts"}},
        {"INSERT INTO \"CustomValues\" VALUES (?, ?, ?, ?, ?)", {5, 5, 1, "T-42", "Servicing"}},
        // Record 1 of another kind: must not show on the machines sheet.
        {"INSERT INTO \"CustomValues\" VALUES (?, ?, ?, ?, ?)",
         {6, 2, 1, "Bin of part 1", "Parts"}},
    };
    for (const auto& [sql, values] : rows)
        db.execute(sql, values, "Filling the fixture");
}

QString shortDate(int year, int month, int day)
{
    return QDate(year, month, day).toString(DateBox::standardFormat());
}

// The cells of a row as the reader gives them: trailing empty cells are never written.
QStringList trimmed(QStringList cells)
{
    while (!cells.isEmpty() && cells.last().isEmpty())
        cells.removeLast();
    return cells;
}

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class tst_ExcelExport : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;     // the database directory
    QTemporaryDir m_tempDir; // what the export takes as the temporary directory
    QStringList m_opened;    // what the export handed to the desktop
    bool m_canOpen = true;
    QString m_file;       // the workbook of the first export
    QStringList m_status; // the progress window's lines of that export
    ReadWorkbook m_book;

    // The exported file of the last run (the one target handed to the shell).
    QString openedFile() const
    {
        return m_opened.isEmpty() ? QString() : QUrl(m_opened.last()).toLocalFile();
    }

    // The export folders left in the temporary directory.
    QStringList leftFolders() const
    {
        return QDir(m_tempDir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    // Points the programs at a new inventory in `dir` holding the fixture, after `damage` has
    // run on a connection to it; back at the suite's own inventory when the result goes.
    std::shared_ptr<void> pointAtDamaged(const QTemporaryDir& dir,
                                         const std::function<void(DatabaseConnection&)>& damage)
    {
        TestDatabaseServer::prepareDirectory(dir.path());
        {
            const auto db = InventoryDatabase::create(dir.path());
            fill(*db);
            damage(*db);
        }
        setDirectory(dir.path());
        return std::shared_ptr<void>(nullptr, [this](void*) { setDirectory(m_dir.path()); });
    }

    static void setDirectory(const QString& path)
    {
        SettingsStore settings;
        settings.writeString("Network Directory", path + "/");
        settings.sync();
    }

    // Runs the Export command expecting it to stop with `expected` (compared whole, or by its
    // start when `prefix`), the workbook never begun: nothing opened, nothing left on disk, and
    // no failure message of the writer's.
    void expectStoppedBeforeWriting(const QString& expected, bool prefix)
    {
        bool begun = false;
        SheetWriter::install([&begun](const QString& filePath) -> std::unique_ptr<SheetWriter> {
            begun = true;
            return std::make_unique<XlsxSheetWriter>(filePath);
        });
        const QStringList foldersBefore = leftFolders();
        m_opened.clear();

        const QString error = errorOf([] { RunExcelExport(nullptr); });

        if (prefix)
            QVERIFY2(error.startsWith(expected), qPrintable(error));
        else
            QCOMPARE(error, expected);
        QVERIFY(!begun);
        QCOMPARE(m_opened, QStringList());
        QCOMPARE(leftFolders(), foldersBefore);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
    }

    void exportAndRead()
    {
        TfrmExport form;
        QVERIFY(form.ExportAll());
        m_status = form.findChild<QPlainTextEdit*>("memStatus")->toPlainText().split('\n');
        QCOMPARE(m_opened.size(), 1);
        m_file = openedFile();
        m_book = readWorkbook(m_file);
        QVERIFY2(m_book.error.isEmpty(), qPrintable(m_book.error));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(m_tempDir.isValid());
        TestDatabaseServer::prepareDirectory(m_dir.path());
        fill(*InventoryDatabase::create(m_dir.path()));
        qputenv("TMPDIR", QFile::encodeName(m_tempDir.path()));
        SettingsStore settings;
        settings.writeString("Network Directory", m_dir.path() + "/");
        settings.sync();
        ShellService::install(std::make_unique<RecordingShell>(m_opened, true));
        exportAndRead();
    }

    void init()
    {
        TestEnvironment::messages().clear();
        SheetWriter::install({});
    }

    void cleanupTestCase()
    {
        SheetWriter::install({});
        ShellService::install(nullptr);
    }

    void sheets_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QList<QStringList>>("rows"); // from the header row on, trailing blanks cut

        QTest::newRow("machines: dates, NULL dates, memo, custom values by field")
            << "Computers"
            << QList<QStringList>{
                   {"ID", "Name", "Description", "Serial Number", "Location", "Desk/User",
                    "VendorID", "Make", "Model", "Purchase Date", "Warranty Details",
                    "Next Service", "Notes", "Status", "Asset Tag", "Cost Centre"},
                   {"1", "Reception", "Front desk PC", "SN-100", "Ground floor", "J. Marlow", "1",
                    "Quanta", "Q5", shortDate(2022, 4, 18), "3 years", shortDate(2025, 1, 31),
                    MultiLineNotes, "OK", "AT-0001", "CC-7"},
                   {"2", "=1+1", "@SUM(A1:A2)", "+44 20 7946 0000", "-3", "", "-1", "", "", "", "",
                    "", "", "", "", "=HYPERLINK(\"x\")"},
                   {"3", "Long notes", "", "", "", "", "", "", "", "", "", "",
                    QString(SheetWriter::MaxTextLength - 1, 'x'), "Needs Checking"}};
        QTest::newRow("installations: empty table, header row only")
            << "Installed Software"
            << QList<QStringList>{{"ID", "ComputerID", "ProductID", "Notes", "Licence Key"}};
        QTest::newRow("parts: fitted and spare")
            << "Hardware Components"
            << QList<QStringList>{
                   {"ID", "ComputerID", "Description", "Serial Number", "VendorID", "Make", "Model",
                    "Purchase Date", "Warranty Details", "Notes", "Bin"},
                   {"1", "1", "Hard disk", "", "1", "", "", "", "", "", "Bin of part 1"},
                   {"2", "-1", "Spare fan", "", "", "", "", shortDate(2023, 2, 1), "", "",
                    "Shelf B"}};
        QTest::newRow("vendors: multi-line address, non-Latin text, no custom fields")
            << "Vendors"
            << QList<QStringList>{{"ID", "Organisation", "Postal Address", "Physical Address",
                                   "Contact", "Phone", "Fax", "E-mail", "Notes"},
                                  {"1", "Northwind Supply", "PO Box 12\nHarbourtown",
                                   "3 Quay Street", "Ada Pell", "555-0101", "555-0102",
                                   "sales@northwind.example", Unicode}};
        QTest::newRow("products") << "Software Products"
                                  << QList<QStringList>{
                                         {"ProductID", "Publisher", "ProductName", "Version",
                                          "Platform", "Notes"},
                                         {"1", "Penwright", "Office Suite", "5.1", "Linux"}};
        QTest::newRow("media") << "Software Media"
                               << QList<QStringList>{{"MediaID", "ProductID", "VendorID", "Media",
                                                      "SerialNo", "Licenses", "Notes"},
                                                     {"1", "1", "1", "DVD", "SER-1", "10"}};
        QTest::newRow("service: Done as True/False, no repair date")
            << "Service Logs"
            << QList<QStringList>{
                   {"ID", "ComputerID", "ItemID", "SoftwareID", "Service Date", "Repair Date",
                    "VendorID", "Technician", "Details", "Done", "Ticket"},
                   {"1", "1", "-1", "-1", shortDate(2024, 3, 5), shortDate(2024, 3, 9), "1", "Kim",
                    "Replaced the fan", "True", "T-42"},
                   {"2", "-1", "2", "-1", shortDate(2024, 6, 1), "", "1", "", "", "False"}};
    }

    void sheets()
    {
        QFETCH(QString, sheet);
        QFETCH(QList<QStringList>, rows);
        const ReadSheet* read = m_book.sheet(sheet);
        QVERIFY(read);
        QCOMPARE(read->rows.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(trimmed(read->rows.at(i)), trimmed(rows.at(i)));
        // Text that looks like a formula or a number stays text.
        QCOMPARE(read->nonTextCells, QStringList());
    }

    void workbookHoldsExactlyTheSevenSheets()
    {
        QCOMPARE(m_book.sheetNames(),
                 QStringList({"Computers", "Installed Software", "Hardware Components", "Vendors",
                              "Software Products", "Software Media", "Service Logs"}));
    }

    void fileIsPrivateAndNamed()
    {
        const QFileInfo file(m_file);
        QVERIFY(file.fileName().startsWith("Corvantis Inventory "));
        QVERIFY(file.fileName().endsWith(".xlsx"));
        QCOMPARE(file.absolutePath().section('/', 0, -2), QDir(m_tempDir.path()).absolutePath());
        QCOMPARE(QFileInfo(file.absolutePath()).permissions() & 0x0077, QFile::Permissions());
        QCOMPARE(file.permissions() & 0x0077, QFile::Permissions());
        // The library's temporary files are gone: only the workbook remains.
        QCOMPARE(QDir(file.absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList(file.fileName()));
    }

    void progressLines()
    {
        QCOMPARE(m_status,
                 QStringList(
                     {"Creating Excel Workbook", "Adding Computers to worksheet",
                      "A text in Computers, row 4, column Notes was longer than 32,767 "
                      "characters and was cut there",
                      "Adding Installed Software to worksheet",
                      "Adding Hardware Components to worksheet", "Adding Vendors to worksheet",
                      "Adding Software Products to worksheet", "Adding Software Media to worksheet",
                      "Adding Service Logs to worksheet"}));
    }

    // The progress window, which named the cut cell, has closed when the export ends: the
    // user is told afterwards which cells were cut, beyond a screenful by their number.
    void cutCellsAreNamedAfterTheExport()
    {
        QStringList shownWhileOpen;
        TestEnvironment::messages().setOnShow([&](const ScriptedMessageService::Shown&) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                if (window->objectName() == QLatin1String("frmExport") && window->isVisible())
                    shownWhileOpen << window->objectName();
            }
        });
        RunExcelExport(nullptr);
        TestEnvironment::messages().setOnShow({});
        QCOMPARE(TestEnvironment::messages().texts(), QStringList{CutNotice});
        QCOMPARE(shownWhileOpen, QStringList());
    }

    void failuresShowTheMessageAndLeaveNothing_data()
    {
        QTest::addColumn<bool>("noTempFolder");
        QTest::addColumn<bool>("atOpen");
        QTest::addColumn<int>("atSheet");
        QTest::addColumn<bool>("atClose");
        QTest::addColumn<bool>("folderGone"); // removed behind the export's back: a real failure
        QTest::newRow("the private folder cannot be made") << true << false << 0 << false << false;
        QTest::newRow("creating the workbook") << false << true << 0 << false << false;
        QTest::newRow("adding the third sheet") << false << false << 3 << false << false;
        QTest::newRow("finishing the file") << false << false << 0 << true << false;
        QTest::newRow("the folder vanished before the file was finished")
            << false << false << 0 << false << true;
    }

    void failuresShowTheMessageAndLeaveNothing()
    {
        QFETCH(bool, noTempFolder);
        QFETCH(bool, atOpen);
        QFETCH(int, atSheet);
        QFETCH(bool, atClose);
        QFETCH(bool, folderGone);
        ScriptedWriter::Script script;
        script.failAtOpen = atOpen;
        script.failAtSheet = atSheet;
        script.failAtClose = atClose;
        if (folderGone) {
            script.onSheet = [](int sheet, const QString& filePath) {
                if (sheet == 7)
                    QDir(QFileInfo(filePath).absolutePath()).removeRecursively();
            };
        }
        SheetWriter::install(ScriptedWriter::factory(script));
        const QStringList foldersBefore = leftFolders();
        m_opened.clear();
        // A temporary directory beneath a plain file cannot hold a folder, whoever runs this.
        const QString notAFolder = m_tempDir.filePath("plain-file");
        if (noTempFolder) {
            QFile file(notAFolder);
            QVERIFY(file.open(QIODevice::WriteOnly));
            qputenv("TMPDIR", QFile::encodeName(notAFolder + "/below"));
        }

        RunExcelExport(nullptr);

        qputenv("TMPDIR", QFile::encodeName(m_tempDir.path()));
        QFile::remove(notAFolder);
        QCOMPARE(TestEnvironment::messages().texts(), QStringList(FailureText));
        QCOMPARE(m_opened, QStringList());
        QCOMPARE(leftFolders(), foldersBefore);
    }

    // A database that cannot be opened stops the export before it starts; its error reaches
    // the caller's error guard.
    void missingDatabaseRaisesItsError()
    {
        const QStringList foldersBefore = leftFolders();
        m_opened.clear();
        const QString missing = m_tempDir.filePath("no-such-directory");
        SettingsStore settings;
        settings.writeString("Network Directory", missing + "/");
        settings.sync();

        const QString error = errorOf([] { RunExcelExport(nullptr); });

        settings.writeString("Network Directory", m_dir.path() + "/");
        settings.sync();
        QVERIFY2(error.contains(missing), qPrintable(error));
        QCOMPARE(TestEnvironment::messages().texts(), QStringList());
        QCOMPARE(m_opened, QStringList());
        QCOMPARE(leftFolders(), foldersBefore);
    }

    void secondExportMakesANewFileAndLeavesTheFirst()
    {
        const QByteArray before = fileHash(m_file);
        QVERIFY(!before.isEmpty());
        m_opened.clear();

        RunExcelExport(nullptr);

        QCOMPARE(TestEnvironment::messages().texts(), QStringList{CutNotice});
        QCOMPARE(m_opened.size(), 1);
        QVERIFY(openedFile() != m_file);
        QVERIFY(QFile::exists(openedFile()));
        QCOMPARE(fileHash(m_file), before);
    }

    void noProgramToOpenNamesTheFile()
    {
        m_opened.clear();
        ShellService::install(std::make_unique<RecordingShell>(m_opened, false));
        RunExcelExport(nullptr);
        ShellService::install(std::make_unique<RecordingShell>(m_opened, true));

        QCOMPARE(m_opened.size(), 1);
        const QString file = openedFile();
        QVERIFY(QFile::exists(file));
        const QStringList texts = TestEnvironment::messages().texts();
        QCOMPARE(texts.size(), 2);
        QVERIFY(texts.first().contains(file));
        QVERIFY(!texts.first().contains(FailureText));
        QCOMPARE(texts.last(), CutNotice);
    }

    // The connection reads an empty stand-in for a missing table, which would export as an
    // empty sheet, or as sheets without their custom columns, looking whole: the export stops
    // before it begins, naming the table and asking for Repair Databases, as a report does.
    void missingTableStopsTheExport_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("a sheet's table") << "Vendors";
        QTest::newRow("the last sheet's table") << "Service";
        QTest::newRow("the custom values") << "CustomValues";
        QTest::newRow("the custom fields' descriptions") << "CustomFields";
    }

    void missingTableStopsTheExport()
    {
        QFETCH(QString, table);
        QTemporaryDir dir;
        const auto restore = pointAtDamaged(dir, [&](DatabaseConnection& db) {
            db.execute(QStringLiteral("DROP TABLE \"%1\"").arg(table), {}, "Damaging");
        });
        expectStoppedBeforeWriting(missingTableText(table), false);
    }

    // A table missing that the export does not read leaves it as it was.
    void missingTableTheExportDoesNotReadIsPassedOver()
    {
        QTemporaryDir dir;
        const auto restore = pointAtDamaged(dir, [](DatabaseConnection& db) {
            db.execute("DROP TABLE \"DefaultComputers\"", {}, "Damaging");
        });
        m_opened.clear();
        RunExcelExport(nullptr);
        QCOMPARE(m_opened.size(), 1);
        const ReadWorkbook book = readWorkbook(openedFile());
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        QCOMPARE(book.sheet("Vendors")->rows.size(), 2);
    }

    // Entries missing from an index leave the rows read through it out of a sheet that looks
    // whole (the custom values are read through their index "Record"): the export stops with
    // the table check's advice, whether or not it reads through the damaged index.
    void damagedIndexStopsTheExport_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("table");
        QTest::newRow("custom values, read through it") << "CustomValues.Record"
                                                        << "CustomValues";
        QTest::newRow("a sheet's table, not read through it") << "Vendors.Vendor"
                                                              << "Vendors";
    }

    void damagedIndexStopsTheExport()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("A server keeps its own indexes; one it finds damaged it leaves unused.");
        QFETCH(QString, index);
        QFETCH(QString, table);
        QTemporaryDir dir;
        const auto restore = pointAtDamaged(dir, [](DatabaseConnection&) {});
        dropIndexEntries(InventoryDatabase::filePath(dir.path()), index, "\"ID\" > 1");
        expectStoppedBeforeWriting(
            QStringLiteral("The indexes of the table \"%1\" are damaged (").arg(table), true);
    }

    // The check before the export reads every row of the tables it exports, for seconds on a
    // large inventory: the window is drawn before it, not left showing what lay beneath it.
    void windowIsDrawnBeforeTheCheck()
    {
        QTemporaryDir dir;
        const auto restore = pointAtDamaged(dir, [](DatabaseConnection& db) {
            db.execute("DROP TABLE \"Vendors\"", {}, "Damaging");
        });
        TfrmExport form;
        PaintSeen seen;
        form.installEventFilter(&seen);
        const QString error = errorOf([&form] { form.ExportAll(); });
        QCOMPARE(error, missingTableText("Vendors"));
        QVERIFY(seen.painted);
    }

    // The database file is cut short while the export runs, after the check before it: the
    // sheets after the cut cannot be read, and the export stops with the reading's error,
    // leaving no workbook that could pass for the whole inventory.
    void fileCutShortMidwayStopsTheExport()
    {
        if (TestDatabaseServer::onServer())
            QSKIP("A server has no database file to cut short.");
        QTemporaryDir dir;
        // Vendors beyond what the connection keeps in memory, so the cut is read.
        const auto restore = pointAtDamaged(dir, [](DatabaseConnection& db) {
            WriteTransaction transaction(db);
            for (int id = 2; id <= 1000; ++id)
                db.execute("INSERT INTO \"Vendors\" (\"ID\", \"Organisation\", \"Notes\") "
                           "VALUES (?, ?, ?)",
                           {id, QStringLiteral("Vendor %1").arg(id), QString(8000, 'n')},
                           "Filling");
            transaction.commit();
        });
        const QString file = InventoryDatabase::filePath(dir.path());
        ScriptedWriter::Script script;
        script.onSheet = [file](int sheet, const QString&) {
            if (sheet == 4)
                QVERIFY(QFile::resize(file, 4096));
        };
        SheetWriter::install(ScriptedWriter::factory(script));
        const QStringList foldersBefore = leftFolders();
        m_opened.clear();

        const QString error = errorOf([] { RunExcelExport(nullptr); });

        QVERIFY2(error.startsWith("Reading "), qPrintable(error));
        QCOMPARE(m_opened, QStringList());
        QCOMPARE(leftFolders(), foldersBefore);
    }

    // Another program commits while the export runs: no sheet shows its rows, not even the
    // sheets read after the commit.
    void allSheetsComeFromOneSnapshot()
    {
        const QString directory = m_dir.path();
        ScriptedWriter::Script script;
        script.onSheet = [directory](int sheet, const QString&) {
            if (sheet != 2)
                return;
            auto other = InventoryDatabase::open(directory);
            other->execute("INSERT INTO \"Service\" (\"ID\", \"ComputerID\", \"ItemID\", "
                           "\"SoftwareID\", \"VendorID\", "
                           "\"Done\") VALUES (?, ?, ?, ?, ?, ?)",
                           {3, 1, -1, -1, 1, false}, "Another program's write");
            other->execute("INSERT INTO \"CustomValues\" VALUES (?, ?, ?, ?, ?)",
                           {7, 1, 3, "AT-late", "Computers"}, "Another program's write");
        };
        SheetWriter::install(ScriptedWriter::factory(script));
        m_opened.clear();

        RunExcelExport(nullptr);

        const ReadWorkbook book = readWorkbook(openedFile());
        QVERIFY2(book.error.isEmpty(), qPrintable(book.error));
        QCOMPARE(book.sheet("Service Logs")->rows.size(), 3);
        QCOMPARE(book.sheet("Computers")->rows.at(3).value(14), QString());
        auto db = InventoryDatabase::open(directory);
        db->execute("DELETE FROM \"Service\" WHERE \"ID\" = ?", {3}, "Undoing the write");
        db->execute("DELETE FROM \"CustomValues\" WHERE \"ID\" = ?", {7}, "Undoing the write");
    }

    // A spreadsheet program opens the file as it is: LibreOffice Calc converts the machines sheet
    // to CSV without a repair, and "=1+1" comes out as written, not as 2.
    void opensInLibreOfficeCalc()
    {
        const QString soffice = QStandardPaths::findExecutable("soffice");
        if (soffice.isEmpty())
            QSKIP("soffice (libreoffice-calc-nogui) is not installed");
        QTemporaryDir out;
        QTemporaryDir profile;
        QProcess convert;
        // Sheet 1 only; a private profile so no user setting interferes.
        convert.start(soffice,
                      {"-env:UserInstallation=" + QUrl::fromLocalFile(profile.path()).toString(),
                       "--headless", "--convert-to",
                       "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,"
                       "false,1",
                       "--outdir", out.path(), m_file});
        QVERIFY(convert.waitForFinished(180000));
        QCOMPARE(convert.exitCode(), 0);
        const QStringList made = QDir(out.path()).entryList({"*.csv"}, QDir::Files);
        QCOMPARE(made.size(), 1);
        QFile csv(out.filePath(made.first()));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        QList<QStringList> rows = parseCsv(QString::fromUtf8(csv.readAll()));
        for (QStringList& row : rows)
            row = trimmed(row);
        QList<QStringList> expected = m_book.sheet("Computers")->rows;
        for (QStringList& row : expected)
            row = trimmed(row);
        QCOMPARE(rows, expected);
        QCOMPARE(rows.value(2).value(1), QString("=1+1"));
    }
};

CORVANTIS_TEST_MAIN(tst_ExcelExport)
#include "tst_ExcelExport.moc"
