/*
 * Writes and removes inventory rows for the record libraries. insert checks the values of every
 * NewRow against its table first. Then, in one write transaction, it verifies referenced rows,
 * inserts the rows in list order and collects their keys, so that a later row can take an earlier
 * row's key through parent and parentField. transact opens the existing database in the configured
 * network directory and commits only when the work returns. deleteWhere removes a table's custom
 * values before its rows, because those values are found through the rows.
 */
#include "RecordStore.h"

#include "InventoryDatabase.h"
#include "InventoryObjects.h"
#include "TableDefinitions.h"
#include "VXCommon.h"
#include "core/AppError.h"
#include "db/SchemaBuilder.h"
#include "db/StoredValue.h"
#include "db/WriteTransaction.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <limits>
#include <vector>

namespace {

using SchemaBuilder::quoted;

const QVariant* valueOf(const RecordStore::NewRow& row, const QString& field)
{
    // A linear search in which the first pair with that name wins.
    for (const auto& [name, value] : row.values) {
        if (name == field)
            return &value;
    }
    return nullptr;
}

// The row's values as the store keeps them, each checked against its field by the one rule the
// edit path uses too (StoredValue), every refusal naming the row and the field.
QVariantList storedValues(const RecordStore::NewRow& row)
{
    QVariantList stored;
    // stored gets one entry per pair of row.values, in the same order and with the parent field
    // included; insert relies on index i matching in both lists.
    for (const auto& [name, value] : row.values) {
        const FieldDef* field = row.table->field(name);
        // An unknown field name is refused before any conversion is tried.
        if (!field)
            throw AppError(QStringLiteral("%1: the table %2 has no field \"%3\".")
                               .arg(row.label, row.table->name(), name));
        try {
            QVariant typed = value;
            // Record objects carry dates as day counts (-1.0: no date).
            if (field->type == FieldType::Date && value.typeId() == QMetaType::Double)
                typed = QVariant(DoubleToDate(value.toDouble()).value_or(QDate()));
            stored << StoredValue::toStored(typed, *field);
        } catch (const AppError& error) {
            // A Date refusal whose message does not start with a quote gets the field's name
            // added; one that starts with a quote is passed on with only the row's label in front.
            if (field->type == FieldType::Date && value.typeId() == QMetaType::Double &&
                !error.message().startsWith(QLatin1Char('"')))
                throw AppError(QStringLiteral("%1: \"%2\" holds no valid date (%3).")
                                   .arg(row.label, name, error.message()));
            throw AppError(QStringLiteral("%1: %2").arg(row.label, error.message()));
        }
    }
    // Required fields are checked after conversion; the autoincrement key and the parent field are
    // filled by the database or by insert, so they are exempt.
    for (const FieldDef& field : row.table->fields) {
        if (!field.required || field.type == FieldType::Autoincrement ||
            field.name == row.parentField)
            continue;
        const QVariant* value = valueOf(row, field.name);
        // A field left out counts as empty, just like a blank value.
        if (!value || StoredValue::isBlank(*value))
            throw AppError(
                QStringLiteral("%1: \"%2\" must not be empty.").arg(row.label, field.name));
    }
    return stored;
}

QString insertSql(const TableDef& table, const QStringList& fields)
{
    QStringList names;
    for (const QString& field : fields)
        names << quoted(field);
    // One placeholder per field, e.g. three fields give "?,?,?".
    const QString marks = QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(','));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoted(table.name()), names.join(QLatin1Char(',')), marks);
}

// What the rows of each table are called in a message.
QString rowName(const TableDef& table)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("Computers"), QStringLiteral("machine")},
        {QStringLiteral("Components"), QStringLiteral("part")},
        {QStringLiteral("Vendors"), QStringLiteral("vendor")},
        {QStringLiteral("SoftwareProducts"), QStringLiteral("software product")},
        {QStringLiteral("DefaultComputers"), QStringLiteral("machine template")},
    };
    // Tables not listed are called "row" in messages.
    return names.value(table.name(), QStringLiteral("row"));
}

// The field of a new row that points at a row of another table, or null. Custom values are
// not among them: their key belongs to the record they are stored with.
const KeyReference* referenceOf(const TableDef& table, const QString& field)
{
    for (const KeyReference& reference : InventoryReferences()) {
        // Owned references, such as custom values to their record, are skipped.
        if (table.name() == reference.table && field == reference.field && !reference.owned)
            return &reference;
    }
    return nullptr;
}

// Inside the insert's transaction, so no row pointed at can go before the new row is in.
// checked keeps the rows already found during this insert.
void requireReferences(DatabaseConnection& db, const RecordStore::NewRow& row,
                       QSet<std::pair<QString, int>>& checked)
{
    for (const auto& [name, value] : row.values) {
        const KeyReference* reference = referenceOf(*row.table, name);
        // The parent field is skipped: its key comes from a row this insert has just written.
        if (!reference || name == row.parentField)
            continue;
        // A value that is not a number gives 0; only keys below 0 mean none, so 0 goes on and
        // fails in requireRow.
        const int key = value.toInt();
        const TableDef& target = InventoryTable(reference->target);
        // A negative key means none, which is accepted only where the reference allows it and
        // otherwise refused with the row's label.
        if (key < 0) {
            if (reference->noneAllowed)
                continue;
            throw AppError(
                QStringLiteral("%1: \"%2\" must name a %3.").arg(row.label, name, rowName(target)));
        }
        // Each target key is looked up once per insert, e.g. ten parts with one vendor query
        // Vendors only once.
        if (checked.contains({target.name(), key}))
            continue;
        RecordStore::requireRow(db, target, key);
        checked.insert({target.name(), key});
    }
}

int32_t checkedKey(qint64 key)
{
    // Keys from the database are 64-bit; 0, negative values and values above the int32 maximum are
    // refused rather than wrapped.
    if (key <= 0 || key > std::numeric_limits<int32_t>::max())
        throw AppError(QStringLiteral("The database has run out of keys (%1).").arg(key));
    return static_cast<int32_t>(key);
}

} // namespace

int32_t RecordStore::insert(const QList<NewRow>& rows)
{
    // An empty list is refused here; otherwise keys.front() would have nothing to return.
    if (rows.isEmpty())
        throw AppError(QStringLiteral("There is nothing to store."));
    // Every row is checked before anything is written.
    QList<QVariantList> stored;
    // Conversion errors throw here, before transact opens the database.
    for (const NewRow& row : rows)
        stored << storedValues(row);

    std::vector<int32_t> keys;
    transact([&](DatabaseConnection& db) {
        // A machine brings several rows of one shape: prepare each shape once.
        QHash<QString, QSqlQuery> statements;
        // Shared by all rows of this insert, so a machine's parts naming the same vendor check it
        // once.
        QSet<std::pair<QString, int>> found;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const NewRow& row = rows.at(r);
            requireReferences(db, row, found);
            QStringList fields;
            QVariantList values;
            for (qsizetype i = 0; i < row.values.size(); ++i) {
                // The object's own value for the parent field is dropped, while stored is still
                // indexed by i, so fields and values stay aligned.
                if (row.values.at(i).first == row.parentField)
                    continue;
                fields << row.values.at(i).first;
                values << stored.at(r).at(i);
            }
            // row.parent must index an earlier row of the list, whose key is already in keys.
            if (row.parent >= 0) {
                fields << row.parentField;
                values << keys.at(static_cast<std::size_t>(row.parent));
            }
            const QString sql = insertSql(*row.table, fields);
            const QString what = QStringLiteral("Storing %1").arg(row.label);
            if (db.onServer()) {
                // One round trip a row: the server hands the new key back with the insert.
                const QString returning =
                    QStringLiteral(" RETURNING %1").arg(quoted(RecordStore::keyField(*row.table)));
                keys.push_back(
                    checkedKey(db.selectValue(sql + returning, values, what).toLongLong()));
                continue;
            }
            // On SQLite each distinct SQL text is prepared once and reused; rows differ in text
            // only by table and set of fields.
            auto statement = statements.find(sql);
            if (statement == statements.end())
                statement = statements.insert(sql, db.prepare(sql, QStringLiteral("Storing")));
            db.run(*statement, values, what);
            // lastInsertId is read right after this row's insert, before the next row runs.
            keys.push_back(checkedKey(db.lastInsertId()));
        }
    });
    // The first row's key is returned: the record itself, since its row always comes first.
    return keys.front();
}

void RecordStore::transact(const std::function<void(DatabaseConnection&)>& work)
{
    // Never the setting's writer, and never a database's maker: a library may run in a host
    // whose folder is not ours.
    const QString directory = ReadNetworkDirectory();
    // Without a directory nothing is opened and no database is looked for.
    if (directory.isEmpty())
        throw AppError(QStringLiteral("No database directory is set: the setting \"Network "
                                      "Directory\" is empty. Start Quillmoor once to set it."));
    // work runs inside a WriteTransaction, and commit is reached only when work returns without
    // throwing.
    InventoryDatabase::useExisting(directory, [&work](DatabaseConnection& db) {
        WriteTransaction transaction(db);
        work(db);
        transaction.commit();
    });
}

QString RecordStore::keyField(const TableDef& table)
{
    // Only the first field of a key made of several fields is used.
    return table.primaryKey.first();
}

QString RecordStore::customFieldType(const TableDef& table)
{
    // Tables not listed keep no custom values: the empty result makes append refuse custom values
    // and deleteWhere skip them.
    static const QHash<QString, QString> words = {
        {QStringLiteral("Computers"), QStringLiteral("Computers")},
        {QStringLiteral("Components"), QStringLiteral("Parts")},
        {QStringLiteral("Vendors"), QStringLiteral("Vendors")},
        {QStringLiteral("SoftwareProducts"), QStringLiteral("Products")},
        {QStringLiteral("SoftwareMedia"), QStringLiteral("Media")},
        {QStringLiteral("InstalledSoftware"), QStringLiteral("Installations")},
        {QStringLiteral("Service"), QStringLiteral("Servicing")},
    };
    return words.value(table.name());
}

bool RecordStore::exists(DatabaseConnection& db, const TableDef& table, int key)
{
    const QString sql = QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                            .arg(quoted(table.name()), quoted(keyField(table)));
    // A missing row gives a null value; a found row gives 1.
    return !db.selectValue(sql, {key}, QStringLiteral("Looking for the row")).isNull();
}

void RecordStore::requireRow(DatabaseConnection& db, const TableDef& table, int key)
{
    // A key below 1 is "none", whatever row an earlier version let have it.
    if (key < 1 || !exists(db, table, key))
        throw AppError(QStringLiteral("This %1 no longer exists: another user may have deleted it.")
                           .arg(rowName(table)));
}

void RecordStore::deleteWhere(DatabaseConnection& db, const TableDef& table, const QString& field,
                              int value)
{
    const QString what = QStringLiteral("Deleting from %1").arg(table.name());
    const QString fieldType = customFieldType(table);
    // The custom values of the rows about to go are deleted first, matched by FieldType and by
    // RecordID among the keys of rows where field equals value; once those rows are gone, the
    // subquery would find nothing.
    if (!fieldType.isEmpty()) {
        const TableDef& customValues = InventoryTable(QStringLiteral("CustomValues"));
        db.execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND %3 IN "
                                  "(SELECT %4 FROM %5 WHERE %6 = ?)")
                       .arg(quoted(customValues.name()), quoted(QStringLiteral("FieldType")),
                            quoted(QStringLiteral("RecordID")), quoted(keyField(table)),
                            quoted(table.name()), quoted(field)),
                   {fieldType, value}, what);
    }
    db.execute(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(quoted(table.name()), quoted(field)),
        {value}, what);
}

void RecordStore::updateWhere(DatabaseConnection& db, const TableDef& table, const QString& field,
                              int oldValue, int newValue)
{
    // The same field is both set and matched, e.g. VendorID 7 becomes NoID on every row that had
    // 7; with equal old and new values nothing changes.
    db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                   .arg(quoted(table.name()), quoted(field)),
               {newValue, oldValue}, QStringLiteral("Changing %1").arg(table.name()));
}

void RecordStore::updateRow(DatabaseConnection& db, const TableDef& table, int key,
                            const QString& field, const QVariant& value, const QString& what)
{
    // Changes one field of the row with that key; what names the step when it fails.
    db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                   .arg(quoted(table.name()), quoted(field), quoted(keyField(table))),
               {value, key}, what);
}
