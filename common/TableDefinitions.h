#pragma once

#include "db/TableDef.h"

#include <QList>
#include <QString>

// The twelve inventory tables: the one source of the SQLite schema and of what the table check
// describes. The list is in the order the table check passes the tables (Components first,
// Vendors last); each table's fields, required flags, key and secondary indexes are in the order
// its description passes them (secondary indexes by falling index number).

// All twelve definitions. The list lives for the whole process.
const QList<TableDef>& InventoryTables();

// The table a name of any spelling the programs use denotes: letter case is ignored, ".DB" is
// optional ("computers.db", "DefaultComponents", "service"), and the record libraries' names
// stand for their tables ("Tessivar" = SoftwareProducts, "Tessimede" = SoftwareMedia).
// Throws AppError for a name that denotes none of the twelve.
const TableDef& InventoryTable(const QString& anySpelling);

// Every field that holds another table's key, custom values included (their RecordID refers to
// the table their FieldType word names). The list lives for the whole process.
const QList<KeyReference>& InventoryReferences();
