#pragma once

#include <QString>
#include <functional>
#include <memory>

// Writes one new workbook: worksheets in the order they are added, every cell a text cell.
//
// Contract:
// - A text is always stored as text, never as a formula or a number: "=1+1" reads back as the
//   four characters "=1+1" in every spreadsheet program.
// - Rows and columns count from 0. Within a worksheet, rows go forward only (a row once left is
//   never written again); within a row the columns may come in any order. Writing a cell twice
//   keeps the last text.
// - A text longer than MaxTextLength characters (the spreadsheet's cell limit) is cut there.
// - Every failure (the file cannot be made, a worksheet cannot be added, the disk is full when
//   the file is finished) throws AppError. After a failure only the destructor may be called.
// - The destructor of a writer whose close() has not succeeded leaves no file behind.
class SheetWriter
{
public:
    // Most characters (UTF-16 units) a cell holds.
    static constexpr int MaxTextLength = 32767;

    virtual ~SheetWriter();

    // Adds a worksheet after the others; it becomes the one written to. Throws AppError.
    virtual void addSheet(const QString& name) = 0;
    // Writes text into a cell of the current worksheet. Returns true when the text was cut to
    // MaxTextLength. Throws AppError.
    virtual bool writeText(int row, int column, const QString& text) = 0;
    // Finishes the file. Throws AppError (the file is then removed).
    virtual void close() = 0;

    // Makes the writer for a new file at filePath, through the installed factory (by default
    // an XlsxSheetWriter). The file must not exist yet. Throws AppError.
    using Factory = std::function<std::unique_ptr<SheetWriter>(const QString& filePath)>;
    static std::unique_ptr<SheetWriter> create(const QString& filePath);
    // Installs a factory for the rest of the process and returns the one it replaces; an empty
    // factory restores the default. For tests that inject failures.
    static Factory install(Factory factory);

    // The text as a cell holds it: cut to MaxTextLength, never inside a surrogate pair.
    // Returns true when it cut.
    static bool fitText(QString& text);
};
