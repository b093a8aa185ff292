// Software products.
#include "RecordLibrary.h"

using namespace RecordLibrary;

const char* VX_Tessivar_NewProduct(const TSoftwareProduct* product, int32_t* newKey)
{
    return insertNew(product, newKey, &RecordRows::product);
}

const char* VX_Tessivar_DeleteProduct(int32_t productId)
{
    return removeRow(productId, [=](DatabaseConnection& db) {
        const TableDef& products = table("SoftwareProducts");
        if (!RecordStore::exists(db, products, productId))
            return;
        // What only makes sense with the product goes with it; service jobs stay as history.
        RecordStore::deleteWhere(db, table("SoftwareMedia"), "ProductID", productId);
        RecordStore::deleteWhere(db, table("InstalledSoftware"), "ProductID", productId);
        RecordStore::deleteWhere(db, table("DefaultInstalledSoftware"), "ProductID", productId);
        RecordStore::deleteWhere(db, products, "ProductID", productId);
    });
}
