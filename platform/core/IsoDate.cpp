#include "IsoDate.h"

namespace {
// QDate(year, month, day) for a year of our era, without the calendar's general path: the
// same days valid (none in year 0) and the same Julian day.
QDate gregorianDate(unsigned year, unsigned month, unsigned day)
{
    static constexpr unsigned Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year == 0 || month < 1 || month > 12 || day < 1 || day > Days[month - 1]) {
        const bool leapDay = year > 0 && month == 2 && day == 29 && year % 4 == 0 &&
                             (year % 100 != 0 || year % 400 == 0);
        if (!leapDay)
            return {};
    }
    // March first: the leap day ends the year.
    const unsigned early = month <= 2 ? 1 : 0;
    const unsigned y = year + 4800 - early;
    const unsigned m = month + 12 * early - 3;
    return QDate::fromJulianDay(
        qint64(day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400) - 32045);
}
} // namespace

namespace IsoDate {

std::optional<QDate> read(QStringView text)
{
    if (text.size() != 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    // A digit's value; any other character's comes out above 9.
    const auto digit = [&text](qsizetype i) { return unsigned(text[i].unicode()) - u'0'; };
    const unsigned y0 = digit(0), y1 = digit(1), y2 = digit(2), y3 = digit(3);
    const unsigned m0 = digit(5), m1 = digit(6), d0 = digit(8), d1 = digit(9);
    if (y0 > 9 || y1 > 9 || y2 > 9 || y3 > 9 || m0 > 9 || m1 > 9 || d0 > 9 || d1 > 9)
        return std::nullopt;
    return gregorianDate(y0 * 1000 + y1 * 100 + y2 * 10 + y3, m0 * 10 + m1, d0 * 10 + d1);
}

} // namespace IsoDate
