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
    QChar ch(c);
    for (int depth = 0; depth < 4 && ch.decompositionTag() == QChar::Canonical; ++depth) {
        const QString parts = ch.decomposition();
        if (parts.isEmpty() || parts.at(0).isSurrogate())
            break;
        ch = parts.at(0);
    }
    return ch.unicode();
}

// Folding of every UTF-16 code unit, made once: text is folded a code unit at a time by
// looking it up, which is what keeps searching thousands of pages fast.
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

void foldInto(QStringView text, bool caseSensitive, QString &out)
{
    const auto &table = caseSensitive ? tables().keepCase : tables().oneCase;
    out.resize(text.size());
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    const char16_t *from = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        to[i] = table[from[i]];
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
    foldInto(text, caseSensitive, out);
    return out;
}

template <class Visit> void TextMatcher::visit(QStringView text, Visit &&visitor) const
{
    if (m_folded.isEmpty() || text.size() < m_folded.size())
        return;
    foldInto(text, m_options.caseSensitive, m_buffer);
    const QStringView folded(m_buffer);
    const auto length = m_folded.size();
    qsizetype from = 0;
    while ((from = folded.indexOf(m_folded, from, Qt::CaseSensitive)) >= 0) {
        const qsizetype end = from + length;
        if (m_options.wholeWord &&
            (isWordCharacter(text, from - 1) || isWordCharacter(text, end) || (text.at(from).isMark()))) {
            ++from;
            continue;
        }
        visitor(Match{int(from), int(length)});
        from = end;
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
