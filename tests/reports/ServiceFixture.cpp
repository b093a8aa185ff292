/*
 * Fills a test database with a small inventory of vendors, machines, parts, products and service
 * jobs, and reads values back out of a report's text dump. fillServiceFixture inserts every item
 * first and every job after it, each with a fixed ID, then calls catchUpKeyCounters. sequence and
 * checkLines pair printed texts by position: both treat texts on the same page whose tops differ
 * by less than 1.0 as one printed line. documentTexts runs a document through ReportTextDump,
 * parseDump and textsOn.
 */
#include "ServiceFixture.h"

#include "ReportTestSupport.h"
#include "TableDefinitions.h"
#include "db/DatabaseConnection.h"
#include "report/ReportTextDump.h"

#include <QDate>

void fillServiceFixture(DatabaseConnection& db)
{
    // "Next Service" dates are stored relative to the day the test runs, so tests that check them
    // must compute the expected text from the current date too.
    const QDate today = QDate::currentDate();
    // A null QVariant, bound wherever a job has no service or repair date.
    const QVariant none;
    // Each row binds only the columns it names. -1 is used as "no vendor" or "no machine" (the
    // Spare fan has ComputerID -1).
    const QList<QPair<QString, QVariantList>> rows = {
        {"INSERT INTO \"Vendors\" (\"ID\", \"Organisation\", \"Contact\", \"Phone\", \"Fax\", "
         "\"E-mail\") "
         "VALUES (?, ?, ?, ?, ?, ?)",
         {1, "Northwind Supply", "Ada Pell", "555-0101", "555-0102", "sales@northwind.example"}},
        {"INSERT INTO \"Vendors\" (\"ID\", \"Organisation\") VALUES (?, ?)",
         {2, "Harbour Systems"}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\", \"VendorID\", \"Next Service\", \"Status\", "
         "\"Notes\") "
         "VALUES (?, ?, ?, ?, ?, ?)",
         {1, "Reception", 2, today, "OK", "Front desk"}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\", \"VendorID\", \"Next Service\", \"Status\") "
         "VALUES (?, ?, ?, ?, ?)",
         {2, "Accounts", -1, today.addDays(1), "OK"}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\", \"VendorID\", \"Next Service\", \"Status\") "
         "VALUES (?, ?, ?, ?, ?)",
         {3, "Lab", 1, today.addDays(-10), "Needs Checking"}},
        {"INSERT INTO \"Computers\" (\"ID\", \"Name\", \"VendorID\", \"Status\") VALUES (?, ?, ?, "
         "?)",
         {4, "Store", -1, "Needs Checking"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\", \"VendorID\", "
         "\"Make\", \"Model\") "
         "VALUES (?, ?, ?, ?, ?, ?)",
         {1, 1, "Hard disk", 1, "Quanta", "HD-2"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\") VALUES (?, ?, ?)",
         {2, 2, "Network card"}},
        {"INSERT INTO \"Components\" (\"ID\", \"ComputerID\", \"Description\") VALUES (?, ?, ?)",
         {3, -1, "Spare fan"}},
        {"INSERT INTO \"SoftwareProducts\" (\"ProductID\", \"Publisher\", \"ProductName\", "
         "\"Version\", \"Platform\") "
         "VALUES (?, ?, ?, ?, ?)",
         {1, "Penwright", "Office Suite", "5.1", "Linux"}},
        {"INSERT INTO \"SoftwareProducts\" (\"ProductID\", \"Publisher\", \"ProductName\") VALUES "
         "(?, ?, ?)",
         {2, "Ledgerly", "Accounts"}},
    };
    // Items go in before the jobs that point at them.
    for (const auto& [sql, values] : rows)
        db.execute(sql, values, "Filling the fixture");

    // Column order matches the INSERT below: ID, ComputerID, ItemID, SoftwareID, Service Date,
    // Repair Date, VendorID, Technician, Details, Done. Job 9 names SoftwareID 99, which no
    // product row has.
    const QList<QVariantList> jobs = {
        {1, 1, -1, -1, QDate(2024, 3, 1), QDate(2024, 3, 4), 1, "Ada", "Replaced the PSU.", 1},
        {2, 1, 1, -1, QDate(2024, 3, 5), none, 2, "Ben", "Disk noisy.\nOrdered a new one.", 0},
        {3, 1, -1, 1, QDate(2024, 3, 10), QDate(2024, 3, 12), 1, "Cy", "Reinstalled.", 1},
        {4, 2, 2, -1, QDate(2024, 3, 10), QDate(2024, 3, 20), 2, "Ben", "New card.", 1},
        {5, 2, -1, 2, none, none, 1, "Ada", "Licence check.", 0},
        {6, -1, 3, -1, QDate(2024, 2, 20), QDate(2024, 2, 21), 2, "Ben", "Fan bearing.", 1},
        {7, -1, -1, 1, QDate(2024, 4, 1), none, 1, "Cy", "Upgrade planned.", 0},
        {8, -1, -1, -1, QDate(2024, 4, 2), none, 2, "Dee", "Site visit.", 0},
        {9, 3, -1, 99, QDate(2024, 3, 15), QDate(2024, 3, 15), 1, "Dee", "Old product.", 1},
    };
    for (const QVariantList& job : jobs)
        db.execute("INSERT INTO \"Service\" (\"ID\", \"ComputerID\", \"ItemID\", \"SoftwareID\", "
                   "\"Service Date\", "
                   "\"Repair Date\", \"VendorID\", \"Technician\", \"Details\", \"Done\") "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   job, "Filling the fixture");
    // Runs once, after both insert passes, over the tables InventoryTables() lists.
    catchUpKeyCounters(db, InventoryTables());
}

QStringList sequence(const QList<DumpLine>& lines, const QStringList& labels)
{
    // One entry per matching label occurrence, so a label printed three times gives three values.
    QStringList values;
    for (const DumpLine& line : lines) {
        // Only "text" lines can act as labels; check boxes are never looked up.
        if (line.kind != QLatin1String("text") || !labels.contains(line.payload))
            continue;
        QString value;
        // The closest text to the right wins. For a label at left 20 with texts at 50 and 80 on
        // the same line, 50 replaces 1e9 first and 80 is then skipped.
        double nearest = 1e9;
        for (const DumpLine& other : lines) {
            const bool shown =
                other.kind == QLatin1String("text") || other.kind == QLatin1String("check");
            // The strict left > line.left keeps the label itself out of the search; value stays ""
            // when nothing lies to the right.
            if (shown && other.page == line.page && qAbs(other.top - line.top) < 1.0 &&
                other.left > line.left && other.left < nearest) {
                nearest = other.left;
                value = other.payload;
            }
        }
        values.append(value);
    }
    return values;
}

QStringList checkLines(const QList<DumpLine>& lines)
{
    QStringList rows;
    // Produces one row per check box in dump order, whatever the box's position relative to its
    // texts.
    for (const DumpLine& box : lines) {
        if (box.kind != QLatin1String("check"))
            continue;
        QList<DumpLine> texts;
        for (const DumpLine& line : lines) {
            if (line.kind == QLatin1String("text") && line.page == box.page &&
                qAbs(line.top - box.top) < 1.0)
                texts.append(line);
        }
        // The texts are sorted by left edge so cells read left to right. The box payload is always
        // appended last, and a box with no texts gives "|[x]".
        std::sort(texts.begin(), texts.end(),
                  [](const DumpLine& a, const DumpLine& b) { return a.left < b.left; });
        QStringList cells;
        for (const DumpLine& text : texts)
            cells.append(text.payload);
        rows.append(cells.join('|') + '|' + box.payload);
    }
    return rows;
}

QStringList documentTexts(const ReportDocument& document)
{
    return textsOn(parseDump(ReportTextDump::dump(document)));
}
