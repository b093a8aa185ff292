/*
 * Checks the record libraries' create, delete, install and lookup calls against a fresh inventory
 * database made in a temporary folder for each test, on SQLite or on a server as
 * TestDatabaseServer selects. init makes the database and writes its folder into the "Network
 * Directory" setting, which is how the library calls find it; the test keeps its own connection to
 * read results back and to play "another program". Helpers build record objects owned by an
 * Objects store that lives until cleanup, and each test passes them to a library call, then reads
 * the tables through rows, count and value. Failures are caught as error text with errorOf and
 * checked against the message the dialogs show. A snapshot taken before and after a failing call
 * shows that the call wrote nothing, keys and key counters included.
 */
#include "InventoryDatabase.h"
#include "InventoryObjects.h"
#include "RecordLibraries.h"
#include "TableDefinitions.h"
#include "TestDatabaseServer.h"
#include "TestHelpers.h"
#include "TestMain.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "db/SchemaBuilder.h"
#include "settings/SettingsStore.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <functional>

using namespace RecordLibraries;

namespace {

// Record objects, list entries and custom values, freed together at the end of a test.
class Objects
{
public:
    // Makes a default T and keeps it as a TInventoryItem, so T must derive from it. The pointer
    // stays valid until the store is replaced, even when the vector grows, because only the owning
    // pointers move. The static_cast matches the type the element was just made as.
    template <class T> T* make()
    {
        m_items.push_back(std::make_unique<T>());
        return static_cast<T*>(m_items.back().get());
    }

    // Keeps a custom value for field fieldId with the given text and hands back a pointer that
    // stays valid until the store is replaced. Records hold these pointers in their CustomValues
    // lists, so the store must outlive every library call that reads them.
    TCustomValue* value(int fieldId, const QString& text)
    {
        m_values.push_back(std::make_unique<TCustomValue>(TCustomValue{fieldId, text}));
        return m_values.back().get();
    }

private:
    // Owns every record object made through make, parts and installations alike, including those
    // added to a machine's lists.
    std::vector<std::unique_ptr<TInventoryItem>> m_items;
    // Owns the custom values made through value, kept apart from the records because TCustomValue
    // is not handled through TInventoryItem here.
    std::vector<std::unique_ptr<TCustomValue>> m_values;
};

} // namespace

// Each test runs against its own new database folder (see init), so keys and rows carry nothing
// over from one test to the next.
class tst_RecordLibraries : public QObject
{
    Q_OBJECT

private:
    // Removing this deletes the folder and the database files in it, so cleanup resets it only
    // after the connection.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The test's own connection, used to read what the libraries wrote and to change rows behind
    // their back.
    std::unique_ptr<DatabaseConnection> m_db;
    // Frees every record and custom value made during the test when it is replaced in cleanup.
    Objects m_objects;

    // Every row of the table, each as "column=value" texts joined, in key order.
    QStringList rows(const QString& sql, const QVariantList& values = {})
    {
        return rowTexts(*m_db, sql, values);
    }

    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        return m_db->selectValue(sql, values, QStringLiteral("test"));
    }

    int count(const QString& table, const QString& where = QStringLiteral("1=1"),
              const QVariantList& values = {})
    {
        // Pastes the table in double quotes and the condition as raw SQL, then binds values to its
        // ? marks. For example, count("Components", "\"ComputerID\" = ?", {5}) runs SELECT
        // count(*) FROM "Components" WHERE "ComputerID" = ?. The default condition 1=1 counts
        // every row.
        return value(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE %2").arg(table, where),
                     values)
            .toInt();
    }

    // The whole database, keys included, and on SQLite the key counters. A server's key
    // sequences are outside transactions: a write that fails may leave a gap in the keys.
    QStringList snapshot()
    {
        // Each table adds a "# name" line and then its rows, so a row that moved from one table to
        // another still changes the list.
        QStringList all;
        for (const TableDef& table : InventoryTables()) {
            QStringList key;
            // Orders by every primary key column in turn, joined with commas, so two snapshots of
            // the same data list their rows in the same order and compare equal.
            for (const QString& field : table.primaryKey)
                key << SchemaBuilder::quoted(field);
            all << QStringLiteral("# ") + table.name();
            all << rows(QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                            .arg(SchemaBuilder::quoted(table.name()), key.join(u',')));
        }
        // On SQLite, sqlite_sequence is part of the transaction, so a rolled-back insert that had
        // raised a counter must leave it where it was, and comparing it proves that.
        if (!m_db->onServer())
            all << rows(QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name"));
        return all;
    }

    // Makes the table's next new key follow `last`, as another program's rows with keys up to
    // it leave it. SQLite keeps past the largest key by itself; a server's key sequence only
    // counts the keys it gave.
    void keysFollow(const QString& table, const QString& keyField, qint64 last)
    {
        // pg_get_serial_sequence folds its table argument to lower case unless it is quoted, while
        // it takes the column name as written. That is why only the table goes through
        // SchemaBuilder::quoted. setval makes the next generated key last + 1.
        if (m_db->onServer())
            m_db->execute(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), ?)"),
                          {SchemaBuilder::quoted(table), keyField, last}, QStringLiteral("test"));
        else
            m_db->execute(QStringLiteral("UPDATE sqlite_sequence SET seq = ? WHERE name = ?"),
                          {last, table}, QStringLiteral("test"));
    }

    // Rows with those keys, as another program left them, for new rows to point at.
    void given(const char* table, const QList<int>& keys)
    {
        // The key column and one text column to fill for each table that tests give rows for; only
        // these five tables are known here.
        static const QHash<QString, std::pair<const char*, const char*>> shapes = {
            {QStringLiteral("Vendors"), {"ID", "Organisation"}},
            {QStringLiteral("Computers"), {"ID", "Name"}},
            {QStringLiteral("Components"), {"ID", "Description"}},
            {QStringLiteral("DefaultComputers"), {"ID", "Description"}},
            {QStringLiteral("SoftwareProducts"), {"ProductID", "ProductName"}},
        };
        const auto [key, text] = shapes.value(QLatin1String(table));
        // Writes each key explicitly, with the text "Given k", so later records can point at
        // exactly these keys.
        for (int k : keys)
            m_db->execute(QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"%3\") VALUES (?, ?)")
                              .arg(QLatin1String(table), QLatin1String(key), QLatin1String(text)),
                          {k, QStringLiteral("Given %1").arg(k)}, QStringLiteral("test"));
        // A server's sequence does not move for explicit keys, so without this the next generated
        // key could clash with a given one. For example, given("SoftwareProducts", {1, 2, 3}) sets
        // the sequence to 3, and the next product gets 4.
        if (m_db->onServer() && !keys.isEmpty())
            keysFollow(QLatin1String(table), QLatin1String(key),
                       *std::max_element(keys.begin(), keys.end()));
    }

    // -1 stands for "none" in ComputerID and VendorID, and a -1.0 date is stored as NULL. The part
    // therefore starts as a spare from no vendor with no purchase date.
    TPart* part(const QString& description, const QString& serial = QString())
    {
        auto* p = m_objects.make<TPart>();
        p->Description = description;
        p->SerialNumber = serial;
        p->ComputerID = -1;
        p->VendorID = -1;
        p->PurchaseDate = -1.0;
        return p;
    }

    // An installation on machine (or machine template) 1.
    TSoftwareInstallation* installation(int productId)
    {
        // Callers give a Computers or DefaultComputers row with key 1 first, and products up to
        // productId, so the library's reference checks pass.
        auto* i = m_objects.make<TSoftwareInstallation>();
        i->ComputerID = 1;
        i->ProductID = productId;
        return i;
    }

    // A machine with the given number of parts and installations (products 1, 2, ...), which
    // carries the keys of a template as a machine made from one does.
    TComputer* machine(const QString& name, int parts = 2, int installations = 2)
    {
        // The machine's own key 999, the parts' keys 501 and up, the installations' keys 701 and
        // up and their ComputerID 42 are stale values. The tests expect the library to replace all
        // of them with new keys and with the new machine's key. Installations use products 1 to n,
        // so callers give those products first.
        auto* c = m_objects.make<TComputer>();
        c->ID = 999;
        c->Name = name;
        c->VendorID = -1;
        c->Status = QStringLiteral("OK");
        c->PurchaseDate = -1.0;
        c->NextService = -1.0;
        for (int i = 1; i <= parts; ++i) {
            TPart* p = part(QStringLiteral("%1 part %2").arg(name).arg(i));
            p->ID = 500 + i;
            p->ComputerID = 42;
            c->Parts.Add(p);
        }
        for (int i = 1; i <= installations; ++i) {
            TSoftwareInstallation* s = installation(i);
            s->ID = 700 + i;
            s->ComputerID = 42;
            c->Installations.Add(s);
        }
        return c;
    }

    // Stores the vendor through the library rather than the test connection, so the library's own
    // checks apply, and returns the key it chose.
    int vendor(const QString& organisation)
    {
        TVendor v;
        v.Organisation = organisation;
        return NewVendor(v);
    }

private Q_SLOTS:
    // Runs before each test function and data row, giving every case an empty database.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        TestDatabaseServer::prepareDirectory(m_dir->path());
        // The test connection opens the new database before any library call, and the libraries
        // open it again on their own through the setting below.
        m_db = InventoryDatabase::create(m_dir->path());
        SettingsStore settings;
        // Library calls locate the database only through this setting; without it they refuse, as
        // aLibraryWritesNoSettings shows.
        settings.writeString(QStringLiteral("Network Directory"), m_dir->path() + QLatin1Char('/'));
        // Writes the value out now, so the libraries read the new folder and not an earlier one.
        settings.sync();
    }

    void cleanup()
    {
        // Closes the connection first, so the database files are no longer in use when the folder
        // is deleted on the next line.
        m_db.reset();
        m_dir.reset();
        // Replacing the store frees every record and custom value made during the test.
        m_objects = Objects();
    }

    void newComputerStoresTheMachineWithItsPartsAndInstallations()
    {
        // Vendor 7 and products 1 and 2 must exist, or the machine's references would be refused
        // as pointing at deleted rows.
        given("Vendors", {7});
        given("SoftwareProducts", {1, 2});
        TComputer* c = machine(QStringLiteral("WS-01"));
        c->Description = QStringLiteral("Front desk");
        c->SerialNumber = QStringLiteral("SN-1");
        c->DeskUser = QStringLiteral("Reception");
        c->VendorID = 7;
        c->setPurchaseDate(QDate(2024, 3, 1));
        c->Notes = QStringList{QStringLiteral("line one"), QStringLiteral("line two")};
        // Field ids 1 and 2 are stored as given; FieldType records which kind of record each value
        // belongs to.
        c->CustomValues.Add(m_objects.value(1, QStringLiteral("blue")));
        c->Parts.GetItem(0)->CustomValues.Add(m_objects.value(2, QStringLiteral("tagged")));
        c->Parts.GetItem(1)->setPurchaseDate(QDate(2023, 12, 31));

        // The library picks a fresh key and ignores the stale 999 set by machine().
        const int key = NewComputer(*c);
        QVERIFY(key > 0 && key != 999);
        QCOMPARE(c->ID, 999); // the caller's object is left alone

        // Dates come out as ISO dates, the -1.0 Next Service as NULL, and the Notes lines joined
        // with a newline.
        QCOMPARE(
            rows(QStringLiteral("SELECT \"ID\", \"Name\", \"Description\", \"Serial Number\", "
                                "\"Desk/User\", \"VendorID\", \"Purchase Date\", "
                                "\"Next Service\", \"Notes\", \"Status\" FROM \"Computers\"")),
            QStringList{QStringLiteral("ID=%1|Name=WS-01|Description=Front desk|Serial Number=SN-1|"
                                       "Desk/User=Reception|VendorID=7|Purchase Date=2024-03-01|"
                                       "Next Service=NULL|Notes=line one\nline two|Status=OK")
                            .arg(key)});
        // Parts and installations point at the new machine, under keys of their own.
        QCOMPARE(
            rows(QStringLiteral("SELECT \"ComputerID\", \"Description\", \"Purchase Date\" "
                                "FROM \"Components\" ORDER BY \"ID\"")),
            (QStringList{
                QStringLiteral("ComputerID=%1|Description=WS-01 part 1|Purchase Date=NULL")
                    .arg(key),
                QStringLiteral("ComputerID=%1|Description=WS-01 part 2|Purchase Date=2023-12-31")
                    .arg(key)}));
        // The stale part keys 501 and 502 were not used.
        QCOMPARE(count(QStringLiteral("Components"), QStringLiteral("\"ID\" > 500")), 0);
        QCOMPARE(rows(QStringLiteral("SELECT \"ComputerID\", \"ProductID\" FROM "
                                     "\"InstalledSoftware\" ORDER BY \"ID\"")),
                 (QStringList{QStringLiteral("ComputerID=%1|ProductID=1").arg(key),
                              QStringLiteral("ComputerID=%1|ProductID=2").arg(key)}));
        // The table was empty, so the smallest key belongs to part 1, the one that carries the
        // "tagged" value.
        const int firstPart =
            value(QStringLiteral("SELECT min(\"ID\") FROM \"Components\"")).toInt();
        QCOMPARE(rows(QStringLiteral("SELECT \"CustomFieldID\", \"RecordID\", \"Value\", "
                                     "\"FieldType\" FROM \"CustomValues\" ORDER BY \"ID\"")),
                 (QStringList{
                     QStringLiteral("CustomFieldID=1|RecordID=%1|Value=blue|FieldType=Computers")
                         .arg(key),
                     QStringLiteral("CustomFieldID=2|RecordID=%1|Value=tagged|FieldType=Parts")
                         .arg(firstPart)}));
    }

    void aFailedNewLeavesTheDatabaseAsItWas_data()
    {
        // fault chooses which single defect the switch in the test puts into an otherwise valid
        // machine.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        // Parts are numbered from 1 in messages, so GetItem(2) is reported as "Part 3".
        QTest::newRow("oversized serial in the third part")
            << 0 << "Part 3: \"Serial Number\" holds at most 50 characters; this one has 51.";
        QTest::newRow("second part without a description")
            << 1 << "Part 2: \"Description\" must not be empty.";
        QTest::newRow("machine without a name") << 2 << "Machine: \"Name\" must not be empty.";
        QTest::newRow("oversized custom value of an installation")
            << 3
            << "Installation 3, custom value 1: \"Value\" holds at most 255 characters; this one "
               "has 256.";
        QTest::newRow("a date the store cannot keep in the third part")
            << 4
            << "Part 3: \"Purchase Date\" takes dates of the years 1 to 9999; 12000-01-01 is not "
               "one.";
        // Only this case gets past the checks; the store refuses the third part while writing.
        QTest::newRow("keys run out at the third part, after two were written")
            << 5 << "Storing Part 3 failed";
    }

    void aFailedNewLeavesTheDatabaseAsItWas()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        // Three products, because the machine under test has three installations.
        given("SoftwareProducts", {1, 2, 3});
        // An earlier machine, so the snapshot holds rows that must survive untouched, and so
        // SQLite has a Components counter for keysFollow to move.
        NewComputer(*machine(QStringLiteral("Existing")));
        if (fault == 5) {
            // Passes every check before the writing starts; the machine and two parts are
            // written before the keys run out at the third part.
            keysFollow(QStringLiteral("Components"), QStringLiteral("ID"), 2147483645);
        }
        const QStringList before = snapshot();

        // Five parts and three installations, so GetItem(2) exists in both lists.
        TComputer* c = machine(QStringLiteral("WS-02"), 5, 3);
        // Multi-byte characters count once each, as the store counts them.
        const QString fiftyOne = QString(50, QChar(0x00e9)) + QStringLiteral("x");
        switch (fault) {
        case 0:
            c->Parts.GetItem(2)->SerialNumber = fiftyOne;
            break;
        case 1:
            c->Parts.GetItem(1)->Description.clear();
            break;
        case 2:
            c->Name.clear();
            break;
        case 3:
            c->Installations.GetItem(2)->CustomValues.Add(
                m_objects.value(1, QString(256, QLatin1Char('v'))));
            break;
        case 4:
            c->Parts.GetItem(2)->setPurchaseDate(QDate(12000, 1, 1));
            break;
        }
        // contains and not an exact match, since the error text may add more after the expected
        // message.
        const QString error = errorOf([&] { NewComputer(*c); });
        QVERIFY2(error.contains(message), qPrintable(error));
        // Equal snapshots, SQLite key counters included, show that the machine and the two parts
        // written in case 5 were rolled back.
        QCOMPARE(snapshot(), before);
    }

    void deleteComputerKeepsItsPartsAsSparesAndItsServiceHistory()
    {
        given("SoftwareProducts", {1, 2});
        TComputer* first = machine(QStringLiteral("First"));
        // The machine's value and its installation's value go with them; the part's value stays
        // because the part itself stays as a spare.
        first->CustomValues.Add(m_objects.value(1, QStringLiteral("gone")));
        first->Installations.GetItem(0)->CustomValues.Add(
            m_objects.value(2, QStringLiteral("gone")));
        first->Parts.GetItem(0)->CustomValues.Add(m_objects.value(3, QStringLiteral("kept")));
        const int firstKey = NewComputer(*first);
        const int secondKey = NewComputer(*machine(QStringLiteral("Second")));
        // The log names the machine and should outlive it unchanged.
        TServiceLog log;
        log.ComputerID = firstKey;
        log.ItemID = -1;
        log.SoftwareID = -1;
        log.VendorID = -1;
        NewServiceLog(log);

        DeleteComputer(firstKey);

        QCOMPARE(count(QStringLiteral("Computers")), 1);
        // First's two parts become spares (ComputerID -1) rather than being deleted.
        QCOMPARE(count(QStringLiteral("Components"), QStringLiteral("\"ComputerID\" = -1")), 2);
        QCOMPARE(
            count(QStringLiteral("Components"), QStringLiteral("\"ComputerID\" = ?"), {secondKey}),
            2);
        // Only Second's installations are left; First's were deleted with it.
        QCOMPARE(count(QStringLiteral("InstalledSoftware")), 2);
        QCOMPARE(count(QStringLiteral("InstalledSoftware"), QStringLiteral("\"ComputerID\" = ?"),
                       {secondKey}),
                 2);
        QCOMPARE(rows(QStringLiteral("SELECT \"Value\", \"FieldType\" FROM \"CustomValues\"")),
                 QStringList{QStringLiteral("Value=kept|FieldType=Parts")});
        // The service history still carries the deleted machine's key.
        QCOMPARE(count(QStringLiteral("Service"), QStringLiteral("\"ComputerID\" = ?"), {firstKey}),
                 1);

        // A key that names no machine changes nothing.
        const QStringList before = snapshot();
        DeleteComputer(firstKey);
        // -1 means "no machine", so this must not touch spare parts, which use -1 as their
        // ComputerID.
        DeleteComputer(-1);
        QCOMPARE(snapshot(), before);
    }

    void deleteProductTakesItsMediaAndInstallations()
    {
        // Machine 1 and template 1 exist, so the installation and the installation template below
        // can point at key 1.
        given("Computers", {1});
        given("DefaultComputers", {1});
        int products[2];
        for (int i = 0; i < 2; ++i) {
            TSoftwareProduct product;
            product.ProductName = QStringLiteral("Product %1").arg(i);
            product.CustomValues.Add(m_objects.value(1, QStringLiteral("p%1").arg(i)));
            products[i] = NewProduct(product);
            TSoftwareMedium medium;
            medium.ProductID = products[i];
            medium.Media = QStringLiteral("CD");
            medium.Licenses = 5;
            medium.VendorID = -1;
            medium.CustomValues.Add(m_objects.value(2, QStringLiteral("m%1").arg(i)));
            NewMedium(medium);
            TSoftwareInstallation installed;
            installed.ComputerID = 1;
            installed.ProductID = products[i];
            installed.CustomValues.Add(m_objects.value(3, QStringLiteral("i%1").arg(i)));
            NewInstallation(installed);
            // Installation templates take no custom values, so the list is emptied before the same
            // record is stored as a template.
            installed.CustomValues.Clear();
            NewInstallationTemplate(installed);
            TServiceLog log;
            log.ComputerID = -1;
            log.ItemID = -1;
            log.SoftwareID = products[i];
            log.VendorID = -1;
            // The log points at the product through SoftwareID and is expected to survive the
            // product's deletion.
            NewServiceLog(log);
        }

        DeleteProduct(products[0]);

        // For each table, none of the deleted product's rows remain and product 1's row does.
        for (const char* table : {"SoftwareProducts", "SoftwareMedia"}) {
            QCOMPARE(
                count(QLatin1String(table), QStringLiteral("\"ProductID\" = ?"), {products[0]}), 0);
            QCOMPARE(count(QLatin1String(table)), 1);
        }
        // Installations and installation templates of product 0 are gone; product 1's remain.
        for (const char* table : {"InstalledSoftware", "DefaultInstalledSoftware"}) {
            QCOMPARE(count(QLatin1String(table)), 1);
            QCOMPARE(
                count(QLatin1String(table), QStringLiteral("\"ProductID\" = ?"), {products[1]}), 1);
        }
        // Only product 1's values are left, in the order they were written: product, medium,
        // installation.
        QCOMPARE(rows(QStringLiteral("SELECT \"Value\" FROM \"CustomValues\" ORDER BY \"ID\"")),
                 (QStringList{QStringLiteral("Value=p1"), QStringLiteral("Value=m1"),
                              QStringLiteral("Value=i1")}));
        // Unlike media and installations, service logs are not deleted with their product.
        QCOMPARE(count(QStringLiteral("Service")), 2);
    }

    void deleteVendorClearsEveryReferenceToIt()
    {
        const int gone = vendor(QStringLiteral("Gone Ltd"));
        const int kept = vendor(QStringLiteral("Kept Ltd"));

        TComputer* c = machine(QStringLiteral("M"), 1, 0);
        c->VendorID = gone;
        c->Parts.GetItem(0)->VendorID = gone;
        NewComputer(*c);
        TComputer* other = machine(QStringLiteral("Other"), 0, 0);
        other->VendorID = kept;
        NewComputer(*other);
        given("SoftwareProducts", {1});
        TSoftwareMedium medium;
        medium.ProductID = 1;
        medium.Media = QStringLiteral("DVD");
        medium.Licenses = 1;
        medium.VendorID = gone;
        NewMedium(medium);
        TServiceLog log;
        // The chained assignment sets all three to -1: the log names only the vendor.
        log.ComputerID = log.ItemID = log.SoftwareID = -1;
        log.VendorID = gone;
        NewServiceLog(log);
        TComputerTemplate computerTemplate;
        computerTemplate.Description = QStringLiteral("Template");
        computerTemplate.VendorID = gone;
        TPartTemplate partTemplate;
        partTemplate.Description = QStringLiteral("Disk");
        partTemplate.VendorID = gone;
        // The list holds a pointer to this local part template, which stays alive until the end of
        // the test.
        computerTemplate.PartTemplates.Add(&partTemplate);
        NewComputerTemplate(computerTemplate);

        DeleteVendor(gone);

        const QStringList tables = {
            QStringLiteral("Computers"),        QStringLiteral("Components"),
            QStringLiteral("SoftwareMedia"),    QStringLiteral("Service"),
            QStringLiteral("DefaultComputers"), QStringLiteral("DefaultComponents")};
        for (const QString& table : tables) {
            QVERIFY2(count(table, QStringLiteral("\"VendorID\" = ?"), {gone}) == 0,
                     qPrintable(table));
            // At least one row in each table now holds -1, so the references were cleared to
            // "none" and the rows themselves kept.
            QVERIFY2(count(table, QStringLiteral("\"VendorID\" = -1")) >= 1, qPrintable(table));
        }
        QCOMPARE(count(QStringLiteral("Computers"), QStringLiteral("\"VendorID\" = ?"), {kept}), 1);
        // The deleted vendor's row is gone and the other vendor is untouched.
        QCOMPARE(rows(QStringLiteral("SELECT \"ID\" FROM \"Vendors\"")),
                 QStringList{QStringLiteral("ID=%1").arg(kept)});
    }

    void deleteComputerTemplateTakesItsDefaults()
    {
        given("SoftwareProducts", {10, 11});
        // The local vectors own the part templates and installations that t lists. They are freed
        // only when the lambda returns, after NewComputerTemplate has read them.
        auto makeTemplate = [&](const QString& name, int parts, int software) {
            TComputerTemplate t;
            t.Description = name;
            t.VendorID = -1;
            std::vector<std::unique_ptr<TPartTemplate>> partTemplates;
            std::vector<std::unique_ptr<TSoftwareInstallation>> installations;
            for (int i = 0; i < parts; ++i) {
                partTemplates.push_back(std::make_unique<TPartTemplate>());
                partTemplates.back()->Description = QStringLiteral("%1 part %2").arg(name).arg(i);
                partTemplates.back()->ComputerID = 77; // a stale key, replaced
                partTemplates.back()->VendorID = -1;
                t.PartTemplates.Add(partTemplates.back().get());
            }
            for (int i = 0; i < software; ++i) {
                installations.push_back(std::make_unique<TSoftwareInstallation>());
                // Products 10 and 11 exist, so at most two installations can be asked for.
                installations.back()->ProductID = 10 + i;
                t.InstallationTemplates.Add(installations.back().get());
            }
            return NewComputerTemplate(t);
        };
        const int first = makeTemplate(QStringLiteral("First"), 2, 2);
        const int second = makeTemplate(QStringLiteral("Second"), 1, 1);
        TPartTemplate spare;
        spare.Description = QStringLiteral("Spare disk");
        spare.ComputerID = -1;
        spare.VendorID = -1;
        NewPartTemplate(spare);
        // The first template's two part templates were stored under its new key, not the stale 77.
        QCOMPARE(count(QStringLiteral("DefaultComponents"), QStringLiteral("\"ComputerID\" = ?"),
                       {first}),
                 2);

        DeleteComputerTemplate(-1); // no template: the spare-part template stays
        // Takes the template with its part templates and default software, but not the other
        // template's rows or the spare.
        DeleteComputerTemplate(first);

        QCOMPARE(rows(QStringLiteral("SELECT \"ID\" FROM \"DefaultComputers\"")),
                 QStringList{QStringLiteral("ID=%1").arg(second)});
        // What is left is Second's part template and the spare, which keeps -1.
        QCOMPARE(rows(QStringLiteral("SELECT \"ComputerID\", \"Description\" FROM "
                                     "\"DefaultComponents\" ORDER BY \"ID\"")),
                 (QStringList{QStringLiteral("ComputerID=%1|Description=Second part 0").arg(second),
                              QStringLiteral("ComputerID=-1|Description=Spare disk")}));
        QCOMPARE(rows(QStringLiteral("SELECT \"ComputerID\" FROM \"DefaultInstalledSoftware\"")),
                 QStringList{QStringLiteral("ComputerID=%1").arg(second)});
    }

    // A version 1 file whose machine, machine template and spare parts use -1 both as a key and
    // as "none": through the libraries, -1 names no row, so neither the spare parts nor the
    // spare-part templates are taken for a row's own.
    void keyMinusOneIsNoneToTheLibraries()
    {
        // Version 1 files exist only as SQLite files, so there is nothing to test on a server.
        if (TestDatabaseServer::onServer())
            QSKIP("Version 1 files are SQLite files; a server database starts at the current "
                  "version.");
        // The test connection is closed before the file is replaced. The -wal and -shm files go
        // too, so no leftover journal is applied to the new file.
        m_db.reset();
        const QString file = InventoryDatabase::filePath(m_dir->path());
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(file + QLatin1String(suffix));
        // Machine, machine template and spare rows share -1, as they could in version 1 files.
        createVersion1Database(
            file, InventoryTables(),
            {"INSERT INTO DefaultComputers (ID, Description) VALUES (-1, 'Minus template')",
             "INSERT INTO DefaultComponents (ComputerID, Description) VALUES (-1, 'Spare A'), "
             "(-1, 'Spare B')",
             "INSERT INTO Computers (ID, Name) VALUES (-1, 'Minus')",
             "INSERT INTO Components (ComputerID, Description) VALUES (-1, 'Spare disk')"});

        // Looking up -1 must find no template, even though a row with that key exists in the file.
        QVERIFY(!ComputerTemplateWithID(-1));
        // Had -1 been read as a key, these calls would remove the template, the machine and the
        // spares hanging from -1.
        DeleteComputerTemplate(-1);
        DeleteComputer(-1);
        DeletePartTemplate(0);

        // The libraries worked on the file while the test connection was closed, so it is opened
        // again to read the result.
        m_db = InventoryDatabase::open(m_dir->path());
        // Both spare-part templates and the spare disk are still there with ComputerID -1.
        QCOMPARE(count(QStringLiteral("DefaultComponents"), QStringLiteral("\"ComputerID\" = -1")),
                 2);
        QCOMPARE(count(QStringLiteral("Components"), QStringLiteral("\"ComputerID\" = -1")), 1);
        // The template and the machine are kept, under keys of their own.
        QCOMPARE(rows(QStringLiteral("SELECT \"Description\" FROM \"DefaultComputers\" WHERE "
                                     "\"ID\" > 0")),
                 QStringList{QStringLiteral("Description=Minus template")});
        QCOMPARE(rows(QStringLiteral("SELECT \"Name\" FROM \"Computers\" WHERE \"ID\" > 0")),
                 QStringList{QStringLiteral("Name=Minus")});
    }

    void deleteTakesTheRowAndItsCustomValues_data()
    {
        // kind indexes both the switch in create and the remove array, so the rows here must stay
        // in that order.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("keyField");
        // The table and key column that the deleted row belongs to, used to read the surviving key
        // back.
        QTest::newRow("part") << 0 << "Components"
                              << "ID";
        QTest::newRow("part template") << 1 << "DefaultComponents"
                                       << "ID";
        QTest::newRow("service log") << 2 << "Service"
                                     << "ID";
        QTest::newRow("medium") << 3 << "SoftwareMedia"
                                << "MediaID";
        QTest::newRow("installation") << 4 << "InstalledSoftware"
                                      << "ID";
        QTest::newRow("installation template") << 5 << "DefaultInstalledSoftware"
                                               << "ID";
        QTest::newRow("vendor") << 6 << "Vendors"
                                << "ID";
        QTest::newRow("product") << 7 << "SoftwareProducts"
                                 << "ProductID";
    }

    void deleteTakesTheRowAndItsCustomValues()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, keyField);
        // The kinds without custom values (templates) get none.
        const bool custom = kind != 1 && kind != 5;
        // Media, installations and installation templates need product 1 to exist.
        if (kind >= 3 && kind <= 5)
            given("SoftwareProducts", {1});
        // Installations and installation templates made with installation() point at machine 1 or
        // template 1.
        given("Computers", {1});
        given("DefaultComputers", {1});
        // Stores one row of the chosen kind, tagged with the text given, and returns its key. The
        // custom value is made for every kind but attached only where the kind takes one.
        auto create = [&](const QString& tag) -> int {
            TCustomValue* v = m_objects.value(1, tag);
            switch (kind) {
            case 0: {
                TPart* p = part(tag);
                p->CustomValues.Add(v);
                return NewPart(*p);
            }
            case 1: {
                TPartTemplate t;
                t.Description = tag;
                t.ComputerID = t.VendorID = -1;
                return NewPartTemplate(t);
            }
            case 2: {
                TServiceLog log;
                log.ComputerID = log.ItemID = log.SoftwareID = log.VendorID = -1;
                log.CustomValues.Add(v);
                return NewServiceLog(log);
            }
            case 3: {
                TSoftwareMedium m;
                m.ProductID = 1;
                m.VendorID = -1;
                m.Media = tag;
                m.CustomValues.Add(v);
                return NewMedium(m);
            }
            case 4: {
                TSoftwareInstallation* s = installation(1);
                s->CustomValues.Add(v);
                return NewInstallation(*s);
            }
            case 5:
                return NewInstallationTemplate(*installation(1));
            case 6: {
                TVendor vd;
                vd.Organisation = tag;
                vd.CustomValues.Add(v);
                return NewVendor(vd);
            }
            default: {
                TSoftwareProduct product;
                product.ProductName = tag;
                product.CustomValues.Add(v);
                return NewProduct(product);
            }
            }
        };
        // The order must match the kind numbers in the data rows and in create.
        const std::function<void(int)> remove[] = {
            DeletePart,         DeletePartTemplate,         DeleteServiceLog, DeleteMedium,
            DeleteInstallation, DeleteInstallationTemplate, DeleteVendor,     DeleteProduct};
        // Two rows, so the test can show that only the named one goes.
        const int gone = create(QStringLiteral("gone"));
        const int kept = create(QStringLiteral("kept"));

        remove[kind](gone);

        // Only the kept row's key is left in its table.
        QCOMPARE(rows(QStringLiteral("SELECT \"%1\" FROM \"%2\"").arg(keyField, table)),
                 QStringList{QStringLiteral("%1=%2").arg(keyField).arg(kept)});
        // The deleted row's value went with it; for template kinds there were no values at all.
        QCOMPARE(rows(QStringLiteral("SELECT \"Value\" FROM \"CustomValues\"")),
                 custom ? QStringList{QStringLiteral("Value=kept")} : QStringList());
    }

    // A new row that points at a row another program deleted meanwhile is refused inside the
    // library's transaction, with the words the dialogs use, and nothing is written. A key of
    // none (-1) passes only where the field allows none.
    void newRowsPointingAtDeletedRowsAreRefused_data()
    {
        QTest::addColumn<QString>("record");
        // Left empty when nothing is deleted, as in the "no machine" row.
        QTest::addColumn<QString>("deleted"); // the table whose row goes
        QTest::addColumn<QString>("message");
        // %1 is filled with the kind of row that went, in the words the dialogs use.
        const QString gone =
            QStringLiteral("This %1 no longer exists: another user may have deleted it.");
        QTest::newRow("part in a deleted machine")
            << "part"
            << "Computers" << gone.arg(QLatin1String("machine"));
        QTest::newRow("part from a deleted vendor")
            << "part"
            << "Vendors" << gone.arg(QLatin1String("vendor"));
        QTest::newRow("machine whose part names a deleted vendor")
            << "machine"
            << "Vendors" << gone.arg(QLatin1String("vendor"));
        QTest::newRow("job for a deleted part") << "job"
                                                << "Components" << gone.arg(QLatin1String("part"));
        QTest::newRow("job for a deleted product")
            << "job"
            << "SoftwareProducts" << gone.arg(QLatin1String("software product"));
        QTest::newRow("medium of a deleted product")
            << "medium"
            << "SoftwareProducts" << gone.arg(QLatin1String("software product"));
        QTest::newRow("installation on a deleted machine")
            << "installation"
            << "Computers" << gone.arg(QLatin1String("machine"));
        // Nothing is deleted here; an installation always needs a machine, so -1 is refused.
        QTest::newRow("installation on no machine")
            << "installation"
            << ""
            << "Installation: \"ComputerID\" must name a machine.";
        QTest::newRow("default software of a deleted template")
            << "installation template"
            << "DefaultComputers" << gone.arg(QLatin1String("machine template"));
        QTest::newRow("part template of a deleted template")
            << "part template"
            << "DefaultComputers" << gone.arg(QLatin1String("machine template"));
    }

    void newRowsPointingAtDeletedRowsAreRefused()
    {
        QFETCH(QString, record);
        QFETCH(QString, deleted);
        QFETCH(QString, message);
        // Every row a new record could point at is made first: a machine, a vendor, a product, a
        // fitted part and a machine template.
        const int computer = NewComputer(*machine(QStringLiteral("Host"), 0, 0));
        const int vendorKey = vendor(QStringLiteral("Acme"));
        TSoftwareProduct product;
        product.ProductName = QStringLiteral("Office");
        const int productKey = NewProduct(product);
        TPart* fitted = part(QStringLiteral("Disk"));
        fitted->ComputerID = computer;
        fitted->VendorID = vendorKey;
        const int partKey = NewPart(*fitted);
        TComputerTemplate standard;
        standard.Description = QStringLiteral("Standard");
        standard.VendorID = -1;
        const int templateKey = NewComputerTemplate(standard);
        // Maps each table named in the data to its key column and the key made above, for the
        // delete below.
        const QHash<QString, std::pair<QString, int>> keys = {
            {QStringLiteral("Computers"), {QStringLiteral("ID"), computer}},
            {QStringLiteral("Vendors"), {QStringLiteral("ID"), vendorKey}},
            {QStringLiteral("SoftwareProducts"), {QStringLiteral("ProductID"), productKey}},
            {QStringLiteral("Components"), {QStringLiteral("ID"), partKey}},
            {QStringLiteral("DefaultComputers"), {QStringLiteral("ID"), templateKey}},
        };
        if (!deleted.isEmpty()) {
            const auto [keyField, key] = keys.value(deleted);
            // The deletion goes through the test connection, outside any library transaction, as
            // another program's would.
            m_db->execute(
                QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\" = ?").arg(deleted, keyField), {key},
                QStringLiteral("another program"));
        }
        // Taken after the deletion, so it shows that the refused call wrote nothing more.
        const QStringList before = snapshot();

        QString error;
        if (record == QLatin1String("part")) {
            TPart* p = part(QStringLiteral("New"));
            p->ComputerID = computer;
            p->VendorID = vendorKey;
            error = errorOf([&] { NewPart(*p); });
        } else if (record == QLatin1String("machine")) {
            TComputer* c = machine(QStringLiteral("New"), 2, 0);
            // The second part's vendor reference is the one that fails when the vendor is gone;
            // the first keeps -1.
            c->Parts.GetItem(1)->VendorID = vendorKey;
            error = errorOf([&] { NewComputer(*c); });
        } else if (record == QLatin1String("job")) {
            TServiceLog log;
            log.ComputerID = computer;
            // When the part is deleted the job names that part and no product; otherwise it names
            // the product and no part.
            log.ItemID = deleted == QLatin1String("Components") ? partKey : -1;
            log.SoftwareID = deleted == QLatin1String("Components") ? -1 : productKey;
            log.VendorID = -1;
            error = errorOf([&] { NewServiceLog(log); });
        } else if (record == QLatin1String("medium")) {
            TSoftwareMedium m;
            m.ProductID = productKey;
            m.VendorID = -1;
            m.Media = QStringLiteral("CD");
            error = errorOf([&] { NewMedium(m); });
        } else if (record == QLatin1String("installation")) {
            TSoftwareInstallation* i = installation(productKey);
            // With nothing deleted the installation names no machine, which must be refused on its
            // own.
            i->ComputerID = deleted.isEmpty() ? -1 : computer;
            error = errorOf([&] { NewInstallation(*i); });
        } else if (record == QLatin1String("installation template")) {
            TSoftwareInstallation* i = installation(productKey);
            i->ComputerID = templateKey;
            error = errorOf([&] { NewInstallationTemplate(*i); });
        } else {
            TPartTemplate t;
            t.Description = QStringLiteral("Fan");
            t.ComputerID = templateKey;
            t.VendorID = -1;
            error = errorOf([&] { NewPartTemplate(t); });
        }
        // The exact text is compared, since these messages are shown to users as they are.
        QCOMPARE(error, message);
        QCOMPARE(snapshot(), before);
    }

    void installAndUninstallPart()
    {
        const int computer = NewComputer(*machine(QStringLiteral("Target"), 0, 0));
        TPart* spare = part(QStringLiteral("Spare"));
        // -1 makes the part a spare until InstallPart fits it.
        spare->ComputerID = -1;
        const int partKey = NewPart(*spare);
        const QString computerOfPart =
            QStringLiteral("SELECT \"ComputerID\" FROM \"Components\" WHERE \"ID\" = ?");

        InstallPart(computer, partKey);
        QCOMPARE(value(computerOfPart, {partKey}).toInt(), computer);
        // Uninstalling puts -1 back, making the part a spare again.
        UninstallPart(partKey);
        QCOMPARE(value(computerOfPart, {partKey}).toInt(), -1);

        const QStringList before = snapshot();
        // 999 is taken to name no row in this fresh database, so each call must fail with the
        // wording for the missing kind.
        QCOMPARE(errorOf([&] { InstallPart(computer, 999); }),
                 QStringLiteral("This part no longer exists: another user may have deleted it."));
        QCOMPARE(
            errorOf([&] { InstallPart(999, partKey); }),
            QStringLiteral("This machine no longer exists: another user may have deleted it."));
        QCOMPARE(errorOf([&] { UninstallPart(999); }),
                 QStringLiteral("This part no longer exists: another user may have deleted it."));
        // None of the refused calls changed anything.
        QCOMPARE(snapshot(), before);
    }

    void templateLookups()
    {
        given("Vendors", {4});
        given("SoftwareProducts", {1, 2, 3});
        TComputerTemplate t;
        // The ID given is ignored; the template is stored under a new key.
        t.ID = 55;
        t.Description = QStringLiteral("Office PC");
        t.Location = QStringLiteral("Floor 2");
        t.DeskUser = QStringLiteral("Any");
        t.VendorID = -1;
        t.Make = QStringLiteral("Make");
        t.Model = QStringLiteral("Model");
        t.WarrantyDetails = QStringLiteral("3 years");
        t.Status = QStringLiteral("In Service");
        t.Notes = QStringList{QStringLiteral("a"), QStringLiteral("b")};
        TPartTemplate disk, ram;
        disk.Description = QStringLiteral("Disk");
        disk.VendorID = 4;
        ram.Description = QStringLiteral("RAM");
        ram.VendorID = -1;
        ram.Notes = QStringList{QStringLiteral("2 x 8 GB")};
        t.PartTemplates.Add(&disk);
        t.PartTemplates.Add(&ram);
        TSoftwareInstallation s1, s2, s3;
        s1.ProductID = 3;
        s2.ProductID = 1;
        s3.ProductID = 2;
        // Stored out of product order, to show that the lookup keeps the order they were added in.
        for (TSoftwareInstallation* s : {&s1, &s2, &s3})
            t.InstallationTemplates.Add(s);
        const int key = NewComputerTemplate(t);

        {
            const auto fetched = ComputerTemplateWithID(key);
            QVERIFY(fetched);
            QCOMPARE(fetched->ID, key);
            QCOMPARE(fetched->Description, t.Description);
            QCOMPARE(fetched->Location, t.Location);
            QCOMPARE(fetched->DeskUser, t.DeskUser);
            QCOMPARE(fetched->VendorID, -1);
            QCOMPARE(fetched->WarrantyDetails, t.WarrantyDetails);
            QCOMPARE(fetched->Status, QStringLiteral("In Service"));
            QCOMPARE(fetched->Notes, t.Notes);
            QCOMPARE(fetched->PartTemplates.Count(), 2);
            QCOMPARE(fetched->PartTemplates.GetItem(0)->Description, QStringLiteral("Disk"));
            QCOMPARE(fetched->PartTemplates.GetItem(0)->VendorID, 4);
            QCOMPARE(fetched->PartTemplates.GetItem(1)->Notes, ram.Notes);
            // Part templates come back with the template's new key as their ComputerID.
            QCOMPARE(fetched->PartTemplates.GetItem(1)->ComputerID, key);
            QCOMPARE(fetched->InstallationTemplates.Count(), 3);
            QList<int> products;
            for (TSoftwareInstallation* s : fetched->InstallationTemplates) {
                QCOMPARE(s->ComputerID, key);
                products << s->ProductID;
            }
            // Order of addition (3, 1, 2), not sorted by product.
            QCOMPARE(products, (QList<int>{3, 1, 2}));
        }
        // A key with no template gives an empty result rather than an error.
        QVERIFY(!ComputerTemplateWithID(key + 1));

        TPartTemplate spare;
        spare.Description = QStringLiteral("Spare PSU");
        spare.ComputerID = -1;
        spare.VendorID = -1;
        spare.Make = QStringLiteral("PowerCo");
        const int spareKey = NewPartTemplate(spare);
        const auto fetched = PartTemplateWithID(spareKey);
        QVERIFY(fetched);
        QCOMPARE(fetched->ID, spareKey);
        QCOMPARE(fetched->ComputerID, -1);
        QCOMPARE(fetched->Make, QStringLiteral("PowerCo"));
        // A key 100 past the spare is taken to name no part template.
        QVERIFY(!PartTemplateWithID(spareKey + 100));
    }

    void everyKindStoresItsFields()
    {
        given("Computers", {3});
        given("Components", {4});
        given("Vendors", {2});
        TServiceLog log;
        log.ComputerID = 3;
        log.ItemID = 4;
        log.SoftwareID = -1;
        log.VendorID = 2;
        log.setServiceDate(QDate(2024, 1, 15));
        log.RepairDate = -1.0;
        log.Technician = QStringLiteral("Kim");
        log.Details = QStringList{QStringLiteral("Fan"), QStringLiteral("replaced")};
        // The Service table has no Notes column, so this text appears nowhere in the row below.
        log.Notes = QStringList{QStringLiteral("not stored")};
        log.Done = true;
        const int logKey = NewServiceLog(log);
        // SELECT * lists the stored columns in table order: Done is stored as 1 and the -1.0
        // repair date as NULL.
        QCOMPARE(
            rows(QStringLiteral("SELECT * FROM \"Service\"")),
            QStringList{
                QStringLiteral("ID=%1|ComputerID=3|ItemID=4|SoftwareID=-1|Service Date=2024-01-15|"
                               "Repair Date=NULL|VendorID=2|Technician=Kim|Details=Fan\nreplaced|"
                               "Done=1")
                    .arg(logKey)});

        TVendor v;
        v.Organisation = QStringLiteral("Acme");
        v.PostalAddress = QStringList{QStringLiteral("PO Box 1"), QStringLiteral("Town")};
        v.PhysicalAddress = QStringList{QStringLiteral("1 Road")};
        v.Contact = QStringLiteral("Lee");
        v.Phone = QStringLiteral("555");
        v.Email = QStringLiteral("lee@example.org");
        const int vendorKey = NewVendor(v);
        QCOMPARE(
            rows(QStringLiteral("SELECT * FROM \"Vendors\" WHERE \"ID\" = ?"), {vendorKey}),
            QStringList{QStringLiteral("ID=%1|Organisation=Acme|Postal Address=PO Box 1\nTown|"
                                       "Physical Address=1 Road|Contact=Lee|Phone=555|Fax=NULL|"
                                       "E-mail=lee@example.org|Notes=NULL")
                            .arg(vendorKey)});

        TSoftwareProduct p;
        p.ProductName = QStringLiteral("Editor");
        p.Publisher = QStringLiteral("Pub");
        p.Version = QStringLiteral("2.1");
        p.Platform = QStringLiteral("Linux");
        const int productKey = NewProduct(p);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM \"SoftwareProducts\"")),
                 QStringList{QStringLiteral("ProductID=%1|Publisher=Pub|ProductName=Editor|"
                                            "Version=2.1|Platform=Linux|Notes=NULL")
                                 .arg(productKey)});

        TSoftwareMedium m;
        m.ProductID = productKey;
        m.VendorID = vendorKey;
        m.Media = QStringLiteral("USB");
        m.SerialNo = QStringLiteral("K-1");
        m.Licenses = 25;
        const int mediumKey = NewMedium(m);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM \"SoftwareMedia\"")),
                 QStringList{QStringLiteral("MediaID=%1|ProductID=%2|VendorID=%3|Media=USB|"
                                            "SerialNo=K-1|Licenses=25|Notes=NULL")
                                 .arg(mediumKey)
                                 .arg(productKey)
                                 .arg(vendorKey)});

        TPart* spare = part(QStringLiteral("Disk"), QStringLiteral("D-9"));
        spare->ComputerID = -1;
        spare->Make = QStringLiteral("DiskCo");
        // A leap day, checked to survive the conversion to a stored date.
        spare->setPurchaseDate(QDate(2020, 2, 29));
        const int partKey = NewPart(*spare);
        QCOMPARE(
            rows(QStringLiteral("SELECT * FROM \"Components\" WHERE \"ID\" = ?"), {partKey}),
            QStringList{QStringLiteral("ID=%1|ComputerID=-1|Description=Disk|Serial Number=D-9|"
                                       "VendorID=-1|Make=DiskCo|Model=NULL|"
                                       "Purchase Date=2020-02-29|Warranty Details=NULL|"
                                       "Notes=NULL")
                            .arg(partKey)});

        // Required fields of the other kinds are checked too.
        TVendor nameless;
        // A default vendor has an empty Organisation, which is refused before anything is written.
        QCOMPARE(errorOf([&] { NewVendor(nameless); }),
                 QStringLiteral("Vendor: \"Organisation\" must not be empty."));
        TSoftwareMedium kindless;
        QCOMPARE(errorOf([&] { NewMedium(kindless); }),
                 QStringLiteral("Software medium: \"Media\" must not be empty."));
    }

    void newInstallationsOnePerProduct()
    {
        given("Computers", {8});
        given("DefaultComputers", {2});
        given("SoftwareProducts", {5, 6, 7, 9, 10});
        TSoftwareInstallation base;
        base.ComputerID = 8;
        // Gives one installation per product, all for machine 8, with the keys returned in the
        // order of the products.
        const QList<int> keys = NewInstallations(base, {5, 6, 7});
        QCOMPARE(keys.size(), 3);
        QCOMPARE(rows(QStringLiteral("SELECT \"ID\", \"ComputerID\", \"ProductID\" FROM "
                                     "\"InstalledSoftware\" ORDER BY \"ID\"")),
                 (QStringList{QStringLiteral("ID=%1|ComputerID=8|ProductID=5").arg(keys[0]),
                              QStringLiteral("ID=%1|ComputerID=8|ProductID=6").arg(keys[1]),
                              QStringLiteral("ID=%1|ComputerID=8|ProductID=7").arg(keys[2])}));
        // The base record keeps its default ProductID; the library uses copies of it.
        QCOMPARE(base.ProductID, 0);

        base.ComputerID = 2;
        // The same base, pointed at template 2, gives default software rows instead.
        QCOMPARE(NewInstallationTemplates(base, {9, 10}).size(), 2);
        QCOMPARE(
            count(QStringLiteral("DefaultInstalledSoftware"), QStringLiteral("\"ComputerID\" = 2")),
            2);
        // An empty product list writes nothing and returns no keys.
        QVERIFY(NewInstallations(base, {}).isEmpty());
    }

    void librariesAreUnloadedAfterEveryCall()
    {
        // With RTLD_NOLOAD, dlopen only returns a handle when the library is already loaded. The
        // dlclose releases the reference that call added, so the check itself keeps nothing
        // loaded.
        auto loaded = [](const char* library) {
            const QByteArray file =
                QFile::encodeName(QDir(ProgramFolder::path()).filePath(QLatin1String(library)));
            void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_NOLOAD);
            if (handle)
                dlclose(handle);
            return handle != nullptr;
        };
        // A successful call and a failing one both leave the vendor library unloaded.
        vendor(QStringLiteral("Fine"));
        QVERIFY(!loaded("Varrowin.so"));
        QVERIFY(!errorOf([&] { vendor(QString()); }).isEmpty());
        QVERIFY(!loaded("Varrowin.so"));

        TComputerTemplate t;
        t.Description = QStringLiteral("Held");
        t.VendorID = -1;
        const int key = NewComputerTemplate(t);
        {
            const auto held = ComputerTemplateWithID(key);
            QVERIFY(held);
            QVERIFY(loaded("Orrimark.so")); // kept while its object lives
        }
        QVERIFY(!loaded("Orrimark.so"));
        // A lookup that finds nothing returns no object, so nothing keeps the library loaded.
        QVERIFY(!ComputerTemplateWithID(key + 1));
        QVERIFY(!loaded("Orrimark.so"));
    }

    // Only a program writes its folder into the settings: a library in a host that set none
    // refuses, and writes and creates nothing.
    void aLibraryWritesNoSettings()
    {
        {
            // The setting is removed and synced in its own scope, so the store is written out
            // before the library looks for the folder.
            SettingsStore settings;
            settings.remove(QStringLiteral("Network Directory"));
            settings.sync();
        }
        // The database file a library would use in the program's build folder; its existence must
        // not change.
        const QString programDatabase =
            InventoryDatabase::filePath(QStringLiteral(CORVANTIS_BIN_DIR));
        const bool existed = QFile::exists(programDatabase);
        const QString error = errorOf([&] { vendor(QStringLiteral("Bare host")); });
        QVERIFY2(error.contains(QLatin1String("\"Network Directory\" is empty")),
                 qPrintable(error));
        // Neither the value nor the key was written back by the refused call.
        QCOMPARE(SettingsStore().readString(QStringLiteral("Network Directory")), QString());
        QCOMPARE(SettingsStore().valueExists(QStringLiteral("Network Directory")), false);
        // No database file was made in the build folder either.
        QCOMPARE(QFile::exists(programDatabase), existed);
    }

    // One rule for text and dates on the way in: characters are counted (not UTF-16 units), text
    // that is not valid is refused, a date error names its field.
    void newMachineTextAndDates_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("purchaseDate");
        QTest::addColumn<QString>("message"); // "" when stored
        // One emoji is one character but two UTF-16 units, so 31 emoji are 62 units and 50 are
        // 100, yet both fit the 50-character Name.
        const QString smile = QStringLiteral("\U0001F600");
        QTest::newRow("31 emoji") << smile.repeated(31) << -1.0 << "";
        QTest::newRow("50 emoji") << smile.repeated(50) << -1.0 << "";
        // 51 emoji are 102 UTF-16 units; the count reported must be 51.
        QTest::newRow("51 emoji")
            << smile.repeated(51) << -1.0
            << "Machine: \"Name\" holds at most 50 characters; this one has 51.";
        // A high surrogate with no low one after it cannot be turned into UTF-8, so the text is
        // refused.
        QTest::newRow("lone surrogate") << QStringLiteral("X") + QChar(0xD800) + QStringLiteral("Y")
                                        << -1.0 << "Machine: \"Name\" holds text that is not valid";
        // A NUL character inside the text is refused as well.
        QTest::newRow("NUL inside") << QStringLiteral("a") + QChar(0) + QStringLiteral("b") << -1.0
                                    << "Machine: \"Name\" holds text that is not valid";
        // A NaN purchase date is refused, and the message names the field that holds it.
        QTest::newRow("date not a number")
            << QStringLiteral("PC") << std::nan("")
            << "Machine: \"Purchase Date\" holds no valid date (Invalid date value: nan).";
        QTest::newRow("date beyond 9999")
            << QStringLiteral("PC") << 3000000.0
            << "Machine: \"Purchase Date\" takes dates of the years 1 to 9999";
    }
    void newMachineTextAndDates()
    {
        QFETCH(QString, name);
        QFETCH(double, purchaseDate);
        QFETCH(QString, message);
        TComputer* c = machine(name, 0, 0);
        c->PurchaseDate = purchaseDate;
        const QStringList before = snapshot();
        // Stays -1 unless NewComputer returns normally.
        int key = -1;
        const QString error = errorOf([&] { key = NewComputer(*c); });
        if (!message.isEmpty()) {
            // startsWith, because the error may carry detail after the expected words.
            QVERIFY2(error.startsWith(message), qPrintable(error));
            QCOMPARE(snapshot(), before);
            return;
        }
        QCOMPARE(error, QString());
        // The stored name reads back equal to the one written, emoji included.
        QCOMPARE(
            m_db->selectValue(QStringLiteral("SELECT \"Name\" FROM \"Computers\" WHERE \"ID\" = ?"),
                              {key}, {})
                .toString(),
            name);
    }

    void aMissingDatabaseIsAnErrorAndCreatesNothing()
    {
        // A folder with no database in it becomes the library's network directory.
        QTemporaryDir empty;
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), empty.path());
        settings.sync();
        const QString error = errorOf([&] { vendor(QStringLiteral("Nowhere")); });
        // The error names the database file that was not found.
        QVERIFY2(error.contains(QLatin1String(InventoryDatabase::FileName)), qPrintable(error));
        // The folder is still empty, hidden entries included, so the library did not make a
        // database there.
        QVERIFY(QDir(empty.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        // A delete fails with the same error, not silently.
        QCOMPARE(errorOf([&] { DeleteVendor(1); }), error);
    }

    // A connection file naming an empty server database: a library refuses it and makes no
    // tables there, as it makes no file.
    void anEmptyServerDatabaseIsAnErrorAndGetsNoTables()
    {
        // Only a server setup has a connection file to point at an empty database.
        if (!TestDatabaseServer::onServer())
            QSKIP("A server database; the empty folder of a SQLite inventory is the case above.");
        QTemporaryDir empty;
        // The folder gets a connection file for a server database that has no tables yet.
        TestDatabaseServer::prepareDirectory(empty.path());
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), empty.path());
        settings.sync();
        const QString error = errorOf([&] { vendor(QStringLiteral("Nowhere")); });
        QVERIFY2(error.contains(QLatin1String("cannot be opened")), qPrintable(error));
        // A separate connection checks the schema after the library has refused it.
        const auto connection = InventoryDatabase::connectServer(empty.path());
        // pg_class lists tables, sequences and indexes, so a count of 0 in the current schema
        // means the library made none of them.
        QCOMPARE(connection
                     ->selectValue(QStringLiteral("SELECT count(*) FROM pg_class WHERE "
                                                  "relnamespace = current_schema()::regnamespace"),
                                   {}, QStringLiteral("test"))
                     .toInt(),
                 0);
    }
};

// Expands to the test program's entry point, running every private slot of this class as a test.
CORVANTIS_TEST_MAIN(tst_RecordLibraries)
#include "tst_RecordLibraries.moc"
