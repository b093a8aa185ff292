#pragma once

#include "db/SqlEngine.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>

// Brackenfold's item detail reports: the detail sheets of machines, fitted parts, vendors and
// software products, for the records the user picks, one detail block per record under one
// title, to the screen preview (the machine report also to the printer).

// The kinds of item the pickers offer.
enum class ItemKind
{
    Machines,
    Parts, // parts fitted in a machine only
    Vendors,
    Products
};

// What a picker returns: the keys chosen, in the picker's order; none chosen (and not
// cancelled) means every item of the kind.
struct PickedKeys
{
    QList<int> keys;
    bool cancelled = false;
};

// Runs the item picker of a kind modally. Throws AppError when its list cannot be read.
using ItemPicker = std::function<PickedKeys(ItemKind)>;

// Runs the installed picker; the two-list item picker (SelectMachines, SelectParts,
// SelectVendors, SelectProducts) unless another is installed.
PickedKeys PickItems(ItemKind kind);
// Installs a picker (for tests) and returns the one it replaces; an empty function restores
// the two-list picker.
ItemPicker InstallItemPicker(ItemPicker picker);

// The master statement of a kind's report over the chosen keys: every row of the kind when
// `keys` is empty, otherwise those rows whose key is in the list, which is bound as one value
// (ServiceRecords::keyInList: a JSON array on SQLite, an array on a server). Fitted parts only
// (machine above -1), whatever was chosen. In key order on both engines, whatever the order of
// the chosen keys.
struct ItemStatement
{
    QString sql;
    QVariantList params;
};
ItemStatement ItemDetailStatement(ItemKind kind, const QList<int>& keys,
                                  SqlEngine engine = SqlEngine::SQLite);

// The entries: each runs its picker and, unless it was cancelled, the report. Mode 0 prints
// the machine report, 1 previews it, any other value previews it (the layout's device). Throw
// AppError when the picker's list or the report's data cannot be read, or printing fails.
void ShowComputerDetailsReport(quint8 Mode);
void ShowPartDetailsReport();
void ShowVendorDetailsReport();
void ShowProductDetailsReport();
