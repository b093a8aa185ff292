#pragma once

#include "report/DataTable.h"
#include "report/ReportDocument.h"
#include "report/ReportLayout.h"
#include "report/ReportOutput.h"

#include "db/TableDef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One line of a report's text dump, parsed back.
struct DumpLine
{
    int page = 0; // from 1
    double top = 0;
    double left = 0;
    QString kind;    // text, rule, frame, check, image
    QString payload; // a text's content without quotes; the rest as dumped
};

// Parses ReportTextDump::dump() output; pageCount receives the number of pages.
QList<DumpLine> parseDump(const QString& dump, int* pageCount = nullptr);
// The texts of one page (0 for all pages), top to bottom.
QStringList textsOn(const QList<DumpLine>& lines, int page = 0);
// The lines whose text is exactly `text`.
QList<DumpLine> find(const QList<DumpLine>& lines, const QString& text);

class DatabaseConnection;

// On a server, sets each table's key counter past its highest key, as a fixture that gave keys
// of its own leaves it behind (SQLite numbers on from the highest key itself). Nothing on SQLite.
void catchUpKeyCounters(DatabaseConnection& db, const QList<TableDef>& tables);

DataTable makeTable(const QStringList& fields, const QList<QVariantList>& rows);

// A fixed print time and locale, so page texts are the same on every run.
LayoutContext fixedContext();

// Records what would have been printed or previewed instead of opening any window.
class RecordingReportOutput : public ReportOutput
{
public:
    struct Call
    {
        QString device; // "Printer", "Screen" or "Save" (the save dialog for a PDF)
        ReportDocument document;
    };

    void print(const ReportDocument& document) override { m_calls.append({"Printer", document}); }
    void preview(const ReportDocument& document) override { m_calls.append({"Screen", document}); }
    QString choosePdfFile(const ReportDocument& document) override
    {
        m_calls.append({"Save", document});
        return m_pdfFile;
    }
    // The file the save dialog answers with; empty (the default) as when the user cancels it.
    void answerPdfFile(const QString& file) { m_pdfFile = file; }

    const QList<Call>& calls() const { return m_calls; }

private:
    QList<Call> m_calls;
    QString m_pdfFile;
};

// Installs a RecordingReportOutput in place of the one before (until the next install) and
// returns it.
RecordingReportOutput* recordOutput();
