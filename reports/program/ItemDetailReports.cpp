/*
 * Runs the item detail reports. Each entry creates its report form, asks the installed picker for
 * keys, turns them into one master statement with ItemDetailStatement, and hands that statement
 * and the output mode to the form to print. The picker is a replaceable function object held in a
 * function-local static, the two-list dialogs by default. Each statement comes from a per-kind
 * rule of base query and key column.
 */
#include "ItemDetailReports.h"

#include "ServiceRecords.h"
#include "VX3_Constants.h"
#include "VX_Rep_ComputerDetailsReport.h"
#include "VX_Rep_PartDetailsReport.h"
#include "VX_Rep_ProductDetailsReport.h"
#include "VX_Rep_VendorDetailsReport.h"
#include "VX_dlg_SelectID.h"

#include <QApplication>

namespace {

using PickerEntry = PickedItems (*)(QWidget*, bool&);

// The two-list picker of the kind, over the window the user works in; its result list and
// entries are freed here once their keys are read.
PickedKeys runPicker(ItemKind kind)
{
    static const QHash<ItemKind, PickerEntry> entries = {
        {ItemKind::Machines, &SelectMachines},
        {ItemKind::Parts, &SelectParts},
        {ItemKind::Vendors, &SelectVendors},
        {ItemKind::Products, &SelectProducts},
    };
    PickedKeys picked;
    // The dialog writes its cancelled flag through the reference; a null result leaves the keys
    // empty.
    const PickedItems items = entries.value(kind)(QApplication::activeWindow(), picked.cancelled);
    if (items) {
        for (const TInventoryItem* item : *items)
            picked.keys.append(item->ID);
    }
    return picked;
}

ItemPicker& installedPicker()
{
    // Built on first use; PickItems calls whatever is stored here, and InstallItemPicker swaps it.
    static ItemPicker picker = &runPicker;
    return picker;
}

// Per kind: the statement over every row, and the key column the chosen list restricts.
struct ItemRule
{
    ItemKind kind;
    const char* everyRow;
    const char* key;
};
// Only the parts rule has a placeholder; ItemDetailStatement binds VX3::NoID to it.
constexpr ItemRule Rules[] = {
    {ItemKind::Machines, "SELECT * FROM \"Computers\"", "ID"},
    {ItemKind::Parts, "SELECT * FROM \"Components\" WHERE \"ComputerID\" > ?", "ID"},
    {ItemKind::Vendors, "SELECT * FROM \"Vendors\"", "ID"},
    {ItemKind::Products, "SELECT * FROM \"SoftwareProducts\"", "ProductID"},
};

const ItemRule& ruleOf(ItemKind kind)
{
    for (const ItemRule& rule : Rules) {
        if (rule.kind == kind)
            return rule;
    }
    // A kind with no rule falls back to the machines rule.
    return Rules[0];
}

template <typename Form> void runItemReport(ItemKind kind, int mode)
{
    // Created before the picker runs, because its engine() chooses the dialect the key list is
    // written in.
    Form form;
    const PickedKeys picked = PickItems(kind);
    if (picked.cancelled)
        return;
    const ItemStatement statement = ItemDetailStatement(kind, picked.keys, form.engine());
    form.setMasterQuery(statement.sql, statement.params);
    form.setOutputMode(mode);
    form.print();
}

} // namespace

PickedKeys PickItems(ItemKind kind)
{
    return installedPicker()(kind);
}

ItemPicker InstallItemPicker(ItemPicker picker)
{
    // The old picker is moved out before the slot is overwritten and handed back to the caller.
    ItemPicker previous = std::move(installedPicker());
    installedPicker() = picker ? std::move(picker) : ItemPicker(&runPicker);
    return previous;
}

ItemStatement ItemDetailStatement(ItemKind kind, const QList<int>& keys, SqlEngine engine)
{
    const ItemRule& rule = ruleOf(kind);
    const QString key = QLatin1Char('"') + QLatin1String(rule.key) + QLatin1Char('"');
    ItemStatement statement{QString::fromLatin1(rule.everyRow), {}};
    const bool hasCondition = statement.sql.contains(QLatin1String(" WHERE "));
    // NoID goes first, so it matches the placeholder already in the parts statement, ahead of any
    // key list value.
    if (kind == ItemKind::Parts)
        statement.params.append(VX3::NoID);
    // Example: Parts with keys {5, 2} gives the parts statement, then AND, the list term and ORDER
    // BY the quoted ID, with params [NoID, list value]. Machines with no keys gives every computer
    // ordered by ID and no params.
    if (!keys.isEmpty()) {
        const ServiceRecords::KeyList list =
            ServiceRecords::keyInList(key, QList<qint64>(keys.cbegin(), keys.cend()), engine);
        statement.sql +=
            (hasCondition ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) + list.term;
        statement.params.append(list.value);
    }
    // A server returns rows in the order they lie in its storage, which every update changes.
    statement.sql += QStringLiteral(" ORDER BY ") + key;
    return statement;
}

void ShowComputerDetailsReport(quint8 Mode)
{
    runItemReport<TfrmComputerDetailsReport>(ItemKind::Machines, Mode);
}

void ShowPartDetailsReport()
{
    runItemReport<TfrmPartDetailsReport>(ItemKind::Parts, 1);
}

void ShowVendorDetailsReport()
{
    runItemReport<TfrmVendorDetailReport>(ItemKind::Vendors, 1);
}

void ShowProductDetailsReport()
{
    runItemReport<TfrmProductDetailReport>(ItemKind::Products, 1);
}
