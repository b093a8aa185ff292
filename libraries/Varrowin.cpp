// Vendors.
#include "RecordLibrary.h"

using namespace RecordLibrary;

const char* VX_Varrowin_NewVendor(const TVendor* vendor, int32_t* newKey)
{
    return insertNew(vendor, newKey, &RecordRows::vendor);
}

const char* VX_Varrowin_DeleteVendor(int32_t vendorId)
{
    return removeRow(vendorId, [=](DatabaseConnection& db) {
        const TableDef& vendors = table("Vendors");
        // A vendor that is already gone leaves every reference untouched and deletes nothing.
        if (!RecordStore::exists(db, vendors, vendorId))
            return;
        // Every row that named the vendor now names none.
        const QString vendorField = QStringLiteral("VendorID");
        // Every table with a VendorID field has that field set to none wherever it names this
        // vendor, in the same transaction, before the vendor's row is deleted.
        for (const TableDef& each : InventoryTables()) {
            if (each.field(vendorField))
                RecordStore::updateWhere(db, each, vendorField, vendorId, VX3::NoID);
        }
        RecordStore::deleteWhere(db, vendors, "ID", vendorId);
    });
}
