#include "TableDefinitions.h"

#include "db/TableNameResolver.h"

namespace {

using T = FieldType;

FieldDef f(const char* name, FieldType type, int size = 1, bool required = false)
{
    return FieldDef{QString::fromLatin1(name), type, size, required};
}

FieldDef req(const char* name, FieldType type, int size = 1)
{
    return f(name, type, size, true);
}

IndexDef ix(const char* name, const char* field, int number)
{
    return IndexDef{QString::fromLatin1(name), QString::fromLatin1(field), number};
}

TableDef table(const char* fileName, const char* driver, QList<FieldDef> fields, QStringList key,
               QList<IndexDef> indexes)
{
    return TableDef{QString::fromLatin1(fileName), QString::fromLatin1(driver), std::move(fields),
                    std::move(key), std::move(indexes)};
}

const QString ID = QStringLiteral("ID");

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

const TableNameResolver& resolver()
{
    // The record libraries' names, which later code uses for their tables.
    static const TableNameResolver instance(
        InventoryTables(), {{QStringLiteral("Tessivar"), QStringLiteral("SoftwareProducts")},
                            {QStringLiteral("Tessimede"), QStringLiteral("SoftwareMedia")}});
    return instance;
}

} // namespace

const QList<TableDef>& InventoryTables()
{
    static const QList<TableDef> tables = makeTables();
    return tables;
}

const TableDef& InventoryTable(const QString& anySpelling)
{
    return resolver().resolve(anySpelling);
}

const QList<KeyReference>& InventoryReferences()
{
    static const QList<KeyReference> references = [] {
        // With `word`, the custom values of the rows of `target`, which belong to those rows.
        const auto ref = [](const char* table, const char* field, const char* target,
                            const char* word = nullptr) {
            KeyReference reference;
            reference.table = QString::fromLatin1(table);
            reference.field = QString::fromLatin1(field);
            reference.target = QString::fromLatin1(target);
            reference.owned = word != nullptr;
            if (word) {
                reference.kindField = QStringLiteral("FieldType");
                reference.kindWord = QString::fromLatin1(word);
            }
            return reference;
        };
        const auto value = [&ref](const char* target, const char* word) {
            return ref("CustomValues", "RecordID", target, word);
        };
        QList<KeyReference> list{
            ref("Computers", "VendorID", "Vendors"),
            ref("Components", "ComputerID", "Computers"),
            ref("Components", "VendorID", "Vendors"),
            ref("Service", "ComputerID", "Computers"),
            ref("Service", "ItemID", "Components"),
            ref("Service", "SoftwareID", "SoftwareProducts"),
            ref("Service", "VendorID", "Vendors"),
            ref("SoftwareMedia", "ProductID", "SoftwareProducts"),
            ref("SoftwareMedia", "VendorID", "Vendors"),
            ref("InstalledSoftware", "ComputerID", "Computers"),
            ref("InstalledSoftware", "ProductID", "SoftwareProducts"),
            ref("DefaultComputers", "VendorID", "Vendors"),
            ref("DefaultComponents", "ComputerID", "DefaultComputers"),
            ref("DefaultComponents", "VendorID", "Vendors"),
            ref("DefaultInstalledSoftware", "ComputerID", "DefaultComputers"),
            ref("DefaultInstalledSoftware", "ProductID", "SoftwareProducts"),
            value("Computers", "Computers"),
            value("Components", "Parts"),
            value("Vendors", "Vendors"),
            value("SoftwareProducts", "Products"),
            value("SoftwareMedia", "Media"),
            value("InstalledSoftware", "Installations"),
            value("Service", "Servicing"),
        };
        KeyReference field = ref("CustomValues", "CustomFieldID", "CustomFields");
        field.owned = true;
        list << field;
        return list;
    }();
    return references;
}
