#pragma once

#include <QDate>
#include <QStringView>
#include <optional>

// Dates as the store writes them: "2024-03-09".
namespace IsoDate {

// The date of a plain "yyyy-MM-dd" text, read digit by digit to what Qt's ISO reading gives (an
// invalid date for a day the calendar lacks, year 0 among them); nullopt for any other text, for
// the caller's general reading. Every stored date of a grid or a report passes here.
std::optional<QDate> read(QStringView text);

} // namespace IsoDate
