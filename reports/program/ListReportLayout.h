#pragma once

#include "db/SqlEngine.h"
#include "report/ReportDefinition.h"

#include <QList>
#include <QString>

// What the list and summary reports share: the title band with the logo once on the first
// page, the column titles in bold on every page (with a rule under them where asked), one line
// per row of the report's one dataset, and the footer. Lengths in millimetres across the
// 203.2 mm body of a Letter page.
namespace ListReportLayout {

struct Column
{
    QString title;
    QString field;
    double left;
    double width;
    ReportAlign align = ReportAlign::Left;
    bool checkBox = false; // the field as a ticked or empty box instead of its text
};

// A list report over `dataset` (whose definition the caller adds to the result's datasets).
// An empty dataset prints one blank page.
ReportDefinition list(const QString& title, const QString& dataset, const QList<Column>& columns,
                      bool ruleUnderTitles);

// The statement of a list report: the table's rows (those of `where`, a condition with bound
// parameters, when given) in the order of one field, text without regard to letter case as the
// indexes order it, ties by the key. Every column, or only `fields` when given. Written for
// `engine` (its terms for letter case and blanks).
QString selectOrderedBy(SqlEngine engine, const QString& table, const QString& field,
                        const QString& where = {}, const QStringList& fields = {});

// The fields the columns print, for a statement that reads no more than the report shows.
QStringList printedFields(const QList<Column>& columns);

// "Publisher ProductName", then " version Version" when there is a version; at most 255
// characters. Blank parts stay as blanks, so an empty publisher leaves a leading blank.
QString productDescription(const QString& publisher, const QString& productName,
                           const QString& version);
// The calculated field "Description" of a product row, by productDescription().
CalculatedField productDescriptionField();

} // namespace ListReportLayout
