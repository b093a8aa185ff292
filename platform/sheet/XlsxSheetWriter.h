#pragma once

#include "SheetWriter.h"

#include <QString>

struct lxw_workbook;
struct lxw_worksheet;

// The workbook writer over libxlsxwriter, as an .xlsx file.
//
// It runs libxlsxwriter in its constant-memory mode: each finished row goes to a temporary file
// in the workbook's own folder, so memory stays flat however large the tables are. In that mode
// the texts are stored as inline strings rather than in the shared-string table; they are text
// cells all the same (never formulas), and every spreadsheet program reads them as such.
//
// The constructor creates the file at once (exclusively, readable by the user alone) so that an
// unwritable folder or a name already taken fails before anything is written; the library
// rewrites it on close(). Not copyable.
class XlsxSheetWriter : public SheetWriter
{
public:
    explicit XlsxSheetWriter(const QString& filePath); // throws AppError
    ~XlsxSheetWriter() override;

    XlsxSheetWriter(const XlsxSheetWriter&) = delete;
    XlsxSheetWriter& operator=(const XlsxSheetWriter&) = delete;

    void addSheet(const QString& name) override;
    bool writeText(int row, int column, const QString& text) override;
    void close() override;

private:
    [[noreturn]] void fail(const QString& what, const QString& reason);
    void abandon();

    QString m_filePath;
    QByteArray m_tempDir; // the library keeps the pointer; must outlive the workbook
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QByteArray m_utf8; // the cell being written, as UTF-8
};
