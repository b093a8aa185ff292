#pragma once

#include "ReportDefinition.h"
#include "TextMeasurer.h"

#include <QString>
#include <QStringList>

// Breaks text into the lines a memo prints, with the layout's measurer.
namespace LineBreaker {

// Lines no wider than width: a new line at each line break of the text, otherwise at the last
// blank that fits; a word wider than the whole width is broken between characters. Blanks at
// the start of a continuation line are dropped, as are line breaks at the end of the text.
// Empty text gives no lines.
QStringList wrap(const QString& text, double width, const ReportFont& font,
                 const TextMeasurer& measurer);
// The same, appended to `lines`.
void wrap(const QString& text, double width, const ReportFont& font, const TextMeasurer& measurer,
          QStringList& lines);

// As wrap() on the text with each line break ("\r\n", "\n" or "\r") made one blank, as a field
// prints its value.
void wrapJoined(const QString& text, double width, const ReportFont& font,
                const TextMeasurer& measurer, QStringList& lines);

// Whether wrap() and wrapJoined() give the text itself as their one line: a text without line
// breaks, tabs or blanks at its end that fits the width.
bool isOneLine(const QString& text, double width, const ReportFont& font,
               const TextMeasurer& measurer);

// The longest start of one line of text that fits the width (at least one character of a
// non-empty text, so something always shows).
QString fit(const QString& text, double width, const ReportFont& font,
            const TextMeasurer& measurer);

} // namespace LineBreaker
