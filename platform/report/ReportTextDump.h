#pragma once

#include "ReportDocument.h"

#include <QString>

// The plain-text form of laid-out pages, for tests and for reading a layout by eye. Each page
// starts with "Page N of M"; each item follows on a line of its own, ordered top to bottom
// and left to right: its top and left in millimetres, its kind and what it shows:
//    12.70    6.35 text "Machine Details"
//    30.00    6.35 rule 203.20
//    41.00  150.00 check [x]
namespace ReportTextDump {

QString dump(const ReportDocument& document);

} // namespace ReportTextDump
