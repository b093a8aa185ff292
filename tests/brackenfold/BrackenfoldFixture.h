#pragma once

#include "ReportTestSupport.h"

#include <QString>
#include <QStringList>
#include <functional>

class DatabaseConnection;

// The small inventory Brackenfold's tests read, and the surroundings a report runs in.
namespace BrackenfoldFixture {

// Vendors, machines, fitted and spare parts, products with media and installations (see the
// source for the rows the tests count on).
void fill(DatabaseConnection& db);

// Points the setting "Network Directory" at the directory.
void pointAt(const QString& directory);

// Makes `directory` (on the test engine) the small inventory of fill() with `table` dropped
// afterwards, and points the setting at it.
void pointAtInventoryWithout(const QString& directory, const QString& table);

// The texts of the one document the output took, page by page; the footer (print time and
// "Page N of M") left out. Fails the test unless exactly one document went out.
QStringList bodyTexts(const ReportDocument& document);

// A date in the locale's short format, as the reports print dates.
QString shortDate(int year, int month, int day);

// The output of a program run, or "<program failed>".
QString runProgram(const QString& program, const QStringList& arguments);

} // namespace BrackenfoldFixture
