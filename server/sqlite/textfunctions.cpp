// SPDX-License-Identifier: MIT
// Text: characters counted as Oracle counts them, Oracle's LIKE and ||.
#include "functionsupport.h"

#include "datetext.h"
#include "front/oradateformat.h"
#include "front/oraerror.h"
#include "front/oranumber.h"
#include "front/oranumberformat.h"
#include "sessionstate.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace server::sqlfunctions {
namespace {

// SQL function: SUBSTR(S, POS [, LEN]). Characters, not bytes; POS 0 counts as 1, a
// negative POS counts from the end; LEN below 1 gives Null, and so does an empty result.
void substrFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s;
    std::int64_t pos = 0;
    std::int64_t len = INT64_MAX;
    if (!readText(ctx, argv[0], s) || !readWhole(ctx, argv[1], pos) ||
        (argc > 2 && !readWhole(ctx, argv[2], len)))
        return;
    const std::int64_t count = charCount(s.bytes);
    std::int64_t start = pos > 0 ? pos - 1 : pos == 0 ? 0 : count + pos;
    if (start < 0 || start >= count || len < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    resultText(ctx, charSlice(s.bytes, start, len));
}

// SQL function: INSTR(S, SUB [, POS [, OCCURRENCE]]). Character position of the
// OCCURRENCE-th SUB from POS (backwards from the end when POS is negative), 0 when absent.
void instrFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s, sub;
    std::int64_t pos = 1;
    std::int64_t occurrence = 1;
    if (!readText(ctx, argv[0], s) || !readText(ctx, argv[1], sub) ||
        (argc > 2 && !readWhole(ctx, argv[2], pos)) || (argc > 3 && !readWhole(ctx, argv[3], occurrence)))
        return;
    if (occurrence < 1) {
        const QByteArray message =
            "ORA-01428: argument '" + QByteArray::number(qint64(occurrence)) + "' is out of range";
        resultError(ctx, message.constData());
        return;
    }
    const std::int64_t count = charCount(s.bytes);
    std::size_t found = std::string_view::npos;
    if (pos > 0) {
        std::size_t from = pos - 1 < count ? charOffset(s.bytes, pos - 1) : s.bytes.size();
        for (std::int64_t k = 0; k < occurrence; ++k) {
            found = s.bytes.find(sub.bytes, from);
            if (found == std::string_view::npos)
                break;
            from = found + 1; // occurrences may overlap, as on Oracle
        }
    } else if (pos < 0 && count + pos >= 0) {
        std::size_t from = charOffset(s.bytes, count + pos);
        for (std::int64_t k = 0; k < occurrence; ++k) {
            found = s.bytes.rfind(sub.bytes, from);
            if (found == std::string_view::npos || found == 0) {
                if (k + 1 < occurrence)
                    found = std::string_view::npos;
                break;
            }
            from = found - 1;
        }
    }
    sqlite3_result_int64(ctx, found == std::string_view::npos ? 0 : charCount(s.bytes.substr(0, found)) + 1);
}

// SQL function: LENGTH(S). Characters; Null for Null (and so for '').
void lengthFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Text s;
    if (readText(ctx, argv[0], s))
        sqlite3_result_int64(ctx, charCount(s.bytes));
}

template <bool Left> void pad(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s;
    Text fill;
    std::int64_t width = 0;
    if (!readText(ctx, argv[0], s) || !readWhole(ctx, argv[1], width) ||
        (argc > 2 && !readText(ctx, argv[2], fill)))
        return;
    if (argc == 2)
        fill.bytes = " ";
    if (width < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    // The result is VARCHAR2: what goes beyond 4,000 bytes is cut off, as Oracle cuts it.
    const std::int64_t count = charCount(s.bytes);
    if (count >= width) {
        resultText(ctx, cutToBytes(charSlice(s.bytes, 0, width), maxVarcharBytes));
        return;
    }
    if (charCount(fill.bytes) == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text = cutToBytes(s.bytes, maxVarcharBytes);
    const std::int64_t room = maxVarcharBytes - std::int64_t(text.size());
    std::string padding;
    std::int64_t missing = width - count;
    while (missing > 0) {
        bool full = false;
        forEachChar(fill.bytes, [&](std::string_view ch) {
            if (missing == 0 || full)
                return;
            if (std::int64_t(padding.size() + ch.size()) > room) {
                full = true;
                return;
            }
            padding += ch;
            --missing;
        });
        if (full)
            break;
    }
    resultText(ctx, Left ? padding + std::string(text) : std::string(text) + padding);
}

// SQL function: LPAD(S, N [, PAD]). S filled on the left with PAD (a blank by default) to N
// characters, or cut to N; Null when N is below 1. At most 4,000 bytes: the rest is cut off.
void lpadFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    pad<true>(ctx, argc, argv);
}

// SQL function: RPAD(S, N [, PAD]). As LPAD, filling on the right.
void rpadFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    pad<false>(ctx, argc, argv);
}

// SQL function: REPLACE(S, FROM [, TO]). Every FROM replaced by TO; a Null TO removes them,
// a Null FROM leaves S as it is. A result beyond 4,000 bytes is ORA-01489.
void replaceFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s;
    if (!readText(ctx, argv[0], s))
        return;
    if (isNull(argv[1])) {
        resultText(ctx, s.bytes);
        return;
    }
    const Text from = textOf(ctx, argv[1]);
    const Text to = argc > 2 && !isNull(argv[2]) ? textOf(ctx, argv[2]) : Text{};
    // The size first: a result beyond 4,000 bytes is refused before it is made.
    std::int64_t size = std::int64_t(s.bytes.size());
    for (std::size_t at = s.bytes.find(from.bytes); at != std::string_view::npos;
         at = s.bytes.find(from.bytes, at + from.bytes.size()))
        size += std::int64_t(to.bytes.size()) - std::int64_t(from.bytes.size());
    if (tooLong(ctx, size))
        return;
    std::string out;
    out.reserve(std::size_t(size));
    std::size_t at = 0;
    for (std::size_t found; (found = s.bytes.find(from.bytes, at)) != std::string_view::npos;
         at = found + from.bytes.size()) {
        out += s.bytes.substr(at, found - at);
        out += to.bytes;
    }
    out += s.bytes.substr(at);
    resultText(ctx, out);
}

// SQL function: TRANSLATE(S, FROM, TO). Each character of S that FROM holds becomes the
// character at the same place in TO, or goes when TO is shorter; Null when any argument is,
// and for a result of no characters.
void translateFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
        sqlite3_result_null(ctx);
        return;
    }
    const QList<uint> text = qtextOf(argv[0]).toUcs4();
    const QList<uint> from = qtextOf(argv[1]).toUcs4();
    const QList<uint> to = qtextOf(argv[2]).toUcs4();
    QString out;
    for (const uint c : text) {
        const qsizetype k = from.indexOf(c);
        const char32_t kept = char32_t(k < 0 ? c : k < to.size() ? to[k] : 0);
        if (k < 0 || k < to.size())
            out += QString::fromUcs4(&kept, 1);
    }
    resultText(ctx, out);
}

// SQL function: ORA_LISTAGG(X, DELIMITER, KEY, 'A' | 'D', ...), aggregate: LISTAGG(X,
// DELIMITER) WITHIN GROUP (ORDER BY KEY ...). The values that are not Null, as text, joined
// with the delimiter in the order of the keys (numbers by value, text by its bytes, Nulls after
// the others ascending, before them descending); Null when there are none; ORA-01489 beyond
// 4,000 bytes.
struct ListaggRow
{
    std::vector<sqlite3_value *> keys;
    std::string text;
};

struct ListaggState
{
    std::vector<ListaggRow> rows;
    std::string delimiter;
    std::vector<bool> descending;
};

int compareKeys(sqlite3_value *a, sqlite3_value *b)
{
    const bool nullA = sqlite3_value_type(a) == SQLITE_NULL, nullB = sqlite3_value_type(b) == SQLITE_NULL;
    if (nullA || nullB)
        return nullA == nullB ? 0 : nullA ? 1 : -1;
    if (isNumeric(a) && isNumeric(b)) {
        const double x = sqlite3_value_double(a), y = sqlite3_value_double(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const std::string_view x = bytesOf(a), y = bytesOf(b);
    return x < y ? -1 : x > y ? 1 : 0;
}

ListaggState *listaggState(sqlite3_context *ctx, bool create)
{
    auto **slot =
        static_cast<ListaggState **>(sqlite3_aggregate_context(ctx, create ? sizeof(ListaggState *) : 0));
    if (!slot)
        return nullptr;
    if (!*slot && create)
        *slot = new ListaggState;
    return *slot;
}

void listaggStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    ListaggState *state = listaggState(ctx, true);
    if (!state) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (state->descending.empty()) {
        if (!isNull(argv[1]))
            state->delimiter = std::string(textOf(ctx, argv[1]).bytes);
        for (int k = 3; k < argc; k += 2)
            state->descending.push_back(qtextOf(argv[k]) == QLatin1String("D"));
    }
    if (isNull(argv[0]))
        return;
    ListaggRow row;
    row.text = std::string(textOf(ctx, argv[0]).bytes);
    for (int k = 2; k < argc; k += 2)
        row.keys.push_back(sqlite3_value_dup(argv[k]));
    state->rows.push_back(std::move(row));
}

void listaggFinal(sqlite3_context *ctx)
{
    ListaggState *state = listaggState(ctx, false);
    if (!state) {
        sqlite3_result_null(ctx);
        return;
    }
    std::stable_sort(state->rows.begin(), state->rows.end(),
                     [state](const ListaggRow &a, const ListaggRow &b) {
                         for (std::size_t k = 0; k < a.keys.size() && k < b.keys.size(); ++k) {
                             int c = compareKeys(a.keys[k], b.keys[k]);
                             if (k < state->descending.size() && state->descending[k])
                                 c = -c;
                             if (c != 0)
                                 return c < 0;
                         }
                         return false;
                     });
    std::string out;
    for (std::size_t r = 0; r < state->rows.size(); ++r) {
        if (r > 0)
            out += state->delimiter;
        out += state->rows[r].text;
    }
    for (ListaggRow &row : state->rows)
        for (sqlite3_value *v : row.keys)
            sqlite3_value_free(v);
    delete state;
    if (out.size() > 4000)
        resultError(ctx, "ORA-01489: result of string concatenation is too long");
    else
        resultText(ctx, out);
}

const Aggregate listaggAggregate{listaggStep, listaggFinal, nullptr, nullptr};

// Strips the characters of `set` from the chosen ends of s.
std::string_view strip(std::string_view s, std::string_view set, bool left, bool right)
{
    const auto inSet = [set](std::string_view ch) { return set.find(ch) != std::string_view::npos; };
    if (left) {
        std::size_t begin = 0;
        forEachChar(s, [&](std::string_view ch) {
            if (begin == std::size_t(ch.data() - s.data()) && inSet(ch))
                begin += ch.size();
        });
        s.remove_prefix(begin);
    }
    if (right) {
        std::size_t end = s.size();
        while (end > 0) {
            std::size_t start = end - 1;
            while (start > 0 && isContinuation(s[start]))
                --start;
            if (!inSet(s.substr(start, end - start)))
                break;
            end = start;
        }
        s = s.substr(0, end);
    }
    return s;
}

// SQL function: TRIM(S [, C]). Blanks (or the one character C) off both ends; Null when
// nothing is left.
void trimFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s, c;
    if (!readText(ctx, argv[0], s) || (argc > 1 && !readText(ctx, argv[1], c)))
        return;
    if (argc > 1 && charCount(c.bytes) != 1) {
        resultError(ctx, "ORA-30001: trim set should have only one character");
        return;
    }
    resultText(ctx, strip(s.bytes, argc > 1 ? c.bytes : " ", true, true));
}

// SQL function: ORA_TRIM(S, C, WHERE). TRIM(LEADING | TRAILING | BOTH C FROM S), WHERE being
// 'L', 'T' or 'B': the one character C off the chosen ends.
void oraTrimFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Text s, c;
    if (!readText(ctx, argv[0], s) || !readText(ctx, argv[1], c))
        return;
    if (charCount(c.bytes) != 1) {
        resultError(ctx, "ORA-30001: trim set should have only one character");
        return;
    }
    const std::string_view where = bytesOf(argv[2]);
    resultText(ctx, strip(s.bytes, c.bytes, where != "T", where != "L"));
}

// SQL function: LTRIM(S [, SET]). The characters of SET (a blank by default) off the left.
void ltrimFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s, set;
    if (readText(ctx, argv[0], s) && (argc == 1 || readText(ctx, argv[1], set)))
        resultText(ctx, strip(s.bytes, argc > 1 ? set.bytes : " ", true, false));
}

// SQL function: RTRIM(S [, SET]). The characters of SET (a blank by default) off the right.
void rtrimFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    Text s, set;
    if (readText(ctx, argv[0], s) && (argc == 1 || readText(ctx, argv[1], set)))
        resultText(ctx, strip(s.bytes, argc > 1 ? set.bytes : " ", false, true));
}

template <bool Upper> void changeCase(sqlite3_context *ctx, sqlite3_value **argv)
{
    Text s;
    if (!readText(ctx, argv[0], s))
        return;
    const bool ascii = std::all_of(s.bytes.begin(), s.bytes.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) {
        std::string out(s.bytes);
        for (char &c : out)
            c = Upper ? char(std::toupper(static_cast<unsigned char>(c)))
                      : char(std::tolower(static_cast<unsigned char>(c)));
        resultText(ctx, out);
        return;
    }
    const QString text = QString::fromUtf8(s.bytes.data(), qsizetype(s.bytes.size()));
    resultText(ctx, Upper ? text.toUpper() : text.toLower());
}

// SQL function: UPPER(S). Every letter, accented ones included: UPPER('ação') is 'AÇÃO'.
void upperFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    changeCase<true>(ctx, argv);
}

// SQL function: LOWER(S). Every letter, accented ones included.
void lowerFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    changeCase<false>(ctx, argv);
}

// SQL function: INITCAP(S). The first letter of every word in upper case and the others in
// lower case, accented letters included; words are runs of letters and digits.
void initcapFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Text s;
    if (!readText(ctx, argv[0], s))
        return;
    const QString text = QString::fromUtf8(s.bytes.data(), qsizetype(s.bytes.size()));
    QString out;
    out.reserve(text.size());
    bool inWord = false;
    for (const QChar c : text) {
        out += inWord ? c.toLower() : c.toUpper();
        inWord = c.isLetterOrNumber();
    }
    resultText(ctx, out);
}

// Oracle's LIKE on characters: '_' one character, '%' any run, case and accents significant.
bool likeMatch(const QList<uint> &pattern, const QList<char> &wild, const QList<uint> &text)
{
    // `wild` marks, per pattern character, 1 for '_', 2 for '%', 0 for a literal.
    qsizetype p = 0, t = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && (wild[p] == 1 || (wild[p] == 0 && pattern[p] == text[t]))) {
            ++p;
            ++t;
        } else if (p < pattern.size() && wild[p] == 2) {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && wild[p] == 2)
        ++p;
    return p == pattern.size();
}

// SQL function: LIKE(PATTERN, TEXT [, ESCAPE]). SQLite's "TEXT LIKE PATTERN" calls it with
// the pattern first. Case-sensitive, on characters; the escape character makes the next '%',
// '_' or itself literal.
void likeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto ucs4 = [ctx](sqlite3_value *v) {
        const Text t = textOf(ctx, v);
        return QString::fromUtf8(t.bytes.data(), qsizetype(t.bytes.size())).toUcs4();
    };
    const QList<uint> raw = ucs4(argv[0]);
    std::optional<uint> escape;
    if (argc > 2) {
        const QList<uint> e = ucs4(argv[2]);
        if (e.size() != 1) {
            resultError(ctx, "ORA-01425: escape character must be character string of length 1");
            return;
        }
        escape = e.front();
    }
    QList<uint> pattern;
    QList<char> wild;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const uint c = raw[i];
        if (escape && c == *escape) {
            if (i + 1 == raw.size() || (raw[i + 1] != '%' && raw[i + 1] != '_' && raw[i + 1] != *escape)) {
                resultError(ctx, "ORA-01424: missing or illegal character following the escape character");
                return;
            }
            pattern.append(raw[++i]);
            wild.append(0);
        } else {
            pattern.append(c);
            wild.append(c == '_' ? 1 : c == '%' ? 2 : 0);
        }
    }
    sqlite3_result_int(ctx, likeMatch(pattern, wild, ucs4(argv[1])) ? 1 : 0);
}

// SQL function: ORA_CONCAT(A, B, ...), and CONCAT(A, B). Oracle's ||: Null operands count as '', numbers are
// written as TO_CHAR writes them, stored dates stay as they are; Null when all is empty;
// ORA-01489 beyond 4,000 bytes.
void concatFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    std::string out;
    for (int i = 0; i < argc; ++i) {
        if (!isNull(argv[i]))
            out += textOf(ctx, argv[i]).bytes;
    }
    if (!tooLong(ctx, std::int64_t(out.size())))
        resultText(ctx, out);
}

// SQL function: ORA_FITS(VALUE, BYTES, 'SCHEMA.TABLE.COLUMN'). 1 when VALUE is Null or holds at
// most BYTES bytes, else ORA-12899 for the column: the CHECK of every VARCHAR2(n) and CHAR(n)
// column of the schema.
void fitsFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const std::int64_t maximum = sqlite3_value_int64(argv[1]);
    const std::int64_t actual = isNull(argv[0]) ? 0 : std::int64_t(bytesOf(argv[0]).size());
    if (actual <= maximum) {
        sqlite3_result_int(ctx, 1);
        return;
    }
    QStringList parts;
    for (const QString &part : qtextOf(argv[2]).split(QLatin1Char('.')))
        parts << QLatin1Char('"') + part + QLatin1Char('"');
    const QByteArray message =
        QStringLiteral("ORA-12899: value too large for column %1 (actual: %2, maximum: %3)")
            .arg(parts.join(QLatin1Char('.')))
            .arg(actual)
            .arg(maximum)
            .toUtf8();
    resultError(ctx, message.constData());
}

} // namespace

std::span<const FunctionDef> textFunctions()
{
    static const FunctionDef table[] = {
        {"SUBSTR", 2, sessionFlags, substrFunc},
        {"SUBSTR", 3, sessionFlags, substrFunc},
        {"INSTR", 2, sessionFlags, instrFunc},
        {"INSTR", 3, sessionFlags, instrFunc},
        {"INSTR", 4, sessionFlags, instrFunc},
        {"LENGTH", 1, sessionFlags, lengthFunc},
        {"LPAD", 2, sessionFlags, lpadFunc},
        {"LPAD", 3, sessionFlags, lpadFunc},
        {"RPAD", 2, sessionFlags, rpadFunc},
        {"RPAD", 3, sessionFlags, rpadFunc},
        {"REPLACE", 2, sessionFlags, replaceFunc},
        {"REPLACE", 3, sessionFlags, replaceFunc},
        {"TRIM", 1, sessionFlags, trimFunc},
        {"TRIM", 2, sessionFlags, trimFunc},
        {"LTRIM", 1, sessionFlags, ltrimFunc},
        {"LTRIM", 2, sessionFlags, ltrimFunc},
        {"RTRIM", 1, sessionFlags, rtrimFunc},
        {"RTRIM", 2, sessionFlags, rtrimFunc},
        {"UPPER", 1, sessionFlags, upperFunc},
        {"LOWER", 1, sessionFlags, lowerFunc},
        {"LIKE", 2, sessionFlags, likeFunc},
        {"LIKE", 3, sessionFlags, likeFunc},
        {"ORA_CONCAT", -1, sessionFlags, concatFunc},
        {"ORA_FITS", 3, pureFlags, fitsFunc},
        {"CONCAT", 2, sessionFlags, concatFunc},
        {"INITCAP", 1, sessionFlags, initcapFunc},
        {"ORA_TRIM", 3, sessionFlags, oraTrimFunc},
        {"TRANSLATE", 3, sessionFlags, translateFunc},
        {"ORA_LISTAGG", -1, sessionFlags, nullptr, &listaggAggregate},
    };
    return table;
}

} // namespace server::sqlfunctions
