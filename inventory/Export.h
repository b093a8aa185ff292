#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class DatabaseConnection;
class SheetWriter;

// One worksheet of the Excel export: which table it copies and where that table's custom values
// are found.
struct ExportSheet
{
    QString sheetName;  // the worksheet's name, also the word of its progress line
    QString tableName;  // the table copied, one row per record in key order
    QString fieldType;  // the FieldType word of the table's custom fields and values
    QStringList fields; // the columns, in order; fields of the table not listed are not copied
};

// The seven worksheets, in workbook order. The list lives for the whole process.
const QList<ExportSheet>& ExportSheets();

// Before an export writes anything: throws AppError, with the message every reader gives, when
// a table it reads (each sheet's, the custom fields and the custom values) is missing from the
// database (InventoryDatabase::requireTables) or, on SQLite, has a damaged page or an index
// that lacks entries (SchemaCheck::requireSoundPages). Writes nothing to the database; call it
// outside a read-only transaction (it may remake the connection's stand-ins).
void RequireExportTables(DatabaseConnection& db);

// Writes the inventory into one new workbook file through a SheetWriter.
//
// The success flag is false at creation, true once OpenWorkbook() made the workbook, and false
// again as soon as the writer fails (the file cannot be made, a worksheet cannot be added, a
// cell refused, the file cannot be finished). Every step after a failure does nothing. A
// database error is not the writer's: it throws AppError and leaves the flag as it was.
//
// The destructor of an export whose CloseWorkbook() did not succeed leaves no file behind.
class TQuorbyExport
{
public:
    using StatusLine = std::function<void(const QString& line)>;
    using KeepAlive = std::function<void()>;

    // filePath: the workbook to make; it must not exist yet. status receives the lines the
    // progress window shows (a text cut at the cell limit); keepAlive is called every few
    // thousand rows so a long sheet does not freeze the window. Either may be empty.
    explicit TQuorbyExport(QString filePath, StatusLine status = {}, KeepAlive keepAlive = {});
    ~TQuorbyExport();

    TQuorbyExport(const TQuorbyExport&) = delete;
    TQuorbyExport& operator=(const TQuorbyExport&) = delete;

    bool success() const { return m_success; }
    // The cells whose text was cut at the spreadsheet's cell limit, in the order written, each
    // as "<sheet>, row <row>, column <header>".
    const QStringList& cutCells() const { return m_cutCells; }
    const QString& filePath() const { return m_filePath; }

    // Creates the workbook file. Never throws.
    void OpenWorkbook();
    // Adds a worksheet, which the next ExportTable() fills. Never throws.
    void AddWorksheet(const QString& name);
    // Fills the current worksheet: row 1 the sheet's field names and then the Description of
    // every custom field of its FieldType in ID order; one row per record in key order with
    // the fields' texts (a date in the user's short format or empty, a Logical "True" or
    // "False", numbers in decimal, a memo whole) and each custom value under its own field's
    // header. A custom value whose field is not of the sheet's kind has no column and is left
    // out; when a record holds two values of one field, the later (by ID) shows. The caller
    // holds one read transaction around all sheets, so a record's values match its row.
    // Throws AppError on a database error.
    void ExportTable(DatabaseConnection& db, const ExportSheet& sheet);
    // Finishes the workbook file. Never throws.
    void CloseWorkbook();

private:
    bool put(int row, int column, const QString& text, const QString& sheetName,
             const QString& header);
    void writerFailed(const QString& message);

    QString m_filePath;
    StatusLine m_status;
    KeepAlive m_keepAlive;
    std::unique_ptr<SheetWriter> m_writer;
    bool m_success = false;
    QStringList m_cutCells;
};
