#pragma once

#include "db/SqlEngine.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

// Fennickel's searches of the service log: which jobs match a text in a chosen field.
//
// Each search is one statement that selects the "ID" of the matching jobs in key order; the
// text is always a bound parameter (":Text"), never part of the statement, so a quote in it is
// searched for like any other character. The searches by machine, part, product and vendor
// select the jobs whose key names a row whose name contains the text (a sub-select).
//
// On both engines the name and technician searches ignore letter case, for every letter, and
// "%" and "_" in the text act as wildcards (SchemaBuilder::likeMatch). The details search looks
// for the text exactly as typed, letter case included; an empty memo never matches. The date
// searches take the text as a date and find the jobs on exactly that day; the reference search
// takes it as a job's key (SearchValue reads both).
namespace ServiceSearch {

struct Statement
{
    QString sql;            // SELECT "ID" FROM "Service" WHERE ... ORDER BY "ID"
    QVariantMap parameters; // ":Text" and its value (text, a key or a QDate)
};

// The entries of the search-field list, sorted: "Component", "Computer", "Details",
// "Repair Date", "Service Date", "Service Reference", "Software", "Technician", "Vendor".
QStringList fields();

// The search for text in field, in the SQL of that engine. Throws AppError when the text cannot
// be a value of that field, in the words of SearchValue ("'31/02/2024' is not a valid date.",
// "'62abc' is not a valid number."), and for a field not in fields().
Statement statementFor(const QString& field, const QString& text,
                       SqlEngine engine = SqlEngine::SQLite);

} // namespace ServiceSearch
