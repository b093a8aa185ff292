#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads an .xlsx file back as a spreadsheet program would see its cells, independently of the
// writer: the package is unpacked with `unzip`, the parts read as XML.
struct ReadSheet
{
    QString name;
    QList<QStringList> rows;  // from row 1; a missing cell is an empty text
    QStringList nonTextCells; // references ("B7") of cells that hold a formula or a number
};

struct ReadWorkbook
{
    QList<ReadSheet> sheets; // in workbook order
    QString error;           // why the file could not be read; empty when it was

    QStringList sheetNames() const;
    const ReadSheet* sheet(const QString& name) const;
};

ReadWorkbook readWorkbook(const QString& filePath);

// The rows of CSV text (commas, double quotes, fields with line breaks).
QList<QStringList> parseCsv(const QString& text);
