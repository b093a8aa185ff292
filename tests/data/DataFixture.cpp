/*
 * Builds and tears down the hand-made test database. On SQLite it is a file in a temporary
 * directory made by fixed statements; when TestDatabaseServer reports a server, SchemaBuilder
 * makes the tables from this file's TableDefs. Each fixture holds two connections: `other`, a raw
 * QSqlDatabase with a connection name unique to that fixture, and `db`, a DatabaseConnection. On
 * SQLite `other` opens first and creates the tables before `db` opens; on a server `db` opens
 * first and creates them. Every helper runs on `other` and passes its SQL through sql(), which
 * changes the text only on a server.
 */
#include "DataFixture.h"

#include "TestDatabaseServer.h"
#include "db/SchemaBuilder.h"
#include "db/ServerAddress.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace {
// Counts the fixtures made in this process, so each fixture's connection name differs; Qt keys its
// connections by name, and adding one under a live name replaces the old connection.
int connectionCount = 0;

// Shorthands for FieldDef. alpha carries its own size, while the key and integer fields use size
// 1. The key is the required autoincrement ID that starts every table.
FieldDef alpha(const QString& name, int size, bool required = false)
{
    return {name, FieldType::Alpha, size, required};
}
FieldDef key()
{
    return {QStringLiteral("ID"), FieldType::Autoincrement, 1, true};
}
FieldDef integer(const QString& name, bool required = false)
{
    return {name, FieldType::LongInteger, 1, required};
}

// The SQLite tables, written to match the TableDefs below. Each index lists ID after its own
// column, and the name indexes use COLLATE NOCASE so they compare without regard to case. Only the
// SQLite path runs these statements.
const char* const Schema[] = {
    "CREATE TABLE Computers (ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT NOT NULL, "
    "\"Serial Number\" TEXT, \"Desk/User\" TEXT, VendorID INTEGER, \"Purchase Date\" TEXT, "
    "Notes TEXT, Status TEXT)",
    "CREATE INDEX \"Computers.ComputerName\" ON Computers (Name COLLATE NOCASE, ID)",
    "CREATE TABLE Vendors (ID INTEGER PRIMARY KEY AUTOINCREMENT, Organisation TEXT NOT NULL)",
    "CREATE INDEX \"Vendors.Vendor\" ON Vendors (Organisation COLLATE NOCASE, ID)",
    "CREATE TABLE Components (ID INTEGER PRIMARY KEY AUTOINCREMENT, ComputerID INTEGER, "
    "Description TEXT NOT NULL)",
    "CREATE INDEX \"Components.Computer\" ON Components (ComputerID, ID)",
    "CREATE TABLE Service (ID INTEGER PRIMARY KEY AUTOINCREMENT, ItemID INTEGER, "
    "Done INTEGER NOT NULL, Technician TEXT)",
    "CREATE INDEX \"Service.Item\" ON Service (ItemID, ID)",
};

// Opens the named connection that becomes `other`. On a server the options come from the
// connection file; on SQLite the file is opened directly with a 5000 ms busy timeout, so a write
// waits while the other connection holds a lock. Any failure to open stops the whole run through
// qFatal.
QSqlDatabase connect(const QString& file, const QString& name)
{
    QSqlDatabase db;
    if (DataFixture::onServer()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setConnectOptions(ServerAddress::fromFile(file).connectionString());
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    }
    if (!db.open())
        qFatal("cannot open the fixture database: %s", qPrintable(db.lastError().text()));
    return db;
}
} // namespace

bool DataFixture::onServer()
{
    return TestDatabaseServer::onServer();
}

// On a server, walks every match in order and copies the text between matches unchanged. Group 1
// takes a whole quoted string or identifier, so names inside it are skipped; group 2 takes a bare
// fixture name and wraps it in double quotes. Example: SELECT max(ID) FROM Computers WHERE Name =
// 'ID' becomes SELECT max("ID") FROM "Computers" WHERE "Name" = 'ID'.
QString DataFixture::sql(const QString& statement)
{
    if (!onServer())
        return statement;
    // A plain name outside quotes and string literals; the longer names first.
    static const QRegularExpression names(QStringLiteral(
        R"re(('(?:[^']|'')*'|"(?:[^"]|"")*")|\b(Computers|ComputerID|Components|Description|)re"
        R"re(Organisation|Technician|VendorID|Vendors|Service|Status|ItemID|Notes|Name|Done|ID)\b)re"));
    QString out;
    qsizetype at = 0;
    for (auto it = names.globalMatch(statement); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(statement).mid(at, m.capturedStart() - at);
        // Only a bare name from group 2 gets quotes; a quoted piece matched by group 1 is copied
        // as it stands.
        out += m.hasCaptured(2) && !m.captured(2).isEmpty()
                   ? QLatin1Char('"') + m.captured(2) + QLatin1Char('"')
                   : m.captured(0);
        at = m.capturedEnd();
    }
    // Adds the text after the last match, or the whole statement when nothing matched.
    return out + statement.mid(at);
}

DataFixture::DataFixture()
{
    const int n = ++connectionCount;
    m_otherName = QStringLiteral("fixture-other-%1").arg(n);
    if (onServer()) {
        // On a server the temporary directory holds the connection file, so m_file names that file
        // and not a database.
        TestDatabaseServer::prepareDirectory(m_dir.path());
        m_file = m_dir.filePath(QStringLiteral("Corvantis.server"));
        db = connect();
        // The tables are created through the datasets' connection, and `other` opens only after
        // they exist.
        SchemaBuilder::create(*db, {computers(), vendors(), components(), service()});
        other = ::connect(m_file, m_otherName);
        return;
    }
    m_file = m_dir.filePath(QStringLiteral("Corvantis.sqlite"));
    // `other` opens first and runs the fixed schema; `db` opens only afterwards, so it sees the
    // finished tables.
    other = ::connect(m_file, m_otherName);
    for (const char* statement : Schema)
        exec(QString::fromLatin1(statement));
    db = connect();
}

// Each call makes a new DatabaseConnection to the same database; on a server it is built from the
// connection file and passed the given name.
std::unique_ptr<DatabaseConnection> DataFixture::connect() const
{
    if (onServer())
        return std::make_unique<DatabaseConnection>(ServerAddress::fromFile(m_file),
                                                    QStringLiteral("tst_data"));
    return std::make_unique<DatabaseConnection>(m_file);
}

DataFixture::~DataFixture()
{
    // The destructor releases `db` first. `other` is then closed and reset to an empty handle
    // before its name is removed, because removeDatabase warns while a QSqlDatabase for that name
    // is still alive.
    db.reset();
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_otherName);
}

TableDef DataFixture::computers()
{
    // Lists the same columns, in the same order, as the hand-written Computers table; Name is
    // required and the ComputerName index is over Name.
    TableDef t;
    t.fileName = QStringLiteral("Computers.DB");
    t.fields = {key(),
                alpha(QStringLiteral("Name"), 50, true),
                alpha(QStringLiteral("Serial Number"), 50),
                alpha(QStringLiteral("Desk/User"), 20),
                integer(QStringLiteral("VendorID")),
                {QStringLiteral("Purchase Date"), FieldType::Date, 1, false},
                {QStringLiteral("Notes"), FieldType::Memo, 1, false},
                alpha(QStringLiteral("Status"), 16)};
    t.primaryKey = {QStringLiteral("ID")};
    t.indexes = {{QStringLiteral("ComputerName"), QStringLiteral("Name"), 257}};
    return t;
}

TableDef DataFixture::vendors()
{
    TableDef t;
    t.fileName = QStringLiteral("Vendors.DB");
    // Only Organisation is added to the key, and it is required, matching its NOT NULL column.
    t.fields = {key(), alpha(QStringLiteral("Organisation"), 50, true)};
    t.primaryKey = {QStringLiteral("ID")};
    t.indexes = {{QStringLiteral("Vendor"), QStringLiteral("Organisation"), 256}};
    return t;
}

TableDef DataFixture::components()
{
    TableDef t;
    t.fileName = QStringLiteral("Components.DB");
    t.fields = {key(), integer(QStringLiteral("ComputerID")),
                alpha(QStringLiteral("Description"), 50, true)};
    t.primaryKey = {QStringLiteral("ID")};
    t.indexes = {{QStringLiteral("Computer"), QStringLiteral("ComputerID"), 256}};
    return t;
}

TableDef DataFixture::service()
{
    TableDef t;
    t.fileName = QStringLiteral("Service.DB");
    // Done is a required Logical field, which the SQLite table holds as an INTEGER.
    t.fields = {key(),
                integer(QStringLiteral("ItemID")),
                {QStringLiteral("Done"), FieldType::Logical, 1, true},
                alpha(QStringLiteral("Technician"), 50)};
    t.primaryKey = {QStringLiteral("ID")};
    t.indexes = {{QStringLiteral("Item"), QStringLiteral("ItemID"), 257}};
    return t;
}

void DataFixture::exec(const QString& sql, const QVariantList& values)
{
    // Runs on `other`, the connection that stands for another program writing the same data.
    exec(other, sql, values);
}

// Any failure goes through QFAIL, which returns from this helper only, with the statement's text
// added to the error message.
void DataFixture::exec(QSqlDatabase& connection, const QString& sql, const QVariantList& values)
{
    QSqlQuery query(connection);
    const QString text = DataFixture::sql(sql);
    // The server prepares no BEGIN or COMMIT: a statement without values runs as it stands.
    if (values.isEmpty() && onServer()) {
        if (!query.exec(text))
            QFAIL(qPrintable(query.lastError().text() + QLatin1String(": ") + text));
        return;
    }
    // In all other cases the statement is prepared and the values are bound by position, in the
    // order of the ? marks.
    if (!query.prepare(text))
        QFAIL(qPrintable(query.lastError().text() + QLatin1String(": ") + text));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        QFAIL(qPrintable(query.lastError().text() + QLatin1String(": ") + text));
}

// Runs on `other` with the same positional binding. A statement that fails, or that returns no
// row, gives an invalid QVariant instead of failing the test.
QVariant DataFixture::value(const QString& sql, const QVariantList& values)
{
    QSqlQuery query(other);
    query.prepare(DataFixture::sql(sql));
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec() || !query.next())
        return {};
    return query.value(0);
}

int DataFixture::addComputer(const QString& name, const QVariantList& more)
{
    // more: serial, desk/user, vendor, purchase date, notes, status (as many as given)
    static const QStringList columns = {QStringLiteral("\"Serial Number\""),
                                        QStringLiteral("\"Desk/User\""),
                                        QStringLiteral("VendorID"),
                                        QStringLiteral("\"Purchase Date\""),
                                        QStringLiteral("Notes"),
                                        QStringLiteral("Status")};
    QStringList names = {QStringLiteral("Name")};
    // Only as many optional columns are named as there are values, so each value fills the next
    // listed column and the rest stay NULL. For example, more = {serial, desk, 7} inserts Name,
    // "Serial Number", "Desk/User" and VendorID with four ? marks.
    names << columns.mid(0, more.size());
    QVariantList values = {name};
    values << more;
    exec(QStringLiteral("INSERT INTO Computers (%1) VALUES (%2)")
             .arg(names.join(QLatin1String(", ")),
                  QStringList(values.size(), QStringLiteral("?")).join(QLatin1String(", "))),
         values);
    // The new key is read back as the largest ID in the table.
    return value(QStringLiteral("SELECT max(ID) FROM Computers")).toInt();
}

int DataFixture::addVendor(const QString& organisation)
{
    exec(QStringLiteral("INSERT INTO Vendors (Organisation) VALUES (?)"), {organisation});
    return value(QStringLiteral("SELECT max(ID) FROM Vendors")).toInt();
}

int DataFixture::addComponent(int computerId, const QString& description)
{
    exec(QStringLiteral("INSERT INTO Components (ComputerID, Description) VALUES (?, ?)"),
         {computerId, description});
    return value(QStringLiteral("SELECT max(ID) FROM Components")).toInt();
}

int DataFixture::addService(int itemId, bool done, const QString& technician)
{
    exec(QStringLiteral("INSERT INTO Service (ItemID, Done, Technician) VALUES (?, ?, ?)"),
         {itemId, done ? 1 : 0, technician.isEmpty() ? QVariant() : QVariant(technician)});
    return value(QStringLiteral("SELECT max(ID) FROM Service")).toInt();
}

void DataFixture::addComputers(int count)
{
    // One prepared insert is reused for every row between BEGIN and COMMIT. These two statements
    // have no values, so on a server exec runs them directly.
    exec(QStringLiteral("BEGIN"));
    QSqlQuery insert(other);
    insert.prepare(sql(QStringLiteral("INSERT INTO Computers (Name) VALUES (?)")));
    for (int i = 1; i <= count; ++i) {
        // Names are padded to six digits, so i = 42 gives M000042 and name order matches insert
        // order.
        insert.bindValue(0, QStringLiteral("M%1").arg(i, 6, 10, QLatin1Char('0')));
        insert.exec();
    }
    exec(QStringLiteral("COMMIT"));
}

// Gives bytes that can be compared before and after an operation to show whether anything was
// written.
QByteArray DataFixture::fileBytes() const
{
    if (onServer()) {
        // No file: every row of every table stands for it.
        QByteArray rows;
        for (const TableDef& table : {computers(), vendors(), components(), service()}) {
            QSqlQuery query(other);
            query.exec(QStringLiteral("SELECT * FROM %1 ORDER BY \"ID\"")
                           .arg(SchemaBuilder::quoted(table.name())));
            while (query.next()) {
                for (int c = 0; c < table.fields.size(); ++c)
                    rows += query.value(c).toString().toUtf8() + (query.isNull(c) ? "~" : "|");
                rows += '\n';
            }
        }
        return rows;
    }
    // On SQLite these are the raw bytes of the database file.
    QFile file(m_file);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}
