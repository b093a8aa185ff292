/*
 * Sets up RecordDialog in Edit mode for SoftwareProducts rows. It takes its fields from
 * ProductFields and its key from ProductID, and switches its lookups with the product lookups
 * option.
 */
#include "VX_Dlg_EditProduct.h"

#include "Options.h"
#include "VX_Dlg_NewProduct.h"

namespace {
RecordDialogSpec editProductSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmEditProduct");
    spec.caption = QStringLiteral("Edit Product Details");
    spec.storageSection = QStringLiteral("VX_Dlg_EditProduct");
    spec.fields =
        ProductFields(QStringLiteral("You must enter a product name for the software product."));
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 144;
    spec.helpContext = 240;
    spec.table = QStringLiteral("SoftwareProducts");
    // ProductID is also the column that Edit installation uses to look products up.
    spec.keyColumn = QStringLiteral("ProductID");
    spec.recordName = QStringLiteral("software product");
    spec.lookupsOn = &TfrmOptions::ProductLookupsOn;
    return spec;
}
} // namespace

TfrmEditProduct::TfrmEditProduct(QWidget* parent)
    : RecordDialog(editProductSpec(), Mode::Edit, parent)
{}

void ShowEditProductDialog(QWidget* appWindow, int productId)
{
    // The dialog is freed when the function returns.
    TfrmEditProduct dialog(appWindow);
    dialog.EditProductWithID(productId);
}
