/*
 * Measures, checks and cuts text by code points, treating a valid surrogate pair as one character,
 * and packs report sentences into a UTF-8 byte budget.
 */
#include "TextRule.h"

namespace TextRule {

int characterCount(const QString& text)
{
    int count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A high surrogate followed by a low one is stepped over as a unit; any other surrogate
        // counts alone.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

bool isWellFormed(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isNull())
            return false;
        if (c.isHighSurrogate()) {
            if (i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate())
                return false;
            ++i;
        } else if (c.isLowSurrogate()) {
            return false;
        }
    }
    return true;
}

QString leftCharacters(const QString& text, int maxCharacters)
{
    qsizetype i = 0;
    // i advances one or two code units per character, so text.left(i) stops after whole pairs.
    for (int count = 0; i < text.size() && count < maxCharacters; ++count) {
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        ++i;
    }
    return text.left(i);
}

QByteArray fitSentences(const QStringList& sentences, int maxBytes)
{
    QByteArray text;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        const QByteArray sentence =
            (text.isEmpty() ? QString() : QStringLiteral(" ")).toUtf8() + sentences.at(i).toUtf8();
        // Each sentence must fit together with the tail that would follow it: with three
        // sentences, the first is taken only if it and " (2 more problems.)" fit.
        const qsizetype left = sentences.size() - i - 1;
        const QByteArray more =
            left > 0 ? QStringLiteral(" (%1 more problems.)").arg(left).toUtf8() : QByteArray();
        if (text.size() + sentence.size() + more.size() <= maxBytes) {
            text += sentence;
            continue;
        }
        if (!text.isEmpty()) {
            // The count includes the sentence that failed to fit, hence size minus i.
            text += QStringLiteral(" (%1 more problems.)").arg(sentences.size() - i).toUtf8();
            return text;
        }
        // The first sentence alone is too long: cut it at the last blank that leaves room.
        const QByteArray ellipsis("...");
        QByteArray cut = sentence.left(maxBytes - ellipsis.size());
        const qsizetype blank = cut.lastIndexOf(' ');
        if (blank > 0)
            cut.truncate(blank);
        // Never end on half a character.
        while (!cut.isEmpty() && (quint8(cut.back()) & 0xC0) == 0x80)
            cut.chop(1);
        if (!cut.isEmpty() && (quint8(cut.back()) & 0xC0) == 0xC0)
            cut.chop(1);
        return cut + ellipsis;
    }
    return text;
}

} // namespace TextRule
