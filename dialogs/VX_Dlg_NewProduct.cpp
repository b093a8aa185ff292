/*
 * Defines the software-product fields and the New Product dialog built from them. ProductFields
 * maps each control to a SoftwareProducts column and a TSoftwareProduct member. newProductSpec
 * adds caption, layout, a storage section and help context, and TfrmNewProduct passes that spec to
 * RecordDialog in New mode. store fills a default-constructed product through storeInto, whose
 * callback calls RecordLibraries::NewProduct.
 */
#include "VX_Dlg_NewProduct.h"

#include "Options.h"
#include "RecordLibraries.h"

// Only the product name is required. Publisher and Platforms are Suggest fields, and the Platforms
// control writes the singular Platform column and member.
QList<FieldDescriptor> ProductFields(const QString& requiredMessage)
{
    using K = FieldKind;
    return {
        {.control = QStringLiteral("ebProduct"),
         .label = QStringLiteral("Product"),
         .column = QStringLiteral("ProductName"),
         .member = member<TSoftwareProduct>(&TSoftwareProduct::ProductName),
         .requiredMessage = requiredMessage},
        {.control = QStringLiteral("ebPublisher"),
         .label = QStringLiteral("Publisher"),
         .kind = K::Suggest,
         .column = QStringLiteral("Publisher"),
         .member = member<TSoftwareProduct>(&TSoftwareProduct::Publisher)},
        {.control = QStringLiteral("ebVersion"),
         .label = QStringLiteral("Version"),
         .column = QStringLiteral("Version"),
         .member = member<TSoftwareProduct>(&TSoftwareProduct::Version)},
        {.control = QStringLiteral("ebPlatforms"),
         .label = QStringLiteral("Platforms"),
         .kind = K::Suggest,
         .column = QStringLiteral("Platform"),
         .member = member<TSoftwareProduct>(&TSoftwareProduct::Platform)},
        {.control = QStringLiteral("memNotes"),
         .label = QStringLiteral("Notes"),
         .kind = K::Memo,
         .column = QStringLiteral("Notes"),
         .member = member<TSoftwareProduct>(&TSoftwareProduct::Notes)},
    };
}

namespace {
RecordDialogSpec newProductSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmNewProduct");
    spec.caption = QStringLiteral("Product Details");
    spec.storageSection = QStringLiteral("VX_Dlg_NewProduct");
    spec.fields = ProductFields(QStringLiteral("You must enter a value for Product"));
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 160;
    spec.helpContext = 70;
    spec.table = QStringLiteral("SoftwareProducts");
    spec.keyColumn = QStringLiteral("ProductID");
    spec.recordName = QStringLiteral("software product");
    spec.lookupsOn = &TfrmOptions::ProductLookupsOn;
    return spec;
}
} // namespace

TfrmNewProduct::TfrmNewProduct(QWidget* parent) : RecordDialog(newProductSpec(), Mode::New, parent)
{}

void TfrmNewProduct::store(const FieldValues& values)
{
    TSoftwareProduct product;
    // The lambda captures product by reference, so NewProduct sees the object storeInto was
    // handed, not a copy.
    storeInto(product, values, [&] { RecordLibraries::NewProduct(product); });
}

int ShowNewProductDialog(QWidget* appWindow)
{
    // Stack-owned and destroyed once exec returns.
    TfrmNewProduct dialog(appWindow);
    return dialog.exec();
}
