#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The report catalogue: three groups of reports, fixed in the program. A report is known by its
// title alone (exact, case-sensitive), which both its description and its entry are found by.
namespace ReportCatalogue {

// A report's entry: opens its options, picker or preview and returns when they are closed.
// Throws AppError.
using Entry = void (*)();

struct Report
{
    QString title;
    QStringList paragraphs; // the description, one paragraph per entry
    Entry entry;
};

struct Group
{
    QString title;
    QList<Report> reports;
};

// The groups and their reports, in the catalogue's order.
const QList<Group>& groups();

// The report of that title; null for a group's title or any other text.
const Report* find(const QString& title);

// The description box's text for a node's title: the paragraphs, one a line, an empty line
// between them; empty for a group or an unknown title.
QString description(const QString& title);

} // namespace ReportCatalogue
