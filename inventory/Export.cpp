#include "Export.h"

#include "InventoryDatabase.h"
#include "TableDefinitions.h"
#include "core/AppError.h"
#include "data/FieldValue.h"
#include "db/DatabaseConnection.h"
#include "db/SchemaCheck.h"
#include "sheet/SheetWriter.h"

#include <QHash>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>

#include <vector>

namespace {

// Rows written between two calls of the keep-alive callback.
constexpr int KeepAliveRows = 2048;

QList<ExportSheet> makeSheets()
{
    return {
        {"Computers",
         "Computers",
         "Computers",
         {"ID", "Name", "Description", "Serial Number", "Location", "Desk/User", "VendorID", "Make",
          "Model", "Purchase Date", "Warranty Details", "Next Service", "Notes", "Status"}},
        {"Installed Software",
         "InstalledSoftware",
         "Installations",
         {"ID", "ComputerID", "ProductID", "Notes"}},
        {"Hardware Components",
         "Components",
         "Parts",
         {"ID", "ComputerID", "Description", "Serial Number", "VendorID", "Make", "Model",
          "Purchase Date", "Warranty Details", "Notes"}},
        {"Vendors",
         "Vendors",
         "Vendors",
         {"ID", "Organisation", "Postal Address", "Physical Address", "Contact", "Phone", "Fax",
          "E-mail", "Notes"}},
        {"Software Products",
         "SoftwareProducts",
         "Products",
         {"ProductID", "Publisher", "ProductName", "Version", "Platform", "Notes"}},
        {"Software Media",
         "SoftwareMedia",
         "Media",
         {"MediaID", "ProductID", "VendorID", "Media", "SerialNo", "Licenses", "Notes"}},
        {"Service Logs",
         "Service",
         "Servicing",
         {"ID", "ComputerID", "ItemID", "SoftwareID", "Service Date", "Repair Date", "VendorID",
          "Technician", "Details", "Done"}},
    };
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

// The fields' definitions, in the sheet's order. A name the table lacks is a fault of the sheet
// list, raised rather than exported as an empty column.
QList<FieldDef> columnsOf(const ExportSheet& sheet, const TableDef& table)
{
    QList<FieldDef> columns;
    for (const QString& name : sheet.fields) {
        const FieldDef* field = table.field(name);
        if (!field)
            throw AppError(QStringLiteral("The table %1 has no field %2.").arg(table.name(), name));
        columns.append(*field);
    }
    return columns;
}

QString mainSelect(const ExportSheet& sheet, const TableDef& table)
{
    QStringList names;
    for (const QString& name : sheet.fields)
        names.append(quoted(name));
    return QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
        .arg(names.join(QLatin1String(", ")), quoted(table.name()),
             quoted(table.primaryKey.first()));
}

// A stored value as its cell shows it. Text and numbers are taken as they are; dates and Logical
// go through the grids' own conversion, so the export shows them as the windows do.
QString cellText(FieldType type, const QVariant& stored)
{
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo:
        return stored.toString();
    case FieldType::LongInteger:
    case FieldType::Autoincrement:
        return stored.isNull() ? QString() : QString::number(stored.toLongLong());
    case FieldType::Date:
    case FieldType::Logical:
        break;
    }
    return FieldValue::displayText(FieldValue::fromStorage(type, stored));
}

void checkRead(const QSqlQuery& query, const ExportSheet& sheet)
{
    if (query.lastError().isValid())
        throw AppError(QStringLiteral("Reading %1 for the export failed: %2")
                           .arg(sheet.sheetName, DatabaseConnection::errorText(query)));
}

// The custom fields of a kind: their Descriptions in ID order, and the column each ID's values go
// to (counted from `firstColumn`).
struct CustomColumns
{
    QStringList headers;
    QHash<int, int> columnOf;
};

CustomColumns customColumns(DatabaseConnection& db, const ExportSheet& sheet, int firstColumn)
{
    CustomColumns custom;
    QSqlQuery query =
        db.select(QStringLiteral("SELECT \"ID\", \"Description\" FROM \"CustomFields\" "
                                 "WHERE \"FieldType\" = ? ORDER BY \"ID\""),
                  {sheet.fieldType}, QStringLiteral("Reading the custom fields"));
    while (query.next()) {
        custom.columnOf.insert(query.value(0).toInt(), firstColumn + int(custom.headers.size()));
        custom.headers.append(query.value(1).toString());
    }
    checkRead(query, sheet);
    return custom;
}

struct CustomValue
{
    qint64 record;
    int field;
    QString text;
};

// The custom values of a kind in index order: by record, then as they were added. Read whole
// before the records, as a server connection serves one statement's rows at a time.
std::vector<CustomValue> customValues(DatabaseConnection& db, const ExportSheet& sheet)
{
    QSqlQuery query = db.select(
        QStringLiteral("SELECT \"RecordID\", \"CustomFieldID\", \"Value\" FROM \"CustomValues\" "
                       "WHERE \"FieldType\" = ? ORDER BY \"RecordID\", \"ID\""),
        {sheet.fieldType}, QStringLiteral("Reading the custom values"));
    std::vector<CustomValue> values;
    while (query.next())
        values.push_back(
            {query.value(0).toLongLong(), query.value(1).toInt(), query.value(2).toString()});
    checkRead(query, sheet);
    return values;
}

} // namespace

const QList<ExportSheet>& ExportSheets()
{
    static const QList<ExportSheet> sheets = makeSheets();
    return sheets;
}

void RequireExportTables(DatabaseConnection& db)
{
    QStringList tables{QStringLiteral("CustomFields"), QStringLiteral("CustomValues")};
    for (const ExportSheet& sheet : ExportSheets())
        tables << sheet.tableName;
    // A missing table reads as the connection's empty stand-in, and a statement read through an
    // index lacking entries leaves rows out: either would export a short sheet as a whole one.
    InventoryDatabase::requireTables(db, {}, tables);
    if (!db.onServer())
        SchemaCheck::requireSoundPages(db.handle(), tables,
                                       QStringLiteral("Reading the inventory for the export"));
}

TQuorbyExport::TQuorbyExport(QString filePath, StatusLine status, KeepAlive keepAlive)
    : m_filePath(std::move(filePath)), m_status(std::move(status)),
      m_keepAlive(std::move(keepAlive))
{}

TQuorbyExport::~TQuorbyExport() = default;

void TQuorbyExport::OpenWorkbook()
{
    try {
        m_writer = SheetWriter::create(m_filePath);
        m_success = true;
    } catch (const std::exception& e) {
        writerFailed(QString::fromUtf8(e.what()));
    }
}

void TQuorbyExport::AddWorksheet(const QString& name)
{
    if (!m_success)
        return;
    try {
        m_writer->addSheet(name);
    } catch (const std::exception& e) {
        writerFailed(QString::fromUtf8(e.what()));
    }
}

void TQuorbyExport::ExportTable(DatabaseConnection& db, const ExportSheet& sheet)
{
    if (!m_success)
        return;
    const TableDef& table = InventoryTable(sheet.tableName);
    const QList<FieldDef> columns = columnsOf(sheet, table);
    const int fieldCount = int(columns.size());
    const CustomColumns custom = customColumns(db, sheet, fieldCount);
    const QStringList headers = sheet.fields + custom.headers;
    // The custom values are linked by the table's key, which must be one of the columns.
    const int keyColumn = int(sheet.fields.indexOf(table.primaryKey.first()));
    if (keyColumn < 0)
        throw AppError(QStringLiteral("The worksheet %1 lacks the key of %2.")
                           .arg(sheet.sheetName, table.name()));

    for (int column = 0; column < headers.size(); ++column) {
        if (!put(0, column, headers.at(column), sheet.sheetName, headers.at(column)))
            return;
    }

    const std::vector<CustomValue> values = customValues(db, sheet);
    auto value = values.cbegin();
    QSqlQuery records =
        db.select(mainSelect(sheet, table), {}, QStringLiteral("Reading %1").arg(sheet.sheetName));

    int row = 1;
    while (records.next()) {
        for (int column = 0; column < fieldCount; ++column) {
            if (!put(row, column, cellText(columns.at(column).type, records.value(column)),
                     sheet.sheetName, headers.at(column)))
                return;
        }
        // Both are in key order: skip values of records that are gone, take this record's.
        const qint64 key = records.value(keyColumn).toLongLong();
        while (value != values.cend() && value->record < key)
            ++value;
        for (; value != values.cend() && value->record == key; ++value) {
            const int column = custom.columnOf.value(value->field, -1);
            if (column >= 0 && !put(row, column, value->text, sheet.sheetName, headers.at(column)))
                return;
        }
        if (++row % KeepAliveRows == 0 && m_keepAlive)
            m_keepAlive();
    }
    checkRead(records, sheet);
}

void TQuorbyExport::CloseWorkbook()
{
    if (!m_success)
        return;
    try {
        m_writer->close();
    } catch (const std::exception& e) {
        writerFailed(QString::fromUtf8(e.what()));
    }
}

bool TQuorbyExport::put(int row, int column, const QString& text, const QString& sheetName,
                        const QString& header)
{
    if (text.isEmpty())
        return true; // an empty cell is what the sheet holds already
    try {
        if (m_writer->writeText(row, column, text)) {
            const QString cell =
                QStringLiteral("%1, row %2, column %3").arg(sheetName).arg(row + 1).arg(header);
            m_cutCells << cell;
            if (m_status)
                m_status(
                    QStringLiteral("A text in %1 was longer than %2 characters and was cut "
                                   "there")
                        .arg(cell, QLocale(QLocale::English).toString(SheetWriter::MaxTextLength)));
        }
        return true;
    } catch (const std::exception& e) {
        writerFailed(QString::fromUtf8(e.what()));
        return false;
    }
}

void TQuorbyExport::writerFailed(const QString& message)
{
    // The user sees the export's one failure message; the cause goes to the log.
    qWarning("Excel export: %s", qUtf8Printable(message));
    m_success = false;
    m_writer.reset(); // an unfinished workbook leaves no file
}
