/*
 * Edit installation shows four read-only product values above an editable notes memo. The spec
 * lists one read-only field for each ProductValues entry, with no column. After the row is found,
 * recordLocated fills those boxes by looking each column up in SoftwareProducts by the row's
 * ProductID. Only the Notes field names a column of the installation table.
 */
#include "VX_Dlg_EditInstallation.h"

namespace {
// The product's values the dialog shows, each by its read-only box.
struct ProductValue
{
    // control is the box's object name, label its caption and column the SoftwareProducts column
    // it shows.
    const char* control;
    const char* label;
    const char* column;
};
// productLookups and recordLocated both index this table by position, so each lookup lines up with
// its box only while this order holds.
constexpr ProductValue ProductValues[] = {{"txtPublisher", "Publisher", "Publisher"},
                                          {"txtProduct", "Product", "ProductName"},
                                          {"txtVersion", "Version", "Version"},
                                          {"txtPlatform", "Platform", "Platform"}};

// The product columns as lookups by "ProductID", in the order of ProductValues.
const QList<LookupDescriptor>& productLookups()
{
    // Built once on first use and kept for the life of the process; entry i looks up
    // ProductValues[i].column.
    static const QList<LookupDescriptor> lookups = [] {
        QList<LookupDescriptor> list;
        for (const ProductValue& v : ProductValues)
            list.append({QStringLiteral("SoftwareProducts"), QStringLiteral("ProductID"),
                         QString::fromLatin1(v.column), QString()});
        return list;
    }();
    return lookups;
}

RecordDialogSpec editInstallationSpec()
{
    RecordDialogSpec spec;
    spec.name = QStringLiteral("frmEditInstallation");
    spec.caption = QStringLiteral("Edit Software Installation Details");
    spec.storageSection = QStringLiteral("VX_Dlg_EditInstallation");
    for (const ProductValue& v : ProductValues)
        spec.fields.append({.control = QString::fromLatin1(v.control),
                            .label = QString::fromLatin1(v.label),
                            .options = ReadOnly});
    spec.fields.append({.control = QStringLiteral("memNotes"),
                        .label = QStringLiteral("Additional notes specific to this installation:"),
                        .kind = FieldKind::Memo,
                        .column = QStringLiteral("Notes"),
                        // A label that long beside the memo would squeeze every box.
                        .options = LabelAbove});
    spec.stretchControl = QStringLiteral("memNotes");
    spec.minVertRange = 140;
    spec.helpContext = 190;
    spec.table = QStringLiteral("InstalledSoftware");
    spec.recordName = QStringLiteral("software installation");
    return spec;
}
} // namespace

TfrmEditInstallation::TfrmEditInstallation(QWidget* parent)
    : RecordDialog(editInstallationSpec(), Mode::Edit, parent)
{}

void TfrmEditInstallation::recordLocated()
{
    const QVariant product = rowValue(QStringLiteral("ProductID"));
    // A null ProductID is passed as -1, the "none" key.
    const int productId = product.isNull() ? -1 : product.toInt();
    const QList<LookupDescriptor>& lookups = productLookups();
    // One index serves both lists; they have the same length because the lookups are built from
    // ProductValues.
    for (qsizetype i = 0; i < lookups.size(); ++i)
        showValue(QString::fromLatin1(ProductValues[i].control),
                  shownText(lookups.at(i), productId));
}

void ShowEditInstallationDialog(QWidget* appWindow, int installationId)
{
    // Stack-owned, so the dialog is freed when the call returns.
    TfrmEditInstallation dialog(appWindow);
    dialog.EditInstallationWithID(installationId);
}
