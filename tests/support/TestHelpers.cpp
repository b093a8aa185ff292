/*
 * Test helpers that work on a DatabaseConnection or on the raw database file: they turn a raised
 * AppError into its text, dump rows as comparable texts, insert rows as an outside program would,
 * build a schema version 1 file, and damage a table page or an index. They also start helper
 * processes that answer with a ready line. damageTablePage closes its connection, by leaving a
 * scope, before it writes bytes into the file.
 */
#include "TestHelpers.h"

#include "core/AppError.h"
#include "data/Dataset.h"
#include "db/DatabaseConnection.h"
#include "db/SchemaBuilder.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>

QString errorOf(const std::function<void()>& action)
{
    // Only AppError is caught; any other exception passes through to the caller.
    try {
        action();
    } catch (const AppError& error) {
        return error.message();
    }
    return QString();
}

QString missingTableText(const QString& table)
{
    return QStringLiteral("The table \"%1\" is missing from the database: nothing can be read "
                          "from it. The database needs repair (Tools > Repair Databases), which "
                          "makes it anew, empty.")
        .arg(table);
}

QStringList rowTexts(DatabaseConnection& db, const QString& sql, const QVariantList& values)
{
    QStringList result;
    QSqlQuery query = db.select(sql, values, QStringLiteral("test"));
    while (query.next()) {
        QStringList fields;
        const QSqlRecord record = query.record();
        // Fields are named so a compared text shows which column changed; NULL is written out so
        // that it differs from an empty text.
        for (int i = 0; i < record.count(); ++i)
            fields << record.fieldName(i) + QLatin1Char('=') +
                          (query.value(i).isNull() ? QStringLiteral("NULL")
                                                   : query.value(i).toString());
        result << fields.join(QLatin1Char('|'));
    }
    return result;
}

QMap<QString, QStringList> tableRows(DatabaseConnection& db, const QList<TableDef>& tables)
{
    // The existence check differs per engine: on the server only the current schema counts, so a
    // same-named table elsewhere is ignored; a count of 0 skips the table without adding an entry
    // to the map.
    const QString present =
        db.onServer() ? QStringLiteral("SELECT count(*) FROM pg_class WHERE relname = ? "
                                       "AND relnamespace = current_schema()::regnamespace")
                      : QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE name = ?");
    QMap<QString, QStringList> rows;
    for (const TableDef& table : tables) {
        if (db.selectValue(present, {table.name()}, QStringLiteral("Looking")).toInt() == 0)
            continue;
        QSqlQuery query = db.select(
            QStringLiteral("SELECT * FROM %1 ORDER BY %2")
                .arg(SchemaBuilder::quoted(table.name()), SchemaBuilder::orderByKey(table)),
            {}, QStringLiteral("Dumping"));
        QStringList& list = rows[table.name()];
        while (query.next()) {
            QStringList values;
            for (int i = 0; i < table.fields.size(); ++i)
                values << query.value(i).toString();
            list << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

int insertRow(DatabaseConnection& db, const QString& table, const QVariantMap& values)
{
    QStringList names;
    // A QVariantMap gives keys() and values() in the same key order, so each placeholder matches
    // its column; for example, {b:2, a:1} gives ("a", "b") VALUES (?, ?) bound to 1, 2.
    for (const QString& name : values.keys())
        names << QLatin1Char('"') + name + QLatin1Char('"');
    db.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                   .arg(table, names.join(QLatin1String(", ")),
                        QStringList(values.size(), QStringLiteral("?")).join(QLatin1String(", "))),
               values.values(), QStringLiteral("test insert"));
    return int(db.lastInsertId());
}

QStringList columnValues(Dataset& dataset, const QString& field)
{
    // last() is called before rowCount(), so the count is taken after reading to the end.
    dataset.last();
    QStringList values;
    for (int row = 0; row < dataset.rowCount(); ++row)
        values << dataset.valueAt(row, field).toString();
    return values;
}

void createVersion1Database(const QString& file, const QList<TableDef>& tables,
                            const QStringList& statements)
{
    // Tables are made with version 1 definitions, and user_version marks the file as version 1
    // before the extra statements run, so those statements run on a file that already claims the
    // old version.
    DatabaseConnection db(file, DatabaseConnection::OpenMode::CreateFile);
    db.useWriteAheadLog();
    const QString what = QStringLiteral("Making a version 1 database");
    for (const TableDef& table : tables) {
        db.execute(SchemaBuilder::createTable(table, 1), {}, what);
        for (const QString& index : SchemaBuilder::createIndexes(table))
            db.execute(index, {}, what);
    }
    db.execute(QStringLiteral("PRAGMA user_version = 1"), {}, what);
    for (const QString& statement : statements)
        db.execute(statement, {}, what);
}

int damageTablePage(const QString& file, const QString& table)
{
    QList<int> leaves;
    qint64 pageSize = 0;
    {
        DatabaseConnection db(file);
        const QString what = QStringLiteral("Finding a page to damage");
        // The truncating checkpoint moves every logged page into the main file, so the bytes
        // overwritten below are the ones SQLite reads.
        db.selectValue(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), {}, what);
        pageSize = db.selectValue(QStringLiteral("PRAGMA page_size"), {}, what).toLongLong();
        // dbstat lists the b-tree pages by name, so only the table's own pages are picked, not its
        // indexes, which have names of their own.
        QSqlQuery query = db.select(QStringLiteral("SELECT pageno FROM dbstat WHERE name = ? AND "
                                                   "pagetype = 'leaf' ORDER BY pageno"),
                                    {table}, what);
        while (DatabaseConnection::next(query, what))
            leaves << query.value(0).toInt();
    }
    // With fewer than three leaves there is no middle page that is neither the first nor the last.
    if (leaves.size() < 3 || pageSize <= 0)
        return 0;
    // For example, leaves {4, 7, 9, 12} give index 2, page 9; with a 4096-byte page the write
    // starts at (9-1)*4096+2048 = 34816 and zeroes 2048 bytes.
    const int page = leaves.at(leaves.size() / 2);
    QFile out(file);
    if (!out.open(QIODevice::ReadWrite) || !out.seek((page - 1) * pageSize + pageSize / 2) ||
        out.write(QByteArray(int(pageSize / 2), '\0')) != pageSize / 2)
        return 0;
    return page;
}

void dropIndexEntries(const QString& file, const QString& index, const QString& keptRows)
{
    DatabaseConnection db(file);
    const QString what = QStringLiteral("Damaging the index \"%1\"").arg(index);
    const QString sql =
        db.selectValue(QStringLiteral("SELECT sql FROM sqlite_schema WHERE name = ?"), {index},
                       what)
            .toString();
    if (sql.isEmpty())
        throw AppError(QStringLiteral("%1 failed: there is no such index.").arg(what));
    db.execute(QStringLiteral("DROP INDEX %1").arg(SchemaBuilder::quoted(index)), {}, what);
    // The index is rebuilt as a partial index holding only the kept rows.
    db.execute(sql + QStringLiteral(" WHERE ") + keptRows, {}, what);
    // Writing the original definition back into the schema table, while the schema is writable,
    // makes the file claim a full index while its b-tree holds only the kept rows' entries.
    db.execute(QStringLiteral("PRAGMA writable_schema = ON"), {}, what);
    db.execute(QStringLiteral("UPDATE sqlite_schema SET sql = ? WHERE name = ?"), {sql, index},
               what);
    db.execute(QStringLiteral("PRAGMA writable_schema = OFF"), {}, what);
}

std::unique_ptr<QProcess> startReadyProcess(const QString& program, const QStringList& arguments,
                                            const QProcessEnvironment& environment)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(program, arguments);
    // Waits up to 10 seconds for the start, then up to 30 seconds for each chunk of output until a
    // whole line is there; that first line, trimmed, must be exactly ready.
    if (!process->waitForStarted(10000))
        return nullptr;
    while (!process->canReadLine()) {
        if (!process->waitForReadyRead(30000))
            return nullptr;
    }
    if (process->readLine().trimmed() != "ready")
        return nullptr;
    return process;
}
