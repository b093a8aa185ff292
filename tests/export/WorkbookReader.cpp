/*
 * Reads an .xlsx file back by running unzip for each part and parsing it as XML. The workbook and
 * its relationships are required and give the sheet names and parts in order; the shared strings
 * are optional; each sheet's cells are then placed into rows by their references, with
 * shared-string indexes resolved. Cells that have a formula, or a type other than a shared or
 * inline string, are also listed as non-text. The first failing required read stops with error set
 * and keeps the sheets read so far. parseCsv is a small independent CSV splitter.
 */
#include "WorkbookReader.h"

#include <QHash>
#include <QProcess>
#include <QXmlStreamReader>

namespace {

bool readPart(const QString& filePath, const QString& part, QByteArray& xml, QString& error)
{
    // unzip -p writes the named member to standard output; a missing member or archive gives a
    // nonzero exit code, which is reported as a failure.
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), filePath, part});
    if (!unzip.waitForFinished(60000) || unzip.exitStatus() != QProcess::NormalExit ||
        unzip.exitCode() != 0) {
        error = QStringLiteral("unzip could not read %1 of %2").arg(part, filePath);
        return false;
    }
    xml = unzip.readAllStandardOutput();
    return true;
}

// The text of every <t> inside the current element, up to its end.
QString textRuns(QXmlStreamReader& xml)
{
    // The name of the element is kept so the loop stops at its own end tag. Rich-text runs are
    // joined, e.g. runs "Ab" and "c" give "Abc".
    const QString end = xml.name().toString();
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            text += xml.readElementText();
        else if (xml.isEndElement() && xml.name() == end)
            break;
    }
    return text;
}

// The list position is the shared-string index that "s" cells hold; empty input gives an empty
// list.
QStringList sharedStrings(const QByteArray& data)
{
    QStringList strings;
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings.append(textRuns(xml));
    }
    return strings;
}

// Letters are read as a base-26 number with no zero digit, then shifted to zero-based: "B7" gives
// 2-1 = 1 and "AB12" gives 1*26+2-1 = 27.
int columnIndex(const QString& reference)
{
    int column = 0;
    for (const QChar c : reference) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column - 1;
}

int rowIndex(const QString& reference)
{
    // Skips the column letters and reads the digits as a one-based row: "B7" gives row 6.
    qsizetype i = 0;
    while (i < reference.size() && reference.at(i).isLetter())
        ++i;
    return reference.mid(i).toInt() - 1;
}

void putCell(ReadSheet& sheet, const QString& reference, const QString& text)
{
    const int row = rowIndex(reference);
    const int column = columnIndex(reference);
    // Rows and cells are padded with empty entries, so a lone "C2" gives an empty first row and a
    // second row of "", "", text.
    while (sheet.rows.size() <= row)
        sheet.rows.append(QStringList());
    QStringList& cells = sheet.rows[row];
    while (cells.size() <= column)
        cells.append(QString());
    cells[column] = text;
}

void readCell(QXmlStreamReader& xml, ReadSheet& sheet, const QStringList& shared)
{
    // Attributes are read while the reader is still on the c start element; moving on loses them.
    const QString reference = xml.attributes().value(QLatin1String("r")).toString();
    const QString type = xml.attributes().value(QLatin1String("t")).toString();
    QString value;
    bool formula = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && xml.name() == QLatin1String("c"))
            break;
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("f"))
            formula = true;
        else if (xml.name() == QLatin1String("v"))
            value = xml.readElementText();
        else if (xml.name() == QLatin1String("is"))
            value = textRuns(xml);
    }
    // An "s" cell's value is an index into the shared strings; an index out of range gives an
    // empty text.
    if (type == QLatin1String("s"))
        value = shared.value(value.toInt());
    // A cell without a t attribute, such as a number, is non-text, as is any cell with a formula
    // even when it has a string type.
    if (formula || (type != QLatin1String("s") && type != QLatin1String("inlineStr")))
        sheet.nonTextCells.append(reference);
    putCell(sheet, reference, value);
}

ReadSheet readSheet(const QString& name, const QByteArray& data, const QStringList& shared)
{
    ReadSheet sheet{name, {}, {}};
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("c"))
            readCell(xml, sheet, shared);
    }
    return sheet;
}

// Sheet names and their parts, in workbook order.
QList<QPair<QString, QString>> sheetParts(const QByteArray& workbook, const QByteArray& rels)
{
    // Maps each relationship Id to its Target, so a sheet's id can be turned into a part path.
    QHash<QString, QString> targets;
    QXmlStreamReader relsXml(rels);
    while (!relsXml.atEnd()) {
        relsXml.readNext();
        if (relsXml.isStartElement() && relsXml.name() == QLatin1String("Relationship"))
            targets.insert(relsXml.attributes().value(QLatin1String("Id")).toString(),
                           relsXml.attributes().value(QLatin1String("Target")).toString());
    }
    QList<QPair<QString, QString>> parts;
    QXmlStreamReader xml(workbook);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        QString id;
        // Matched by local name, so the namespaced relationship id attribute is found without
        // checking its prefix.
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            if (a.name() == QLatin1String("id"))
                id = a.value().toString();
        }
        QString target = targets.value(id);
        // An absolute target loses its leading slash; a relative one is taken under xl/, e.g.
        // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
        target =
            target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
        parts.append({xml.attributes().value(QLatin1String("name")).toString(), target});
    }
    return parts;
}

} // namespace

QStringList ReadWorkbook::sheetNames() const
{
    QStringList names;
    for (const ReadSheet& s : sheets)
        names.append(s.name);
    return names;
}

const ReadSheet* ReadWorkbook::sheet(const QString& name) const
{
    // Returns the first sheet with that name; the pointer stays valid only while the workbook is
    // left unchanged.
    for (const ReadSheet& s : sheets) {
        if (s.name == name)
            return &s;
    }
    return nullptr;
}

ReadWorkbook readWorkbook(const QString& filePath)
{
    ReadWorkbook book;
    QByteArray workbook, rels, shared;
    // Without the workbook and its relationships no sheet can be found, so these failures stop the
    // read.
    if (!readPart(filePath, QStringLiteral("xl/workbook.xml"), workbook, book.error) ||
        !readPart(filePath, QStringLiteral("xl/_rels/workbook.xml.rels"), rels, book.error))
        return book;
    QString ignored; // a workbook of inline strings has no shared-string part
    // Read errors here are dropped; missing shared strings leave an empty list.
    readPart(filePath, QStringLiteral("xl/sharedStrings.xml"), shared, ignored);
    const QStringList strings = sharedStrings(shared);
    // Sheets are read in workbook order, and the first sheet part that cannot be read stops the
    // loop with its error.
    for (const auto& [name, part] : sheetParts(workbook, rels)) {
        QByteArray data;
        if (!readPart(filePath, part, data, book.error))
            return book;
        book.sheets.append(readSheet(name, data, strings));
    }
    return book;
}

QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    // A doubled quote inside quotes gives one quote, e.g. the field "b""c" in quotes gives b"c.
    // Commas and line breaks inside quotes are kept; a carriage return is dropped only outside
    // quotes.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else if (c == QLatin1Char('"'))
                quoted = false;
            else
                field += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    // Keeps a last line with no final line break, so "a," gives one row "a", "". A trailing line
    // break adds no empty row.
    if (!field.isEmpty() || !row.isEmpty()) {
        row.append(field);
        rows.append(row);
    }
    return rows;
}
