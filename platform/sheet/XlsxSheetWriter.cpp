/*
 * Writes an .xlsx file through libxlsxwriter. The constructor creates the file itself, then opens
 * a constant-memory workbook on the same path with its temporary files in that folder. addSheet()
 * and writeText() pass UTF-8 text to the current worksheet, and close() hands the workbook to the
 * library to write out. Failures go through fail(), which abandon()s the workbook and removes the
 * file; the destructor abandons whatever close() did not take.
 */
#include "XlsxSheetWriter.h"

#include "core/AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include <xlsxwriter.h>

namespace {
QString libraryText(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}
} // namespace

XlsxSheetWriter::XlsxSheetWriter(const QString& filePath) : m_filePath(filePath)
{
    QFile file(filePath);
    // NewOnly fails if the name is already taken; only the owner may read or write the new file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw AppError(QStringLiteral("Creating the workbook %1 failed: %2")
                           .arg(filePath, file.errorString()));
    file.close();

    m_tempDir = QFile::encodeName(QFileInfo(filePath).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_tempDir.data();
    m_workbook = workbook_new_opt(QFile::encodeName(filePath).constData(), &options);
    // The empty file made above is the only trace left, so it is removed.
    if (!m_workbook) {
        QFile::remove(filePath);
        throw AppError(QStringLiteral("Creating the workbook %1 failed.").arg(filePath));
    }
}

XlsxSheetWriter::~XlsxSheetWriter()
{
    abandon();
}

void XlsxSheetWriter::addSheet(const QString& name)
{
    m_sheet = workbook_add_worksheet(m_workbook, name.toUtf8().constData());
    if (!m_sheet)
        fail(QStringLiteral("Adding the worksheet %1").arg(name), QStringLiteral("refused"));
}

bool XlsxSheetWriter::writeText(int row, int column, const QString& text)
{
    QString cutText;
    const bool cut = text.size() > MaxTextLength;
    if (cut) {
        cutText = text;
        fitText(cutText);
    }
    // One buffer for all cells: millions of cells would otherwise mean millions of allocations.
    const QString& cell = cut ? cutText : text;
    QStringEncoder toUtf8(QStringEncoder::Utf8);
    // Room for the longest possible UTF-8 form of the cell plus the terminating zero the library
    // reads up to.
    m_utf8.resize(toUtf8.requiredSpace(cell.size()) + 1);
    char* end = toUtf8.appendToBuffer(m_utf8.data(), cell);
    *end = '\0';
    const lxw_error error = worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column),
                                                   m_utf8.constData(), nullptr);
    if (error != LXW_NO_ERROR)
        fail(QStringLiteral("Writing row %1, column %2").arg(row + 1).arg(column + 1),
             libraryText(error));
    return cut;
}

void XlsxSheetWriter::close()
{
    // Nulled before closing, so neither the throw below nor the destructor's abandon() touches the
    // freed workbook.
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr; // the library frees the workbook whatever the outcome
    m_sheet = nullptr;
    const lxw_error error = workbook_close(workbook);
    if (error != LXW_NO_ERROR) {
        QFile::remove(m_filePath);
        throw AppError(QStringLiteral("Writing the workbook %1 failed: %2")
                           .arg(m_filePath, libraryText(error)));
    }
}

void XlsxSheetWriter::fail(const QString& what, const QString& reason)
{
    abandon();
    throw AppError(
        QStringLiteral("%1 of the workbook %2 failed: %3").arg(what, m_filePath, reason));
}

void XlsxSheetWriter::abandon()
{
    // The workbook is null after close() or an earlier abandon(): a finished file then stays, and
    // a second call does nothing.
    if (!m_workbook)
        return;
    lxw_workbook_free(m_workbook); // frees without writing the file
    m_workbook = nullptr;
    m_sheet = nullptr;
    QFile::remove(m_filePath);
}
