#pragma once

#include "InventoryObjects.h"
#include "db/SqlEngine.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class RecordView;

// What Brackenfold's service reports share about the rows of the service log: the columns their
// boxes choose from, the lookups and the "Item" text of a row, and the conditions their
// statements are built from. Column names reach SQL only from the fixed tables here.
namespace ServiceRecords {

// The date columns a range applies to, in the order of the range boxes ("Service Date",
// "Repair Date").
const QStringList& RangeColumns();
// The columns the service activity reports sort by, in the order of their box ("ID",
// "Repair Date", "Service Date").
const QStringList& ActivityOrderColumns();
// The columns the current servicing report sorts its open jobs by, in the order of its box
// ("ID", "VendorID", "Service Date"): "Vendor" sorts by the vendor's key, not its name.
const QStringList& ServicingOrderColumns();

// The entry of `columns` at `index`; empty for an index outside it (no choice made).
QString columnAt(const QStringList& columns, int index);
// A column of the service log as SelectJobs() names it (s."Service Date"), when it is one of
// `columns`. Throws AppError for any other name, so nothing from outside the tables reaches a
// statement.
QString jobColumn(const QStringList& columns, const QString& column);
// s."column" for a column the caller names from its own constants.
QString jobColumn(const QString& column);
// jobColumn(columns, column) as an ORDER BY item: rows without a value first, as SQLite sorts
// them, also on a server. Throws as jobColumn().
QString jobOrder(const QStringList& columns, const QString& column, SqlEngine engine);

// The statement's start that reads service rows with what they refer to: every column of the
// service log (as s), then "Computer" (the machine's name), "Component" (the part's
// description), "Software", "Publisher" and "Version" (of the product) and "Vendor" (the
// vendor's organisation), each null for a key of -1 or a row that is gone; withContacts adds the
// vendor's "VendorPhone", "VendorFax", "VendorContact" and "VendorEmail". Joined in the one
// statement, so a long log is read in one pass rather than by a lookup per batch of rows.
QString SelectJobs(bool withContacts = false);

// The product text of a row: empty unless SoftwareID is 0 or more; then Publisher, a blank and
// Software, followed by " version " and Version when there is one. A product that is gone
// reads as one blank.
QString ProductText(const RecordView& row);
// What a service row concerns, in words, with the machine's name `machine`: a part (ItemID 0
// or more) "<Component> installed on <machine>", else a product "<product text> installed in
// <machine>", else the machine's name; a row without machine (ComputerID negative) gives the
// part's description, else the product text, else nothing. An empty key counts as 0. At most
// 255 characters. Reads the fields of SelectJobs().
QString ItemText(const RecordView& row, const QString& machine);
// The same for a row read apart from its machine (the vendor history prints the machine on a
// line of its own): the part's description, else the product text, else nothing.
QString ItemTextWithoutMachine(const RecordView& row);

// A date range over one of RangeColumns(): rows strictly after `after` and strictly before
// `before`, each bound only when given.
struct DateRange
{
    QString column; // empty: no range
    std::optional<QDate> after;
    std::optional<QDate> before;
};

// Conditions of a statement with their values, joined by AND.
struct Conditions
{
    QStringList terms;
    QVariantList params;

    void add(const QString& term, const QVariantList& values);
    // " WHERE a AND b" (" AND a AND b" when `continues`), or nothing without terms.
    QString clause(bool continues = false) const;
};

// The range's terms: the column after the bound and before the other, both strict; dates are
// bound as ISO text. A row without a date fails an "after" bound; it fails a "before" bound too
// unless undatedBefore is set (the history reports list undated jobs under a "before" bound).
// Throws AppError for a column outside RangeColumns().
void addRange(Conditions& conditions, const DateRange& range, bool undatedBefore);

// A condition matching `quotedKey` against a list of keys bound as one value, never spliced:
// on SQLite a JSON array read by json_each, on a server an array literal ("{1,2,3}") cast to
// bigint[].
struct KeyList
{
    QString term;
    QVariant value;
};
KeyList keyInList(const QString& quotedKey, const QList<qint64>& keys, SqlEngine engine);

// A key condition matching the chosen items' IDs as one bound list (keyInList). No items: no
// condition, every row.
void addChosen(Conditions& conditions, const QString& quotedKey, const TInventoryItems& items,
               SqlEngine engine);

} // namespace ServiceRecords
