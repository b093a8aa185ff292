#include "LineBreaker.h"

#include <QList>
#include <QRegularExpression>

namespace {
bool fits(const QString& text, double width, const ReportFont& font, const TextMeasurer& measurer)
{
    // A hair of tolerance, so text measured to exactly the width is not broken on rounding.
    return measurer.surelyFits(text, width, font) || measurer.width(text, font) <= width + 1e-6;
}

// Character count of the longest prefix that fits; keeps surrogate pairs whole.
qsizetype fittingLength(const QString& text, double width, const ReportFont& font,
                        const TextMeasurer& measurer)
{
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (fits(text.left(middle), width, font, measurer))
            low = middle;
        else
            high = middle - 1;
    }
    if (low > 0 && low < text.size() && text.at(low - 1).isHighSurrogate())
        --low;
    return low;
}

void wrapParagraph(const QString& paragraph, double width, const ReportFont& font,
                   const TextMeasurer& measurer, QStringList& lines)
{
    qsizetype start = 0;
    bool first = true;
    while (first || start < paragraph.size()) {
        if (!first) {
            while (start < paragraph.size() && paragraph.at(start) == QLatin1Char(' '))
                ++start;
            if (start == paragraph.size())
                break;
        }
        first = false;
        // Candidate line ends are the ends of the words from here on, found as far as needed.
        // Widths grow with the end, so the last fitting end is found by galloping, then halving.
        QList<qsizetype> ends;
        qsizetype scan = start;
        auto endAt = [&](qsizetype k) -> qsizetype {
            while (ends.size() <= k && scan < paragraph.size()) {
                while (scan < paragraph.size() && paragraph.at(scan) == QLatin1Char(' '))
                    ++scan;
                while (scan < paragraph.size() && paragraph.at(scan) != QLatin1Char(' '))
                    ++scan;
                if (scan > start && paragraph.at(scan - 1) != QLatin1Char(' '))
                    ends.append(scan);
            }
            return k < ends.size() ? ends.at(k) : -1;
        };
        auto fitsTo = [&](qsizetype k) {
            return fits(paragraph.mid(start, endAt(k) - start), width, font, measurer);
        };
        if (endAt(0) < 0) { // only blanks left
            lines.append(QString());
            break;
        }
        qsizetype low = -1; // the last end known to fit
        qsizetype probe = 0;
        while (endAt(probe) >= 0 && fitsTo(probe)) {
            low = probe;
            probe = probe * 2 + 1;
        }
        qsizetype high = endAt(probe) >= 0 ? probe - 1 : ends.size() - 1;
        while (low < high) {
            const qsizetype middle = (low + high + 1) / 2;
            if (fitsTo(middle))
                low = middle;
            else
                high = middle - 1;
        }
        qsizetype end = low >= 0 ? ends.at(low) : start;
        if (low < 0) { // the first word alone is too wide
            const QString word = paragraph.mid(start, ends.first() - start);
            end = start + qMax<qsizetype>(1, fittingLength(word, width, font, measurer));
        }
        lines.append(paragraph.mid(start, end - start));
        start = end;
    }
}
// Where the one line of a text without line breaks or tabs ends once its trailing blanks are
// dropped, when that line fits whole: 0 for empty text; -1 when the text needs the full
// treatment.
qsizetype singleLineEnd(const QString& text, double width, const ReportFont& font,
                        const TextMeasurer& measurer)
{
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype end = text.size();
    while (end > 0 && chars[end - 1] == u' ')
        --end;
    if (end == 0)
        return text.isEmpty() ? 0 : -1;
    bool printable = false;
    for (qsizetype i = 0; i < end; ++i) {
        const char16_t c = chars[i];
        // Every character of every value passes here: most are past the control characters.
        if (c <= u'\r' && (c == u'\n' || c == u'\r' || c == u'\t'))
            return -1;
        if (!printable)
            printable = !QChar::isSpace(c);
    }
    if (!printable) // white space of other kinds: the full treatment drops it
        return -1;
    if (end == text.size())
        return fits(text, width, font, measurer) ? end : -1;
    return fits(text.left(end), width, font, measurer) ? end : -1;
}

// Appends the line of a text without line breaks or tabs that fits whole once its trailing
// blanks are dropped (nothing for empty text); false, with nothing appended, when the text
// needs the full treatment.
bool singleLine(const QString& text, double width, const ReportFont& font,
                const TextMeasurer& measurer, QStringList& lines)
{
    const qsizetype end = singleLineEnd(text, width, font, measurer);
    if (end < 0)
        return false;
    if (end > 0)
        lines.append(end == text.size() ? text : text.left(end));
    return true;
}
} // namespace

namespace LineBreaker {

QStringList wrap(const QString& text, double width, const ReportFont& font,
                 const TextMeasurer& measurer)
{
    QStringList lines;
    wrap(text, width, font, measurer, lines);
    return lines;
}

void wrap(const QString& text, double width, const ReportFont& font, const TextMeasurer& measurer,
          QStringList& lines)
{
    // Most values are one short line: measured once whole, they need no breaking (the slow
    // path would find the same line after measuring several of its starts).
    if (singleLine(text, width, font, measurer, lines))
        return;
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString normalised = text;
    normalised.replace(QLatin1Char('\t'), QLatin1Char(' '));
    QStringList paragraphs = normalised.split(lineBreak);
    while (!paragraphs.isEmpty() && paragraphs.last().trimmed().isEmpty())
        paragraphs.removeLast();

    for (const QString& paragraph : paragraphs) {
        if (paragraph.trimmed().isEmpty())
            lines.append(QString());
        else
            wrapParagraph(paragraph, width, font, measurer, lines);
    }
}

void wrapJoined(const QString& text, double width, const ReportFont& font,
                const TextMeasurer& measurer, QStringList& lines)
{
    // A value that fits one line has no line break: looking for one first would read every
    // value once more.
    if (singleLine(text, width, font, measurer, lines))
        return;
    QString joined = text;
    joined.replace(QLatin1String("\r\n"), QLatin1String(" "));
    joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
    joined.replace(QLatin1Char('\r'), QLatin1Char(' '));
    wrap(joined, width, font, measurer, lines);
}

bool isOneLine(const QString& text, double width, const ReportFont& font,
               const TextMeasurer& measurer)
{
    // Most values: a text that surely fits holds no line break or tab (TextMeasurer::
    // surelyFits()), so ending in a character that is no blank it is one line as it stands,
    // without being read once more for them.
    if (!text.isEmpty() && !text.back().isSpace() && measurer.surelyFits(text, width, font))
        return true;
    const qsizetype end = singleLineEnd(text, width, font, measurer);
    return end > 0 && end == text.size();
}

QString fit(const QString& text, double width, const ReportFont& font, const TextMeasurer& measurer)
{
    if (fits(text, width, font, measurer))
        return text;
    return text.left(qMax<qsizetype>(1, fittingLength(text, width, font, measurer)));
}

} // namespace LineBreaker
