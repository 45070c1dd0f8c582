// SPDX-License-Identifier: MIT
#include "textmatcher.h"

#include <array>
#include <memory>

namespace report {

namespace {

// The base letter of `c` once its canonical decomposition is followed to its end: "Ç"
// gives "C", "ǖ" gives "u". Characters that do not decompose stay.
char16_t baseOf(char16_t c)
{
    // A Hangul syllable decomposes into its jamo, which are letters of their own, not accents.
    if (c >= 0xAC00 && c <= 0xD7A3)
        return c;
    QChar ch(c);
    for (int depth = 0; depth < 4 && ch.decompositionTag() == QChar::Canonical; ++depth) {
        const QString parts = ch.decomposition();
        if (parts.isEmpty() || parts.at(0).isSurrogate())
            break;
        ch = parts.at(0);
    }
    return ch.unicode();
}

// A combining accent, which folding drops: a mark that canonical ordering places after its
// letter (a non-zero combining class). Marks of class 0 (vowel signs of some scripts, the
// grapheme joiner) are part of the letters and stay.
bool isCombiningAccent(char16_t c)
{
    return QChar::combiningClass(char32_t(c)) != 0;
}

// Folding of every UTF-16 code unit, made once: text is folded a code unit at a time by
// looking it up, which is what keeps searching thousands of pages fast. 0 stands for a code
// unit that folding drops (a combining accent; a NUL, which no report prints, goes with them).
struct FoldTables
{
    std::array<char16_t, 0x10000> keepCase;
    std::array<char16_t, 0x10000> oneCase;

    FoldTables()
    {
        for (char32_t u = 0; u < 0x10000; ++u) {
            const auto c = char16_t(u);
            if (QChar::isSurrogate(u)) {
                keepCase[u] = oneCase[u] = c;
                continue;
            }
            const char16_t base = baseOf(c);
            if (isCombiningAccent(base)) {
                keepCase[u] = oneCase[u] = 0;
                continue;
            }
            keepCase[u] = base;
            const char32_t folded = QChar::toCaseFolded(char32_t(base));
            oneCase[u] = folded < 0x10000 && !QChar::isSurrogate(folded) ? char16_t(folded) : base;
        }
    }
};

const FoldTables &tables()
{
    static const auto made = std::make_unique<FoldTables>();
    return *made;
}

// Folds `text` into `out`. True when code units were dropped: then `origin` (when given)
// holds where in `text` each character of `out` comes from.
bool foldInto(QStringView text, bool caseSensitive, QString &out, std::vector<qsizetype> *origin)
{
    const auto &table = caseSensitive ? tables().keepCase : tables().oneCase;
    out.resize(text.size());
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    const char16_t *from = text.utf16();
    const qsizetype n = text.size();
    bool dropped = false;
    for (qsizetype i = 0; i < n; ++i) {
        to[i] = table[from[i]];
        dropped |= to[i] == 0;
    }
    if (!dropped)
        return false;
    // Text in decomposed form, seldom printed: closed up, remembering where each character was.
    if (origin)
        origin->clear();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (to[i] == 0)
            continue;
        to[kept++] = to[i];
        if (origin)
            origin->push_back(i);
    }
    out.resize(kept);
    return true;
}

bool isWordCharacter(QStringView text, qsizetype at)
{
    if (at < 0 || at >= text.size())
        return false;
    const QChar c = text.at(at);
    // A combining accent belongs to the letter before it.
    return c.isLetterOrNumber() || c.isMark();
}

} // namespace

TextMatcher::TextMatcher(const QString &pattern, Options options)
    : m_pattern(pattern), m_options(options), m_folded(fold(pattern, options.caseSensitive))
{
}

QString TextMatcher::fold(QStringView text, bool caseSensitive)
{
    QString out;
    foldInto(text, caseSensitive, out, nullptr);
    return out;
}

template <class Visit> void TextMatcher::visit(QStringView text, Visit &&visitor) const
{
    if (m_folded.isEmpty() || text.size() < m_folded.size())
        return;
    const bool mapped = foldInto(text, m_options.caseSensitive, m_buffer, &m_origin);
    const QStringView folded(m_buffer);
    // A position in the folded text as a position in `text`: a match's end takes in the
    // accents of its last letter, which come before the next character kept.
    const auto inText = [&](qsizetype at) {
        if (!mapped)
            return at;
        return at < qsizetype(m_origin.size()) ? m_origin[size_t(at)] : text.size();
    };
    const auto length = m_folded.size();
    qsizetype from = 0;
    while ((from = folded.indexOf(m_folded, from, Qt::CaseSensitive)) >= 0) {
        const qsizetype start = inText(from);
        const qsizetype end = inText(from + length);
        if (m_options.wholeWord &&
            (isWordCharacter(text, start - 1) || isWordCharacter(text, end) || text.at(start).isMark())) {
            ++from;
            continue;
        }
        visitor(Match{int(start), int(end - start)});
        from += length;
    }
}

std::vector<TextMatcher::Match> TextMatcher::find(QStringView text) const
{
    std::vector<Match> found;
    visit(text, [&found](const Match &m) { found.push_back(m); });
    return found;
}

int TextMatcher::count(QStringView text) const
{
    int n = 0;
    visit(text, [&n](const Match &) { ++n; });
    return n;
}

} // namespace report
