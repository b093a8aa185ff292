#pragma once

#include "report/DatasetDefinition.h"
#include "report/ReportDefinition.h"

#include <QList>
#include <QString>
#include <QStringList>

// What the four detail sheets share: the page, the bands, the label-and-value rows and the
// lists. Lengths in millimetres across the 203.2 mm body of a Letter page.
namespace DetailSheetLayout {

constexpr double Width = 203.2;
constexpr double RowPitch = 5.0;   // from one label-and-value row to the next
constexpr double ValueLeft = 45.0; // where values start, beside their labels

struct Row
{
    QString label;
    QString field;
};

struct Column
{
    QString title;
    QString field;
    double left;
    double width;
};

// The rows that describe each kind of item, as its detail report and its service history
// print them.
const QList<Row>& machineRows();
const QList<Row>& partRows();
const QList<Row>& productRows();
const QList<Row>& vendorRows();

// The sheet's frame: the title band with the logo, an empty page header, the footer with the
// print date and time and "Page N of M".
ReportDefinition sheet(const QString& title);

// A rule across the band at y, from `left` to the right edge.
ReportElement rule(double y, double left = 0, double lineWidth = 0.5);
// The label in bold and the field's value beside it, one row per entry from y; returns the y
// below the last row. A value too long for its line wraps, and every row below moves down with
// it: each row shifts relative to the value above it (see chainEnd()).
double addRows(QList<ReportElement>& elements, double y, const QList<Row>& rows, double left = 0);
// The name of the last value of the rows added so far, for what follows them to shift by;
// empty when there is none.
QString chainEnd(const QList<ReportElement>& elements);
// A label in bold in the label column.
ReportElement label(double y, const QString& text, double left = 0);
// A memo in the value column that grows with its text.
ReportElement memoBeside(double y, const QString& field);
// A memo across the whole width that grows with its text.
ReportElement memoAcross(double y, const QString& field);

// A list over a detail dataset: the heading, the column titles and one line per row (a value too
// wide for its column wraps). On a page the list continues onto, a line names its owner: the
// field ownerField of the master dataset `master`, followed by ", continued".
ReportSection list(const QString& dataset, const QString& heading, const QList<Column>& columns,
                   const QString& master, const QString& ownerField);
// The line above a list's repeated heading that says whose list continues.
ReportBand continuation(const QString& master, const QString& ownerField, double left = 0);

// A detail's statement: the table's rows under a batch of master keys, in the order of its index
// on the link field ("SELECT * FROM <table> WHERE <link> IN ({keys}) ORDER BY <link>, <key>").
QString detailStatement(const QString& table, const QString& link, const QString& key);
// The date fields of an inventory table, read as dates.
QStringList dateFields(const QString& table);
// The vendor's organisation by the row's VendorID, blank for -1 or a vendor that is gone.
LookupField vendorLookup();

} // namespace DetailSheetLayout
