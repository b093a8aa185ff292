#pragma once

#include <QDate>
#include <QString>

// A value typed into a find window for a date or number field, read the same way by Quillmoor's
// Find and Fennickel's search, and refused in the same words when it cannot be read.
namespace SearchValue {

// The text as a date: in the pattern the date boxes show (the day and month may have one digit),
// as an ISO date ("2024-03-20"), or in the locale's short date format when that has a
// four-digit year. A two-digit year is refused, as the date boxes refuse it: its century would
// be a guess. Blanks around the text are ignored. Throws AppError "'<text>' is not a valid
// date." naming the text as typed.
QDate date(const QString& text);

// The text as a whole number in the range of a stored long integer (32 bits); blanks around it
// are ignored. Throws AppError "'<text>' is not a valid number." naming the text as typed.
int wholeNumber(const QString& text);

} // namespace SearchValue
