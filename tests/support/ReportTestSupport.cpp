/*
 * Helpers for report tests. parseDump turns a text dump of laid-out pages into DumpLines, which
 * textsOn and find then filter. makeTable builds a DataTable from rows of variants. fixedContext
 * gives a fixed print time and US-English locale, so output does not change from run to run.
 * recordOutput installs a recording output, and catchUpKeyCounters sets server-side key sequences
 * from the current key maximums.
 */
#include "ReportTestSupport.h"

#include "db/DatabaseConnection.h"
#include "db/SchemaBuilder.h"

#include <QRegularExpression>

#include <memory>

QList<DumpLine> parseDump(const QString& dump, int* pageCount)
{
    static const QRegularExpression pageLine(QStringLiteral("^Page (\\d+) of (\\d+)$"));
    // Two numbers, a kind word and the rest as payload, e.g. "  10 -2.5 text 'Total'" gives 10,
    // -2.5, "text" and "'Total'".
    static const QRegularExpression itemLine(
        QStringLiteral("^\\s*(-?[\\d.]+)\\s+(-?[\\d.]+) (\\w+) ?(.*)$"));
    QList<DumpLine> lines;
    int page = 0;
    for (const QString& line : dump.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // A page header sets the page for the lines that follow and, when pageCount is given, the
        // total. Lines before any header get page 0.
        if (const auto match = pageLine.match(line); match.hasMatch()) {
            page = match.captured(1).toInt();
            if (pageCount)
                *pageCount = match.captured(2).toInt();
            continue;
        }
        const auto match = itemLine.match(line);
        if (!match.hasMatch())
            continue;
        DumpLine parsed{page, match.captured(1).toDouble(), match.captured(2).toDouble(),
                        match.captured(3), match.captured(4)};
        // Strips a text payload's first and last characters, e.g. "'Total'" becomes "Total"; a
        // payload shorter than two characters is kept as it is.
        if (parsed.kind == QLatin1String("text") && parsed.payload.size() >= 2)
            parsed.payload = parsed.payload.mid(1, parsed.payload.size() - 2);
        lines.append(parsed);
    }
    return lines;
}

QStringList textsOn(const QList<DumpLine>& lines, int page)
{
    QStringList texts;
    for (const DumpLine& line : lines) {
        // Page 0 selects the texts of every page.
        if (line.kind == QLatin1String("text") && (page == 0 || line.page == page))
            texts.append(line.payload);
    }
    return texts;
}

QList<DumpLine> find(const QList<DumpLine>& lines, const QString& text)
{
    QList<DumpLine> found;
    for (const DumpLine& line : lines) {
        if (line.kind == QLatin1String("text") && line.payload == text)
            found.append(line);
    }
    return found;
}

DataTable makeTable(const QStringList& fields, const QList<QVariantList>& rows)
{
    DataTable table(fields);
    for (const QVariantList& row : rows)
        table.appendRow(QVector<QVariant>(row.cbegin(), row.cend()));
    return table;
}

LayoutContext fixedContext()
{
    LayoutContext context;
    context.printedAt = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    context.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return context;
}

RecordingReportOutput* recordOutput()
{
    auto output = std::make_unique<RecordingReportOutput>();
    RecordingReportOutput* recording = output.get();
    // ReportOutput takes ownership; the returned pointer stays usable only while that output
    // remains installed.
    ReportOutput::install(std::move(output));
    return recording;
}

void catchUpKeyCounters(DatabaseConnection& db, const QList<TableDef>& tables)
{
    // A connection that is not on a server is left untouched.
    if (!db.onServer())
        return;
    for (const TableDef& table : tables) {
        for (const FieldDef& field : table.fields) {
            if (field.type != FieldType::Autoincrement)
                continue;
            const QString name = SchemaBuilder::quoted(table.name());
            const QString key = SchemaBuilder::quoted(field.name);
            // PostgreSQL's setval with is_called set to whether rows exist. With a maximum key of
            // 42 the next key is 43; on an empty table the counter is set to 1 unused, so the next
            // key is 1.
            db.selectValue(QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), "
                                          "COALESCE(max(%1), 1), max(%1) IS NOT NULL) FROM %2")
                               .arg(key, name),
                           {name, field.name}, QStringLiteral("Setting the key counters"));
        }
    }
}
