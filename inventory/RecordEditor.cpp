/*
 * Reads and writes one table row for an edit dialog without locking it. The constructor checks the
 * dialog's columns and the key against the table definition. locate() loads the row's stored
 * values into m_stored, and value() turns them back into value form. post() sends a single UPDATE
 * that succeeds only while each changed column still holds what locate() read, then records the
 * new values in m_stored. locate() must succeed before value() or post() return or write anything.
 */
#include "RecordEditor.h"

#include "core/AppError.h"
#include "db/DatabaseConnection.h"
#include "db/StoredValue.h"
#include "db/WriteTransaction.h"

#include <QSqlQuery>

namespace {

// Stored values compare by their text: SQLite hands back integers as qlonglong where the
// dialog has int, and dates as ISO text where the dialog has the same text from toStored.
bool sameStored(const QVariant& a, const QVariant& b)
{
    // A null equals only another null, so a NULL stored blank and an entered value always count as
    // a change.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a.toString() == b.toString();
}

} // namespace

RecordEditor::RecordEditor(DatabaseConnection& db, const TableDef& table, const QString& keyColumn,
                           const QStringList& columns, const QString& recordName)
    : m_db(db), m_table(table), m_keyColumn(keyColumn), m_columns(columns), m_recordName(recordName)
{
    // The key is checked along with the columns, so quoted() only ever wraps names that the table
    // definition holds.
    for (const QString& column : m_columns + QStringList{m_keyColumn}) {
        if (!m_table.field(column))
            throw AppError(
                QStringLiteral("The table %1 has no field \"%2\".").arg(m_table.name(), column));
    }
}

QString RecordEditor::quoted(const QString& identifier) const
{
    // Identifiers come only from the table definitions (checked in the constructor).
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

bool RecordEditor::locate(int key)
{
    QStringList selected;
    for (const QString& column : m_columns)
        selected << quoted(column);
    QSqlQuery query = m_db.select(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
            .arg(selected.join(QStringLiteral(", ")), quoted(m_table.name()), quoted(m_keyColumn)),
        {key}, QStringLiteral("Reading the %1").arg(m_recordName));
    // On a miss the key becomes -1 and m_stored is emptied, so value() then returns an invalid
    // QVariant and post() throws.
    m_located = query.next();
    m_key = m_located ? key : -1;
    m_stored.clear();
    if (m_located) {
        // The SELECT lists m_columns in order, so result index i belongs to m_columns.at(i).
        for (int i = 0; i < m_columns.size(); ++i)
            m_stored.insert(m_columns.at(i), query.value(i));
    }
    return m_located;
}

QVariant RecordEditor::value(const QString& column) const
{
    const FieldDef* field = m_table.field(column);
    if (!m_located || !field || !m_stored.contains(column))
        return QVariant();
    return StoredValue::fromStored(m_stored.value(column), field->type);
}

void RecordEditor::post(const QHash<QString, QVariant>& values)
{
    if (!m_located)
        throw AppError(QStringLiteral("No %1 is being edited.").arg(m_recordName));
    QStringList assignments;
    QStringList checks;
    QVariantList newValues;
    QVariantList oldValues;
    QHash<QString, QVariant> written;
    for (const QString& column : m_columns) {
        if (!values.contains(column))
            continue;
        // The comparison is made in stored form: a dialog int 5 and SQLite's qlonglong 5 both read
        // as "5", so that column is skipped.
        const QVariant stored = StoredValue::toStored(values.value(column));
        const QVariant before = m_stored.value(column);
        if (sameStored(stored, before))
            continue;
        assignments << quoted(column) + QStringLiteral(" = ?");
        // IS rather than = lets an old NULL match, since "x = NULL" is never true while "x IS
        // NULL" is.
        checks << quoted(column) + QStringLiteral(" IS ?");
        newValues << stored;
        oldValues << before;
        written.insert(column, stored);
    }
    if (assignments.isEmpty())
        return;

    const QString what = QStringLiteral("Saving the %1").arg(m_recordName);
    WriteTransaction transaction(m_db);
    // The bound values follow the placeholders: new values, then the key, then old values.
    // Changing Phone and Fax gives "SET Phone = ?, Fax = ? WHERE ID = ? AND Phone IS ? AND Fax IS
    // ?" with five values.
    const int changed =
        m_db.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ? AND %4")
                         .arg(quoted(m_table.name()), assignments.join(QStringLiteral(", ")),
                              quoted(m_keyColumn), checks.join(QStringLiteral(" AND "))),
                     newValues + QVariantList{m_key} + oldValues, what);
    // No row changed means either the row is gone or a checked column differs. A second SELECT on
    // the key alone tells the two apart for the message.
    if (changed == 0) {
        const bool exists = !m_db.selectValue(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                                                  .arg(quoted(m_table.name()), quoted(m_keyColumn)),
                                              {m_key}, what)
                                 .isNull();
        if (!exists)
            throw AppError(QStringLiteral("This %1 no longer exists: another user has deleted "
                                          "it. Your changes were not saved.")
                               .arg(m_recordName));
        throw AppError(QStringLiteral("Another user has changed this %1 since you opened it. "
                                      "Your changes were not saved; cancel and open it again "
                                      "to see the other changes.")
                           .arg(m_recordName));
    }
    transaction.commit();
    // m_stored changes only after the commit, so a failed post keeps the values as read, and a
    // later post checks against what this post wrote.
    for (auto it = written.cbegin(); it != written.cend(); ++it)
        m_stored.insert(it.key(), it.value());
}
