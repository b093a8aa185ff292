#pragma once

// The small inventory the service report suites share, and readers for their text dumps.
//
// Machines: 1 Reception (next service today), 2 Accounts (tomorrow), 3 Lab (ten days ago,
// "Needs Checking"), 4 Store (no date, "Needs Checking"). Parts: 1 Hard disk (in 1),
// 2 Network card (in 2), 3 Spare fan (spare). Products: 1 Penwright Office Suite 5.1,
// 2 Ledgerly Accounts (no version). Vendors: 1 Northwind Supply (with contact details),
// 2 Harbour Systems.
//
// Jobs (machine, part, product, service date, repair date, vendor, done):
//   1  Reception  -     -    2024-03-01 2024-03-04  1  done
//   2  Reception  disk  -    2024-03-05 -           2  open
//   3  Reception  -     1    2024-03-10 2024-03-12  1  done
//   4  Accounts   card  -    2024-03-10 2024-03-20  2  done
//   5  Accounts   -     2    -          -           1  open
//   6  -          fan   -    2024-02-20 2024-02-21  2  done
//   7  -          -     1    2024-04-01 -           1  open
//   8  -          -     -    2024-04-02 -           2  open
//   9  Lab        -     99   2024-03-15 2024-03-15  1  done  (the product is gone)

#include "report/ReportDocument.h"

#include <QString>
#include <QStringList>

class DatabaseConnection;
struct DumpLine;

void fillServiceFixture(DatabaseConnection& db);

// The values printed beside the labels of `labels`, in the order they print: for every text
// equal to one of them, the first text or check box ("[x]", "[ ]") to its right on the same
// line, within a millimetre ("" when none).
QStringList sequence(const QList<DumpLine>& lines, const QStringList& labels);

// One line per check box: the texts beside it, left to right, and the box, joined by '|'
// ("5|Ledgerly Accounts installed in Accounts|[ ]").
QStringList checkLines(const QList<DumpLine>& lines);

// The document's texts, top to bottom, every page.
QStringList documentTexts(const ReportDocument& document);
