#include "RecordStore.h"

#include "InventoryDatabase.h"
#include "TableDefinitions.h"
#include "VXCommon.h"
#include "core/AppError.h"
#include "db/StoredValue.h"
#include "db/WriteTransaction.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>

#include <limits>
#include <vector>

namespace {

const QVariant* valueOf(const RecordStore::NewRow& row, const QString& field)
{
    for (const auto& [name, value] : row.values) {
        if (name == field)
            return &value;
    }
    return nullptr;
}

void check(const RecordStore::NewRow& row)
{
    for (const auto& [name, value] : row.values) {
        const FieldDef* field = row.table->field(name);
        if (!field)
            throw AppError(QStringLiteral("%1: the table %2 has no field \"%3\".")
                               .arg(row.label, row.table->name(), name));
        // Sizes count characters, as the store does, not UTF-16 units.
        const qsizetype length = value.toString().toUcs4().size();
        if (field->type == FieldType::Alpha && length > field->size)
            throw AppError(
                QStringLiteral("%1: \"%2\" holds at most %3 characters; this one has %4.")
                    .arg(row.label, name)
                    .arg(field->size)
                    .arg(length));
        // The store keeps four-digit years; any other date would be lost on the way.
        const QDate date = value.toDate();
        if (field->type == FieldType::Date && date.isValid() &&
            (date.year() < 1 || date.year() > 9999))
            throw AppError(QStringLiteral("%1: \"%2\" must be a date between the years 1 and 9999.")
                               .arg(row.label, name));
    }
    for (const FieldDef& field : row.table->fields) {
        if (!field.required || field.type == FieldType::Autoincrement ||
            field.name == row.parentField)
            continue;
        const QVariant* value = valueOf(row, field.name);
        if (!value || StoredValue::isBlank(*value))
            throw AppError(
                QStringLiteral("%1: \"%2\" must not be empty.").arg(row.label, field.name));
    }
}

QString insertSql(const TableDef& table, const QStringList& fields)
{
    QStringList names;
    for (const QString& field : fields)
        names << RecordStore::quoted(field);
    const QString marks = QStringList(fields.size(), QStringLiteral("?")).join(QLatin1Char(','));
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(RecordStore::quoted(table.name()), names.join(QLatin1Char(',')), marks);
}

int32_t newKey(DatabaseConnection& db)
{
    const qint64 key = db.lastInsertId();
    if (key <= 0 || key > std::numeric_limits<int32_t>::max())
        throw AppError(QStringLiteral("The database has run out of keys (%1).").arg(key));
    return static_cast<int32_t>(key);
}

} // namespace

int32_t RecordStore::insert(const QList<NewRow>& rows)
{
    if (rows.isEmpty())
        throw AppError(QStringLiteral("There is nothing to store."));
    for (const NewRow& row : rows)
        check(row);

    std::vector<int32_t> keys;
    transact([&](DatabaseConnection& db) {
        // A machine brings several rows of one shape: prepare each shape once.
        QHash<QString, QSqlQuery> statements;
        for (const NewRow& row : rows) {
            QStringList fields;
            QVariantList values;
            for (const auto& [name, value] : row.values) {
                if (name == row.parentField)
                    continue;
                fields << name;
                values << value;
            }
            if (row.parent >= 0) {
                fields << row.parentField;
                values << keys.at(static_cast<std::size_t>(row.parent));
            }
            const QString sql = insertSql(*row.table, fields);
            auto statement = statements.find(sql);
            if (statement == statements.end())
                statement = statements.insert(sql, db.prepare(sql, QStringLiteral("Storing")));
            db.run(*statement, values, QStringLiteral("Storing %1").arg(row.label));
            keys.push_back(newKey(db));
        }
    });
    return keys.front();
}

void RecordStore::transact(const std::function<void(DatabaseConnection&)>& work)
{
    const std::unique_ptr<DatabaseConnection> db = InventoryDatabase::open(GetNetworkDirectory());
    WriteTransaction transaction(*db);
    work(*db);
    transaction.commit();
}

QString RecordStore::keyField(const TableDef& table)
{
    return table.primaryKey.first();
}

QString RecordStore::customFieldType(const TableDef& table)
{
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
    return !db.selectValue(sql, {key}, QStringLiteral("Looking for the row")).isNull();
}

void RecordStore::deleteWhere(DatabaseConnection& db, const TableDef& table, const QString& field,
                              int value)
{
    const QString what = QStringLiteral("Deleting from %1").arg(table.name());
    const QString fieldType = customFieldType(table);
    if (!fieldType.isEmpty()) {
        const TableDef& customValues = InventoryTable(QStringLiteral("CustomValues"));
        db.execute(QStringLiteral("DELETE FROM %1 WHERE \"FieldType\" = ? AND \"RecordID\" IN "
                                  "(SELECT %2 FROM %3 WHERE %4 = ?)")
                       .arg(quoted(customValues.name()), quoted(keyField(table)),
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
    db.execute(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                   .arg(quoted(table.name()), quoted(field)),
               {newValue, oldValue}, QStringLiteral("Changing %1").arg(table.name()));
}

QString RecordStore::quoted(const QString& identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}
