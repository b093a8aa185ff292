/*
 * Describes every inventory table once: its fields, key and indexes, how any spelling of a table
 * name (including two record-library names) finds its definition, and which fields hold keys of
 * other tables. Both lists are built on first use in function-local statics and returned by
 * reference, so every caller shares one copy for the life of the program. InventoryTable goes
 * through a resolver built from InventoryTables(), so the table list is always made before the
 * resolver.
 */
#include "TableDefinitions.h"

#include "db/TableNameResolver.h"

namespace {

using T = FieldType;

// A field that may be left empty unless required is set. Size defaults to 1, so date, integer,
// logical and autoincrement fields pass none, while alpha and memo fields pass theirs, such as 50
// for Description.
FieldDef f(const char* name, FieldType type, int size = 1, bool required = false)
{
    return FieldDef{QString::fromLatin1(name), type, size, required};
}

// A field that must hold a value; it differs from f only in that flag.
FieldDef req(const char* name, FieldType type, int size = 1)
{
    return f(name, type, size, true);
}

// An index over one field. Name, field and number are passed through as given; within each table
// in makeTables the numbers are distinct.
IndexDef ix(const char* name, const char* field, int number)
{
    return IndexDef{QString::fromLatin1(name), QString::fromLatin1(field), number};
}

// Assembles one table. The field, key and index lists are moved in, so the braced lists built at
// each call are not copied a second time.
TableDef table(const char* fileName, const char* driver, QList<FieldDef> fields, QStringList key,
               QList<IndexDef> indexes)
{
    return TableDef{QString::fromLatin1(fileName), QString::fromLatin1(driver), std::move(fields),
                    std::move(key), std::move(indexes)};
}

// The key field most tables share; SoftwareMedia keys on MediaID, SoftwareProducts on ProductID,
// and CustomFields on ID together with Description.
const QString ID = QStringLiteral("ID");

// Twelve tables in alphabetical order. Each file name keeps its own extension case, .DB or .db,
// and the driver text is stored as given for each table.
QList<TableDef> makeTables()
{
    return {
        table("Components.DB", "ascii",
              {req("ID", T::Autoincrement), f("ComputerID", T::LongInteger),
               req("Description", T::Alpha, 50), f("Serial Number", T::Alpha, 50),
               f("VendorID", T::LongInteger), f("Make", T::Alpha, 50), f("Model", T::Alpha, 50),
               f("Purchase Date", T::Date), f("Warranty Details", T::Alpha, 50),
               f("Notes", T::Memo, 50)},
              {ID},
              {ix("ComponentName", "Description", 258), ix("Vendor", "VendorID", 257),
               ix("Computer", "ComputerID", 256)}),
        table("Computers.DB", "ascii",
              {req("ID", T::Autoincrement), req("Name", T::Alpha, 50),
               f("Description", T::Alpha, 50), f("Serial Number", T::Alpha, 50),
               f("Location", T::Alpha, 50), f("Desk/User", T::Alpha, 50),
               f("VendorID", T::LongInteger), f("Make", T::Alpha, 50), f("Model", T::Alpha, 50),
               f("Purchase Date", T::Date), f("Warranty Details", T::Alpha, 50),
               f("Next Service", T::Date), f("Notes", T::Memo, 1), f("Status", T::Alpha, 16)},
              {ID}, {ix("ComputerName", "Name", 257), ix("Vendor", "VendorID", 256)}),
        table("CustomFields.db", "ascii",
              {f("ID", T::Autoincrement), req("Description", T::Alpha, 64),
               req("FieldType", T::Alpha, 16)},
              {ID, QStringLiteral("Description")}, {}),
        table("CustomValues.db", "ascii",
              {f("ID", T::Autoincrement), req("CustomFieldID", T::LongInteger),
               req("RecordID", T::LongInteger), f("Value", T::Alpha, 255),
               req("FieldType", T::Alpha, 16)},
              {ID}, {ix("Record", "RecordID", 256)}),
        table("DefaultComponents.db", "ascii",
              {req("ID", T::Autoincrement), f("ComputerID", T::LongInteger),
               req("Description", T::Alpha, 50), f("VendorID", T::LongInteger),
               f("Make", T::Alpha, 50), f("Model", T::Alpha, 50),
               f("Warranty Details", T::Alpha, 50), f("Notes", T::Memo, 50)},
              {ID},
              {ix("ComponentDescription", "Description", 258), ix("Vendor", "VendorID", 257),
               ix("Computer", "ComputerID", 256)}),
        table("DefaultComputers.DB", "ascii",
              {req("ID", T::Autoincrement), req("Description", T::Alpha, 50),
               f("Location", T::Alpha, 50), f("Desk/User", T::Alpha, 50),
               f("VendorID", T::LongInteger), f("Make", T::Alpha, 50), f("Model", T::Alpha, 50),
               f("Warranty Details", T::Alpha, 50), f("Notes", T::Memo, 1),
               f("Status", T::Alpha, 16)},
              {ID}, {ix("ComputerDescription", "Description", 256)}),
        table("DefaultInstalledSoftware.db", "ascii",
              {f("ID", T::Autoincrement), req("ComputerID", T::LongInteger),
               req("ProductID", T::LongInteger), f("Notes", T::Memo, 240)},
              {ID}, {ix("Computer", "ComputerID", 256)}),
        table("InstalledSoftware.DB", "DBWINUS0",
              {f("ID", T::Autoincrement), f("ComputerID", T::LongInteger),
               f("ProductID", T::LongInteger), f("Notes", T::Memo, 240)},
              {ID}, {ix("Computer", "ComputerID", 256)}),
        table("Service.DB", "ascii",
              {req("ID", T::Autoincrement), f("ComputerID", T::LongInteger),
               f("ItemID", T::LongInteger), f("SoftwareID", T::LongInteger),
               f("Service Date", T::Date), f("Repair Date", T::Date),
               req("VendorID", T::LongInteger), f("Technician", T::Alpha, 50),
               f("Details", T::Memo, 1), req("Done", T::Logical)},
              {ID},
              {ix("Software", "SoftwareID", 259), ix("Computer", "ComputerID", 258),
               ix("Item", "ItemID", 257), ix("Vendor", "VendorID", 256)}),
        table("SoftwareMedia.DB", "DBWINUS0",
              {req("MediaID", T::Autoincrement), req("ProductID", T::LongInteger),
               f("VendorID", T::LongInteger), req("Media", T::Alpha, 32),
               f("SerialNo", T::Alpha, 64), req("Licenses", T::LongInteger),
               f("Notes", T::Memo, 240)},
              {QStringLiteral("MediaID")}, {ix("Product", "ProductID", 256)}),
        table("SoftwareProducts.DB", "DBWINUS0",
              {f("ProductID", T::Autoincrement), f("Publisher", T::Alpha, 32),
               req("ProductName", T::Alpha, 64), f("Version", T::Alpha, 16),
               f("Platform", T::Alpha, 32), f("Notes", T::Memo, 240)},
              {QStringLiteral("ProductID")}, {ix("Product", "ProductName", 256)}),
        table("Vendors.DB", "ascii",
              {req("ID", T::Autoincrement), req("Organisation", T::Alpha, 50),
               f("Postal Address", T::Memo, 1), f("Physical Address", T::Memo, 1),
               f("Contact", T::Alpha, 50), f("Phone", T::Alpha, 50), f("Fax", T::Alpha, 50),
               f("E-mail", T::Alpha, 50), f("Notes", T::Memo, 1)},
              {ID}, {ix("Vendor", "Organisation", 256)}),
    };
}

// Built on the first lookup from the finished table list, with the two extra names paired with
// SoftwareProducts and SoftwareMedia.
const TableNameResolver& resolver()
{
    // The record libraries' names, which later code uses for their tables.
    static const TableNameResolver instance(
        InventoryTables(), {{QStringLiteral("Tessivar"), QStringLiteral("SoftwareProducts")},
                            {QStringLiteral("Tessimede"), QStringLiteral("SoftwareMedia")}});
    return instance;
}

} // namespace

// A function-local static, so the first call makes the list, even when that call comes from the
// resolver, and every later call returns the same object.
const QList<TableDef>& InventoryTables()
{
    static const QList<TableDef> tables = makeTables();
    return tables;
}

// Every spelling goes to the one shared resolver; what happens with a name it does not know is
// decided there.
const TableDef& InventoryTable(const QString& anySpelling)
{
    return resolver().resolve(anySpelling);
}

const QList<KeyReference>& InventoryReferences()
{
    // Built once by an immediately called lambda: sixteen plain key references, seven custom-value
    // references and one for the custom field of each value, 24 in all.
    static const QList<KeyReference> references = [] {
        // With `word`, the custom values of the rows of `target`, which belong to those rows.
        const auto ref = [](const char* table, const char* field, const char* target,
                            bool noneAllowed, const char* word = nullptr) {
            KeyReference reference;
            reference.table = QString::fromLatin1(table);
            reference.field = QString::fromLatin1(field);
            reference.target = QString::fromLatin1(target);
            reference.noneAllowed = noneAllowed;
            // Ownership follows the word: a reference with a kind word is owned, and one without
            // is not.
            reference.owned = word != nullptr;
            if (word) {
                reference.kindField = QStringLiteral("FieldType");
                reference.kindWord = QString::fromLatin1(word);
            }
            return reference;
        };
        // For example, value("Components", "Parts") gives CustomValues.RecordID pointing at
        // Components, with -1 not allowed, owned, and FieldType "Parts" as its kind word.
        const auto value = [&ref](const char* target, const char* word) {
            return ref("CustomValues", "RecordID", target, false, word);
        };
        // !None makes noneAllowed false, as for the machine and product of an installation, where
        // -1 is not allowed.
        constexpr bool None = true; // -1 allowed: a spare part, a record without vendor
        QList<KeyReference> list{
            ref("Computers", "VendorID", "Vendors", None),
            ref("Components", "ComputerID", "Computers", None),
            ref("Components", "VendorID", "Vendors", None),
            ref("DefaultComputers", "VendorID", "Vendors", None),
            ref("DefaultComponents", "ComputerID", "DefaultComputers", None),
            ref("DefaultComponents", "VendorID", "Vendors", None),
            ref("DefaultInstalledSoftware", "ComputerID", "DefaultComputers", !None),
            ref("DefaultInstalledSoftware", "ProductID", "SoftwareProducts", !None),
            ref("InstalledSoftware", "ComputerID", "Computers", !None),
            ref("InstalledSoftware", "ProductID", "SoftwareProducts", !None),
            ref("Service", "ComputerID", "Computers", None),
            ref("Service", "ItemID", "Components", None),
            ref("Service", "SoftwareID", "SoftwareProducts", None),
            ref("Service", "VendorID", "Vendors", None),
            ref("SoftwareMedia", "ProductID", "SoftwareProducts", !None),
            ref("SoftwareMedia", "VendorID", "Vendors", None),
            value("Computers", "Computers"),
            value("Components", "Parts"),
            value("Vendors", "Vendors"),
            value("SoftwareProducts", "Products"),
            value("SoftwareMedia", "Media"),
            value("InstalledSoftware", "Installations"),
            value("Service", "Servicing"),
        };
        // This reference is owned but has no kind word, which ref cannot express, so owned is set
        // afterwards. It is appended last, after the seven custom-value references.
        KeyReference field = ref("CustomValues", "CustomFieldID", "CustomFields", !None);
        field.owned = true;
        list << field;
        return list;
    }();
    return references;
}
