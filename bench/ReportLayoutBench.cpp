// Times the report engine on reports of about 1,000 pages, read, laid out with the real fonts
// and written as PDF; the layout's goal is under 2 s.
// 1. A report of its own over synthetic machines with notes, parts and installed software in
//    an in-memory database.
// 2. The machine detail sheet over 1,000 machines of an inventory database made through the
//    real schema, as a report on every machine prints it.
//
//   QT_QPA_PLATFORM=offscreen build/bench/ReportLayoutBench [pdf file] [sheet pdf file]

#include "InventoryDatabase.h"
#include "VX_Rep_ComputerDetailsReport.h"
#include "db/WriteTransaction.h"
#include "report/FontTextMeasurer.h"
#include "report/ReportFetcher.h"
#include "report/ReportLayout.h"
#include "report/ReportPdf.h"
#include "report/ReportStyle.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

namespace {
constexpr int Machines = 1000;
constexpr int PartsPerMachine = 16;
constexpr int InstallationsPerMachine = 14;

const QStringList Words = {"checked", "replaced", "the",     "fan",     "and",     "cleaned",
                           "dust",    "from",     "filters", "monthly", "service", "contract",
                           "renewed", "by",       "vendor",  "desk",    "moved",   "to",
                           "second",  "floor",    "after",   "audit"};

QString sentence(int seed, int words)
{
    QStringList out;
    for (int i = 0; i < words; ++i)
        out.append(Words.at((seed * 7 + i * 13) % Words.size()));
    return out.join(' ');
}

void fill(QSqlDatabase& db)
{
    QSqlQuery query(db);
    query.exec("create table Computers (ID integer primary key, Name text, Description text, "
               "Location text, Make text, Model text, \"Purchase Date\" text, Notes text)");
    query.exec("create table Components (ID integer primary key, ComputerID integer, "
               "Description text, Make text, Model text)");
    query.exec("create table InstalledSoftware (ID integer primary key, ComputerID integer, "
               "Publisher text, Product text, Version text)");
    // The real schema indexes both tables on ComputerID, which each machine's lists read by.
    query.exec("create index PartMachine on Components (ComputerID)");
    query.exec("create index SoftwareMachine on InstalledSoftware (ComputerID)");
    db.transaction();
    QSqlQuery machine(db);
    machine.prepare("insert into Computers values (?, ?, ?, ?, ?, ?, ?, ?)");
    QSqlQuery part(db);
    part.prepare("insert into Components (ComputerID, Description, Make, Model) "
                 "values (?, ?, ?, ?)");
    QSqlQuery installed(db);
    installed.prepare("insert into InstalledSoftware (ComputerID, Publisher, Product, Version) "
                      "values (?, ?, ?, ?)");
    for (int id = 1; id <= Machines; ++id) {
        QStringList notes;
        for (int paragraph = 0; paragraph < 3; ++paragraph)
            notes.append(sentence(id + paragraph, 40));
        for (const QVariant& value :
             QVariantList{id, QString("Workstation %1").arg(id, 4, 10, QChar('0')), sentence(id, 6),
                          QString("Building %1, room %2").arg(id % 7).arg(id % 40), "Quanta",
                          QString("QX-%1").arg(id % 90), "2021-06-15", notes.join('\n')})
            machine.addBindValue(value);
        machine.exec();
        for (int i = 0; i < PartsPerMachine; ++i) {
            part.addBindValue(id);
            part.addBindValue(sentence(id + i, 3));
            part.addBindValue("Linkwell");
            part.addBindValue(QString("LW-%1").arg(i * 37 % 1000));
            part.exec();
        }
        for (int i = 0; i < InstallationsPerMachine; ++i) {
            installed.addBindValue(id);
            installed.addBindValue("Penwright");
            installed.addBindValue(sentence(id * 3 + i, 2));
            installed.addBindValue(QString("%1.%2").arg(i + 1).arg(id % 10));
            installed.exec();
        }
    }
    db.commit();
}

ReportSection list(const QString& dataset, const QString& heading, const QStringList& titles,
                   const QStringList& fields)
{
    ReportSection section;
    section.dataset = dataset;
    section.title.height = 11;
    section.title.elements = {
        ReportElement::label(QRectF(0, 1, 80, 5), heading, ReportStyle::headingFont())};
    section.detail.height = 4.5;
    for (int i = 0; i < fields.size(); ++i) {
        const QRectF column(5 + i * 66, 0, 62, 4.5);
        section.title.elements.append(
            ReportElement::label(column.translated(0, 6), titles.at(i), ReportStyle::labelFont()));
        section.detail.elements.append(
            ReportElement::dataField(column, fields.at(i), ReportStyle::valueFont()));
    }
    return section;
}

ReportDefinition machineReport()
{
    ReportDefinition report;
    report.title = "Machine Details";
    report.datasets = {
        DatasetDefinition::query("Machines", "select * from Computers order by ID"),
        DatasetDefinition::query("Parts",
                                 "select * from Components where ComputerID = ? order by ID")
            .detailOf("Machines", "ComputerID", "ID"),
        DatasetDefinition::query("Software",
                                 "select * from InstalledSoftware where ComputerID = ? order by ID")
            .detailOf("Machines", "ComputerID", "ID"),
    };
    report.datasets[0].dateFields = {"Purchase Date"};
    report.body.dataset = "Machines";
    report.body.title = ReportStyle::titleBand(report.title);
    report.pageFooter = ReportStyle::pageFooterBand();

    ReportBand& detail = report.body.detail;
    detail.elements.append(ReportElement::rule(QRectF(0, 1, 203.2, 1), 0.5));
    double y = 4;
    for (const char* field :
         {"Name", "Description", "Location", "Make", "Model", "Purchase Date"}) {
        detail.elements.append(
            ReportElement::label(QRectF(0, y, 40, 4.5), QString(field), ReportStyle::labelFont()));
        detail.elements.append(
            ReportElement::dataField(QRectF(42, y, 160, 4.5), field, ReportStyle::valueFont()));
        y += 5;
    }
    detail.elements.append(
        ReportElement::label(QRectF(0, y, 40, 4.5), "Notes", ReportStyle::labelFont()));
    detail.elements.append(
        ReportElement::memo(QRectF(0, y + 5, 203.2, 4.5), "Notes", true, ReportStyle::valueFont())
            .named("notes"));
    detail.elements.append(
        ReportElement::child(QRectF(0, y + 12, 203.2, 16),
                             list("Parts", "Parts", {"Description", "Make", "Model"},
                                  {"Description", "Make", "Model"}))
            .named("parts")
            .shiftedBy("notes"));
    detail.elements.append(ReportElement::child(QRectF(0, y + 30, 203.2, 16),
                                                list("Software", "Installed Software",
                                                     {"Publisher", "Product", "Version"},
                                                     {"Publisher", "Product", "Version"}))
                               .shiftedBy("parts"));
    detail.height = y + 48;
    return report;
}
// 1,000 machines with notes, twelve parts and ten installations each, through the real schema.
void fillInventory(DatabaseConnection& db)
{
    WriteTransaction transaction(db);
    for (int id = 1; id <= 20; ++id)
        db.execute("INSERT INTO Vendors (ID, Organisation) VALUES (?, ?)",
                   {id, QString("Vendor %1").arg(id)}, "Adding a vendor");
    for (int id = 1; id <= 50; ++id)
        db.execute("INSERT INTO SoftwareProducts (ProductID, Publisher, ProductName, Version) "
                   "VALUES (?, ?, ?, ?)",
                   {id, "Penwright", sentence(id, 2), QString("%1.0").arg(id % 9)},
                   "Adding a product");
    QSqlQuery machine = db.prepare("INSERT INTO Computers VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                   "?, ?, ?, ?)",
                                   "Adding a machine");
    QSqlQuery part = db.prepare("INSERT INTO Components (ComputerID, Description, VendorID, "
                                "Make, Model) VALUES (?, ?, ?, ?, ?)",
                                "Adding a part");
    QSqlQuery installed = db.prepare(
        "INSERT INTO InstalledSoftware (ComputerID, ProductID) VALUES (?, ?)", "Installing");
    for (int id = 1; id <= Machines; ++id) {
        QStringList notes;
        for (int paragraph = 0; paragraph < 4; ++paragraph)
            notes.append(sentence(id + paragraph, 45));
        db.run(machine,
               {id, QString("Workstation %1").arg(id, 4, 10, QChar('0')), sentence(id, 5),
                QString("SN-%1").arg(id * 7919), QString("Building %1").arg(id % 7),
                sentence(id, 2), id % 20 + 1, "Quanta", QString("QX-%1").arg(id % 90),
                QDate(2021, 1, 1).addDays(id % 900), "3 years on site",
                QDate(2025, 1, 1).addDays(id % 365), notes.join('\n'), "OK"},
               "Adding a machine");
        for (int i = 0; i < 12; ++i)
            db.run(part,
                   {id, sentence(id + i, 3), i % 20 + 1, "Linkwell", QString("LW-%1").arg(i * 37)},
                   "Adding a part");
        for (int i = 0; i < 10; ++i)
            db.run(installed, {id, (id + i) % 50 + 1}, "Installing");
    }
    transaction.commit();
}

struct Timings
{
    qint64 fetch = 0;
    qint64 layout = 0;
    qint64 pdf = 0;
    qsizetype pages = 0;
};

Timings time(const QSqlDatabase& db, const ReportDefinition& report, const QString& pdf)
{
    Timings timings;
    QElapsedTimer timer;
    timer.start();
    const ReportData data = ReportFetcher::fetch(db, report.datasets);
    timings.fetch = timer.restart();
    const FontTextMeasurer measurer;
    const ReportDocument document = ReportLayout::layout(report, data, measurer, {});
    timings.layout = timer.restart();
    ReportPdf::write(document, pdf);
    timings.pdf = timer.restart();
    timings.pages = document.pageCount();
    return timings;
}

void show(const char* title, qint64 filled, const Timings& timings, const QString& pdf)
{
    std::printf("%s: %d machines, %lld pages\n", title, Machines, qlonglong(timings.pages));
    std::printf("  fill database %6lld ms\n", filled);
    std::printf("  fetch         %6lld ms\n", timings.fetch);
    std::printf("  layout        %6lld ms (goal under 2000 ms)\n", timings.layout);
    std::printf("  PDF output    %6lld ms (%s)\n", timings.pdf, qPrintable(pdf));
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pdf = argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath("bench.pdf");
    const QString sheetPdf =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath("machines.pdf");

    QElapsedTimer timer;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench");
        db.setDatabaseName(":memory:");
        if (!db.open())
            return 1;
        timer.start();
        fill(db);
        const qint64 filled = timer.elapsed();
        show("Engine report", filled, time(db, machineReport(), pdf), pdf);
        db.close();
    }
    QSqlDatabase::removeDatabase("bench");

    timer.restart();
    const std::unique_ptr<DatabaseConnection> inventory = InventoryDatabase::create(dir.path());
    fillInventory(*inventory);
    const qint64 filled = timer.elapsed();
    // The sheet's own layout and datasets, over every machine; no form is made, so no setting
    // is read or written.
    ReportDefinition sheet = TfrmComputerDetailsReport::layout();
    for (DatasetDefinition& dataset : sheet.datasets) {
        if (dataset.name == "qryComputer")
            dataset.sql = "SELECT * FROM \"Computers\" ORDER BY \"ID\"";
    }
    show("Machine detail sheet", filled, time(inventory->database(), sheet, sheetPdf), sheetPdf);
    return 0;
}
