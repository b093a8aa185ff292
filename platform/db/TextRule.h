#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The one rule for text lengths and well-formed text, used by every path that stores text (the
// record libraries, the dataset layer and the editors), so a value one path accepts is never
// refused, cut or counted differently by another.
//
// A "character" is one Unicode code point: a surrogate pair counts as one, and text is never cut
// between the two halves of a pair. Field sizes in the table definitions are in characters.
namespace TextRule {

// Number of code points in `text`. A lone surrogate counts as one (such text is not well formed).
int characterCount(const QString& text);

// Whether `text` can be stored: no lone UTF-16 surrogate and no NUL character.
bool isWellFormed(const QString& text);

// The first `maxCharacters` characters of `text` (all of it when shorter); never splits a pair.
QString leftCharacters(const QString& text, int maxCharacters);

// The sentences as one UTF-8 text of at most maxBytes bytes, for a report of bounded size:
// whole sentences while they fit, then "(N more problems.)"; a first sentence too long alone is
// cut after a whole word, ending with "...". Never ends inside a word or a character.
QByteArray fitSentences(const QStringList& sentences, int maxBytes);

} // namespace TextRule
