// corvantis_generate: fills a new database directory with a made-up inventory of a chosen
// size, through the real schema and in one transaction, the same every time for one seed.
// Later benchmarks and tests of scale start from it. A directory holding a connection file
// (Corvantis.server) names an empty server database: the inventory is then made in a SQLite file
// of a temporary folder first and copied there as corvantis_move copies one.
//
//   corvantis_generate <directory> [--machines N] [--parts N] [--products N] [--media N]
//                      [--installations N] [--services N] [--vendors N] [--templates N]
//                      [--custom-fields N] [--seed S]
#include "InventoryDatabase.h"
#include "InventoryMove.h"
#include "core/AppError.h"
#include "db/WriteTransaction.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Each field is the row count of one table, and main lets an option of the same name override it.
// Machines, parts, products and vendors are also the ranges that keys are drawn from.
struct Sizes
{
    int machines = 100000;
    int parts = 300000;
    int products = 50000;
    int media = 75000;
    int installations = 400000;
    int services = 200000;
    int vendors = 2000;
    int templates = 200; // machine templates; each gets default parts and software
    // Number of CustomFields rows. customFields() deals them over FieldTypes in turn, so the
    // default 14 gives two fields to each of the seven types.
    int customFields = 14;
};

// Fixed word lists that any() draws from by index. Editing a list changes the inventory a given
// seed produces.
const QStringList Makes{"Dellworth", "Hexlan",  "Lenara",   "Asterion", "Corvex",
                        "Fujimar",   "Samtrel", "Quorinet", "Brixon",   "Opalux"};
const QStringList PartKinds{"Hard disk",     "Memory module",  "Network card",  "Monitor",
                            "Keyboard",      "Mouse",          "Graphics card", "Power supply",
                            "Optical drive", "Docking station"};
const QStringList Locations{"Head Office", "North Branch", "Warehouse", "Lab 2",
                            "Reception",   "Finance",      "Remote"};
const QStringList Publishers{"Microvane", "Adaro",  "Corel Works", "Symtec",
                             "Orabyte",   "Intuon", "Autodraft",   "Nullsoft Ltd"};
const QStringList Platforms{"Windows", "Linux", "macOS", "Windows, Linux", "Any"};
const QStringList MediaKinds{"CD-ROM", "DVD", "Download", "USB stick", "Floppy disks"};
// The FieldType values, in the order customFields() assigns them. The first one also labels every
// CustomValues row, which refers to custom field 1, so that field's type must be this first entry.
const QStringList FieldTypes{"Computers", "Parts",         "Vendors",  "Products",
                             "Media",     "Installations", "Servicing"};

// Draws every value from one mt19937 seeded once, in a fixed order of calls. That order is what
// makes one seed always give the same inventory: adding, removing or reordering a draw anywhere
// changes every row after it.
class Generator
{
public:
    // Holds the connection by reference, so it must outlive the generator. The sizes are copied.
    Generator(DatabaseConnection& db, const Sizes& sizes, quint32 seed)
        : m_db(db), m_sizes(sizes), m_random(seed)
    {}

    // All tables are filled inside one write transaction and committed only at the end. parts()
    // must run before services(), because services reads m_partMachine. The other keys come from
    // the sizes alone, not from rows already written.
    void run()
    {
        WriteTransaction transaction(m_db);
        vendors();
        machines();
        parts();
        products();
        media();
        installations();
        services();
        templates();
        customFields();
        transaction.commit();
    }

private:
    // Uniform over 0 to count - 1. count must be at least 1, because the standard distribution
    // needs its lower bound no greater than its upper. That is why main refuses zero for the
    // tables that keys are drawn from.
    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(m_random); }
    // A key from 1 to count. This assumes each table numbers its rows from 1 in insertion order.
    int key(int count) { return pick(count) + 1; }
    bool chance(double p) { return std::bernoulli_distribution(p)(m_random); }
    const QString& any(const QStringList& list) { return list.at(pick(int(list.size()))); }
    // About one row in ten gets -1 instead of a vendor key.
    QVariant vendor() { return chance(0.1) ? -1 : key(m_sizes.vendors); }
    // With maybeEmpty, about 15% of results are a null QDate. Otherwise the result is the start
    // day plus 0 to 5839 days (16 * 365), roughly sixteen years.
    QVariant date(bool maybeEmpty = true)
    {
        if (maybeEmpty && chance(0.15))
            return QDate();
        return QDate(2010, 1, 1).addDays(pick(16 * 365));
    }
    // "SN" plus one raw 32-bit draw, zero-padded to 10 digits. The largest value, 4294967295, has
    // 10 digits, so every serial has exactly 12 characters.
    QString serial() { return QStringLiteral("SN%1").arg(quint32(m_random()), 10, 10, QChar('0')); }

    // Quotes each column name, since names such as "Desk/User" and "Serial Number" need it. The
    // statement is prepared once and run once per row. row(i) is called for i = 0 to count - 1 in
    // order, and its list must match fields in length and order. A count of 0 prepares the
    // statement and inserts nothing.
    void insertAll(const char* table, const QStringList& fields, int count,
                   const std::function<QVariantList(int)>& row)
    {
        QStringList names;
        for (const QString& f : fields)
            names << QLatin1Char('"') + f + QLatin1Char('"');
        // The same label is passed to prepare and to every run, naming the step if it fails.
        const QString what = QStringLiteral("Filling %1").arg(QLatin1String(table));
        QSqlQuery insert = m_db.prepare(
            QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                .arg(QLatin1String(table), names.join(QLatin1Char(',')),
                     QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            what);
        for (int i = 0; i < count; ++i)
            m_db.run(insert, row(i), what);
    }

    void vendors()
    {
        insertAll("Vendors", {"Organisation", "Postal Address", "Contact", "Phone", "E-mail"},
                  m_sizes.vendors, [&](int i) -> QVariantList {
                      // Elements of a braced list are evaluated left to right, so these draws
                      // happen in a fixed order, which keeps the output reproducible. The i + 1
                      // suffix makes every organisation name distinct.
                      return {QStringLiteral("%1 Supplies %2").arg(any(Makes)).arg(i + 1),
                              QStringLiteral("PO Box %1\nSpringfield").arg(pick(9999)),
                              QStringLiteral("Contact %1").arg(i + 1),
                              QStringLiteral("555-%1").arg(pick(10000), 4, 10, QChar('0')),
                              QStringLiteral("sales%1@example.com").arg(i + 1)};
                  });
    }

    void machines()
    {
        insertAll(
            "Computers",
            {"Name", "Description", "Serial Number", "Location", "Desk/User", "VendorID", "Make",
             "Model", "Purchase Date", "Warranty Details", "Next Service", "Notes", "Status"},
            m_sizes.machines, [&](int i) -> QVariantList {
                // The make is drawn once, so Make and the model prefix agree: for example,
                // "Hexlan" gives a model such as "Hex 42".
                const QString& make = any(Makes);
                // Names are padded to six digits, PC000001 upward. Up to 999999 machines, text
                // order by Name is therefore also numeric order.
                return {QStringLiteral("PC%1").arg(i + 1, 6, 10, QChar('0')),
                        chance(0.5) ? QStringLiteral("Desktop") : QStringLiteral("Laptop"),
                        serial(),
                        any(Locations),
                        QStringLiteral("Desk %1").arg(pick(500)),
                        vendor(),
                        make,
                        QStringLiteral("%1 %2").arg(make.left(3)).arg(pick(90)),
                        date(),
                        chance(0.5) ? QStringLiteral("3 years on site") : QString(),
                        date(),
                        chance(0.2) ? QStringLiteral("Reimaged last spring.") : QString(),
                        chance(0.05) ? QStringLiteral("Needs Checking") : QStringLiteral("OK")};
            });
    }

    void parts()
    {
        insertAll("Components",
                  {"ComputerID", "Description", "Serial Number", "VendorID", "Make", "Model",
                   "Purchase Date", "Warranty Details", "Notes"},
                  m_sizes.parts, [&](int) -> QVariantList {
                      // Records the part's machine before returning it: -1 for about 5% of parts
                      // (spares), otherwise a machine key. Parts are pushed in row order, so index
                      // = part key - 1, which services() relies on.
                      m_partMachine.push_back(chance(0.05) ? -1 : key(m_sizes.machines));
                      return {m_partMachine.back(),
                              any(PartKinds),
                              serial(),
                              vendor(),
                              any(Makes),
                              QStringLiteral("M-%1").arg(pick(1000)),
                              date(),
                              QString(),
                              QString()};
                  });
    }

    void products()
    {
        insertAll("SoftwareProducts", {"Publisher", "ProductName", "Version", "Platform"},
                  m_sizes.products, [&](int i) -> QVariantList {
                      return {any(Publishers), QStringLiteral("Product %1").arg(i + 1),
                              QStringLiteral("%1.%2").arg(pick(12)).arg(pick(10)), any(Platforms)};
                  });
    }

    void media()
    {
        insertAll("SoftwareMedia", {"ProductID", "VendorID", "Media", "SerialNo", "Licenses"},
                  m_sizes.media, [&](int i) -> QVariantList {
                      // Every product first gets one medium, so every product has a licence count.
                      const int product = i < m_sizes.products ? i + 1 : key(m_sizes.products);
                      // Licenses runs from 1 to 50.
                      return {product, vendor(), any(MediaKinds), serial(), 1 + pick(50)};
                  });
    }

    void installations()
    {
        insertAll("InstalledSoftware", {"ComputerID", "ProductID"}, m_sizes.installations,
                  [&](int) -> QVariantList {
                      // Machine and product are drawn independently, so one machine can receive
                      // the same product more than once.
                      return {key(m_sizes.machines), key(m_sizes.products)};
                  });
    }

    void services()
    {
        insertAll("Service",
                  {"ComputerID", "ItemID", "SoftwareID", "Service Date", "Repair Date", "VendorID",
                   "Technician", "Details", "Done"},
                  m_sizes.services, [&](int) -> QVariantList {
                      QVariant computer = -1, item = -1, software = -1;
                      // Four job kinds, each about one in four: a machine, a part, a product, or a
                      // machine with a product. Links that a kind does not use stay -1.
                      switch (pick(4)) {
                      case 0:
                          computer = key(m_sizes.machines);
                          break;
                      case 1: { // a part: fitted (its machine, part) or spare (-1, part)
                          // A zero-based index into m_partMachine. The part's key is index + 1,
                          // and a spare part carries its -1 machine through to the job.
                          const int part = pick(m_sizes.parts);
                          computer = m_partMachine.at(part);
                          item = part + 1;
                          break;
                      }
                      case 2:
                          software = key(m_sizes.products);
                          break;
                      default:
                          computer = key(m_sizes.machines);
                          software = key(m_sizes.products);
                      }
                      // About 90% of jobs are done. A done job gets a repair date 0 to 29 days
                      // after the service date, and an open job gets a null one.
                      const bool done = chance(0.9);
                      // false means the service date is never null, so the repair date can always
                      // be derived from it.
                      const QDate served = date(false).toDate();
                      return {computer,
                              item,
                              software,
                              served,
                              done ? QVariant(served.addDays(pick(30))) : QVariant(QDate()),
                              key(m_sizes.vendors),
                              QStringLiteral("Tech %1").arg(pick(40)),
                              QStringLiteral("Routine service."),
                              done};
                  });
    }

    void templates()
    {
        insertAll("DefaultComputers",
                  {"Description", "Location", "VendorID", "Make", "Model", "Status"},
                  m_sizes.templates, [&](int i) -> QVariantList {
                      return {QStringLiteral("Template %1").arg(i + 1),
                              any(Locations),
                              vendor(),
                              any(Makes),
                              QStringLiteral("T-%1").arg(pick(100)),
                              chance(0.1) ? QStringLiteral("In Service") : QStringLiteral("OK")};
                  });
        // Four default parts per machine template, plus half as many spare-part templates.
        const int attached = m_sizes.templates * 4;
        // Rows 0 to 4T - 1 go to template i / 4 + 1: rows 0–3 to template 1, up to rows 4T - 4 to
        // 4T - 1 to template T. The last T / 2 rows (100 for the default 200) are spares with -1.
        // With zero templates, nothing is inserted.
        insertAll("DefaultComponents", {"ComputerID", "Description", "VendorID", "Make", "Model"},
                  attached + m_sizes.templates / 2, [&](int i) -> QVariantList {
                      return {i < attached ? i / 4 + 1 : -1, any(PartKinds), vendor(), any(Makes),
                              QStringLiteral("M-%1").arg(pick(1000))};
                  });
        // Three products per template, by the same integer division: rows 0–2 go to template 1,
        // rows 3–5 to template 2, and so on.
        insertAll("DefaultInstalledSoftware", {"ComputerID", "ProductID"}, m_sizes.templates * 3,
                  [&](int i) -> QVariantList {
                      return {i / 3 + 1, key(m_sizes.products)};
                  });
    }

    void customFields()
    {
        insertAll("CustomFields", {"Description", "FieldType"}, m_sizes.customFields,
                  [&](int i) -> QVariantList {
                      // i % 7 cycles through FieldTypes. For example, field 8 (i = 7) is
                      // "Computers" again.
                      return {QStringLiteral("Extra %1").arg(i + 1),
                              FieldTypes.at(i % FieldTypes.size())};
                  });
        // With no custom fields there is no field 1 for values to refer to, so no values are
        // written.
        if (m_sizes.customFields == 0)
            return;
        // One value of the first machine field for every machine.
        insertAll(
            "CustomValues", {"CustomFieldID", "RecordID", "Value", "FieldType"}, m_sizes.machines,
            [&](int i) -> QVariantList {
                // One value per machine: RecordID i + 1 covers every machine key, with an "Asset"
                // number from 0 to 99999.
                return {1, i + 1, QStringLiteral("Asset %1").arg(pick(100000)), FieldTypes.first()};
            });
    }

    DatabaseConnection& m_db;
    Sizes m_sizes;
    std::mt19937 m_random;
    std::vector<int> m_partMachine; // ComputerID of each part, by key - 1
};

// A count as given on the command line: a whole number, `least` or more.
bool readCount(const QString& text, int least, int& count)
{
    // toInt fails on empty text, non-digits and values outside int, and each failure is refused.
    // So is a number below `least`, for example 0 for machines.
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < least)
        return false;
    count = value;
    return true;
}

// Ends the run before anything is made: a count read as 0 would still have made an inventory
// and reported success.
[[noreturn]] void refuse(const QCommandLineParser& parser, const QString& option,
                         const QString& value, int least = 0)
{
    // Prints the option, its bound and the rejected text, followed by the full help. The exit code
    // is 2, the same code a wrong argument count gets from showHelp.
    std::fprintf(stderr,
                 "corvantis_generate: --%s wants a whole number of %d or more, not '%s'.\n\n%s",
                 qPrintable(option), least, qPrintable(value), qPrintable(parser.helpText()));
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    // Parses and checks every option before anything is created, then builds the inventory, and
    // copies it when the target is a server.
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Fills a new database directory with a made-up inventory."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("directory"),
                                 QStringLiteral("Directory of the new database."));
    Sizes sizes;
    // Keys are drawn from machines, parts, products and vendors: those tables cannot be empty.
    const struct
    {
        const char* name;
        int* value;
        int least;
    } counts[] = {{"machines", &sizes.machines, 1},
                  {"parts", &sizes.parts, 1},
                  {"products", &sizes.products, 1},
                  {"media", &sizes.media, 0},
                  {"installations", &sizes.installations, 0},
                  {"services", &sizes.services, 0},
                  {"vendors", &sizes.vendors, 1},
                  {"templates", &sizes.templates, 0},
                  {"custom-fields", &sizes.customFields, 0}};
    // Each help line shows the default read from Sizes before parsing. For example, --machines
    // shows 100000.
    for (const auto& count : counts)
        parser.addOption({QLatin1String(count.name),
                          QStringLiteral("Number of %1 (default %2).")
                              .arg(QLatin1String(count.name))
                              .arg(*count.value),
                          QStringLiteral("N")});
    // The seed defaults to "1", so it is always read, even when not given.
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."),
                      QStringLiteral("S"), QStringLiteral("1")});
    parser.process(app);
    // Exactly one directory is required. Otherwise the help is printed and the program exits with
    // 2.
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    for (const auto& count : counts) {
        const QString name = QLatin1String(count.name);
        // Only options that were given are checked, and an option that is not given keeps its
        // Sizes default.
        if (parser.isSet(name) && !readCount(parser.value(name), count.least, *count.value))
            refuse(parser, name, parser.value(name), count.least);
    }

    bool seedRead = false;
    // toUInt rejects negative and non-numeric text.
    const uint seed = parser.value(QStringLiteral("seed")).toUInt(&seedRead);
    if (!seedRead)
        refuse(parser, QStringLiteral("seed"), parser.value(QStringLiteral("seed")));

    const QString directory = parser.positionalArguments().first();
    try {
        // The directory is created first, so that the server check and a local create both find
        // it.
        QDir().mkpath(directory);
        QElapsedTimer timer;
        timer.start();
        // Row by row a server would cost a round trip for each; the copy sends them in batches.
        const bool onServer = InventoryDatabase::onServer(directory);
        // The scratch folder is created on every run but only needed for a server. It is removed
        // when the try block ends, after the copy has read from it.
        QTemporaryDir scratch;
        if (onServer && !scratch.isValid())
            throw AppError(QStringLiteral("No temporary folder: %1").arg(scratch.errorString()));
        const QString built = onServer ? scratch.path() : directory;
        QString where;
        {
            // The inner scope ends the connection's lifetime before the copy reads the built file.
            auto db = InventoryDatabase::create(built);
            // One large transaction: a page cache that holds it spares SQLite spilling to the log.
            db->execute(QStringLiteral("PRAGMA cache_size = -262144"), {},
                        QStringLiteral("Sizing the cache"));
            Generator(*db, sizes, seed).run();
            where = db->filePath();
        }
        // For a server, the reported place is the copy's target, not the scratch file.
        if (onServer)
            where = InventoryMove::copy(built, directory).target;
        // The time covers generation and, for a server, the copy. Only five of the counts are
        // printed.
        std::printf("Generated %d machines, %d parts, %d products, %d installations, %d service "
                    "jobs in %.2f s: %s\n",
                    sizes.machines, sizes.parts, sizes.products, sizes.installations,
                    sizes.services, timer.elapsed() / 1000.0, qPrintable(where));
    } catch (const AppError& error) {
        // Any AppError from creating, filling or copying is printed and gives exit code 1.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
