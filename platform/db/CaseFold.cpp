#include "CaseFold.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace {

constexpr char16_t FinalSigma = u'\u03C2';
constexpr char16_t Sigma = u'\u03C3';

// An ASCII character folded.
char32_t asciiFolded(char c)
{
    return c >= 'A' && c <= 'Z' ? char32_t(c - 'A' + 'a') : char32_t(static_cast<unsigned char>(c));
}

// The text folded into `out`, which keeps its room from call to call.
void foldInto(std::u32string& out, const char* text, int size)
{
    out.clear();
    for (int at = 0; at < size; ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c >= 0x80) {
            const QList<uint> all = CaseFold::fold(QString::fromUtf8(text, size)).toUcs4();
            out.assign(all.cbegin(), all.cend());
            return;
        }
        out.push_back(asciiFolded(char(c)));
    }
}

// LIKE without an escape character: "%" stands for any run of characters, "_" for one.
// Backtracks only to the last "%", which is enough for these two wildcards. charAt(i) gives the
// text's i-th character folded.
template <typename CharAt>
bool likeMatches(std::u32string_view pattern, size_t length, CharAt charAt)
{
    size_t p = 0, t = 0;
    size_t star = std::u32string_view::npos, resume = 0;
    while (t < length) {
        if (p < pattern.size() && pattern[p] == U'%') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && (pattern[p] == U'_' || pattern[p] == charAt(t))) {
            ++p;
            ++t;
        } else if (star != std::u32string_view::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'%')
        ++p;
    return p == pattern.size();
}

// Whether the text matches the folded pattern. Plain ASCII, most text, is folded as it is
// read; other text is folded whole first.
bool textMatches(std::u32string_view pattern, const char* text, int size)
{
    const bool ascii =
        std::all_of(text, text + size, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        return likeMatches(pattern, size_t(size),
                           [text](size_t i) { return asciiFolded(text[i]); });
    // One buffer per thread: a row's text costs no allocation once it has grown.
    thread_local std::u32string folded;
    foldInto(folded, text, size);
    return likeMatches(pattern, folded.size(), [](size_t i) { return folded[i]; });
}

const char* textOf(sqlite3_value* value, int& size)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    size = sqlite3_value_bytes(value);
    return text;
}

// SQLite calls this for every row a match reads. The pattern is folded once per statement (kept
// as the call's auxiliary data); plain ASCII text, most text, is folded without a round trip
// through UTF-16.
void likeFunction(sqlite3_context* context, int, sqlite3_value** values) noexcept
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL ||
        sqlite3_value_type(values[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    try {
        auto* pattern = static_cast<std::u32string*>(sqlite3_get_auxdata(context, 1));
        if (!pattern) {
            int size = 0;
            const char* text = textOf(values[1], size);
            if (!text)
                throw std::bad_alloc();
            auto owned = std::make_unique<std::u32string>();
            foldInto(*owned, text, size);
            pattern = owned.get();
            // SQLite owns it from here, and may free it at once: the pointer is used only
            // during this call.
            sqlite3_set_auxdata(context, 1, owned.release(),
                                [](void* p) { delete static_cast<std::u32string*>(p); });
        }
        int size = 0;
        const char* text = textOf(values[0], size);
        if (!text)
            throw std::bad_alloc();
        sqlite3_result_int(context, textMatches(*pattern, text, size) ? 1 : 0);
    } catch (...) {
        // No exception may cross SQLite's C frames.
        sqlite3_result_error_nomem(context);
    }
}

} // namespace

QString CaseFold::fold(const QString& text)
{
    QString folded = text.toLower();
    folded.replace(QChar(FinalSigma), QChar(Sigma));
    return folded;
}

int CaseFold::install(sqlite3* handle)
{
    return sqlite3_create_function_v2(handle, SqliteLike, 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, likeFunction, nullptr, nullptr, nullptr);
}

QString CaseFold::likeCondition(const QString& expression, const QString& pattern, SqlEngine engine)
{
    if (engine != SqlEngine::PostgreSQL)
        return QStringLiteral("%1(%2, %3)").arg(QLatin1String(SqliteLike), expression, pattern);
    // ICU's lowering costs four times the "C" one: text of ASCII alone (as many bytes as
    // characters, in UTF-8), most text, is lowered the cheap way, which folds it the same. The
    // server's LIKE takes a backslash as an escape; SQLite's takes none. chr() keeps the
    // statement's text ASCII.
    const QString icu = QStringLiteral(
        "translate(lower(%1 COLLATE \"und-x-icu\"), chr(%2), chr(%3)) COLLATE \"C\"");
    const QString finalSigma = QString::number(int(FinalSigma));
    const QString sigma = QString::number(int(Sigma));
    const QString text = QStringLiteral("CAST(%1 AS text)").arg(expression);
    const QString foldedText =
        QStringLiteral("CASE WHEN octet_length(%1) = char_length(%1) THEN lower(%1 COLLATE \"C\") "
                       "ELSE %2 END")
            .arg(text, icu.arg(text, finalSigma, sigma));
    return foldedText + QLatin1String(" LIKE ") +
           icu.arg(QStringLiteral("CAST(%1 AS text)").arg(pattern), finalSigma, sigma) +
           QLatin1String(" ESCAPE ''");
}
