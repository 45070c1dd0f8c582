// SPDX-License-Identifier: MIT
#include "fontlookups.h"

#include <QByteArray>
#include <QRawFont>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>

namespace report {

namespace {

// A big-endian OpenType table, read with every offset checked: a read past its end makes the
// whole reading fail, and the font is then left to text layout. So does a table that would
// have more glyphs gathered than any real font has (offsets that all point at one long list).
class FontTable
{
public:
    explicit FontTable(const QByteArray &data) : m_data(data) {}

    bool ok() const { return m_ok; }
    quint16 u16(qsizetype at)
    {
        if (at < 0 || at + 2 > m_data.size()) {
            m_ok = false;
            return 0;
        }
        return quint16(quint8(m_data[at]) << 8 | quint8(m_data[at + 1]));
    }
    quint32 u32(qsizetype at) { return quint32(u16(at)) << 16 | u16(at + 2); }
    // Counts `glyphs` more gathered; false, and the reading failed, beyond the limit.
    bool spend(qint64 glyphs)
    {
        m_spent += glyphs;
        if (m_spent > GlyphLimit)
            m_ok = false;
        return m_ok;
    }
    QByteArray tag(qsizetype at)
    {
        if (at < 0 || at + 4 > m_data.size()) {
            m_ok = false;
            return QByteArray();
        }
        return m_data.mid(at, 4);
    }

private:
    static constexpr qint64 GlyphLimit = qint64(1) << 22;
    const QByteArray &m_data;
    bool m_ok = true;
    qint64 m_spent = 0;
};

// Features that text layout does not apply to Latin text unless asked to: the reports never ask.
// The fractions need a fraction slash, which is not among the characters drawn as glyphs.
bool appliedByDefault(const QByteArray &tag)
{
    static const char *const optional[] = {
        "aalt", "afrc", "c2pc", "c2sc", "case", "cswh", "dlig", "dnom", "expt", "falt", "frac",
        "fwid", "halt", "hist", "hkna", "hlig", "hngl", "hojo", "hwid", "ital", "jalt", "jp04",
        "jp78", "jp83", "jp90", "lnum", "mgrk", "nalt", "nlck", "numr", "onum", "ordn", "ornm",
        "palt", "pcap", "pkna", "pnum", "pwid", "qwid", "ruby", "salt", "sinf", "smcp", "smpl",
        "subs", "sups", "swsh", "titl", "tnam", "tnum", "trad", "twid", "unic", "vert", "vhal",
        "vkna", "vkrn", "vpal", "vrt2", "vrtr", "zero"};
    // Stylistic sets and character variants: ss01..ss20, cv01..cv99.
    if ((tag.startsWith("ss") || tag.startsWith("cv")) && tag.size() == 4 && std::isdigit(quint8(tag[2])) &&
        std::isdigit(quint8(tag[3])))
        return false;
    return std::none_of(std::begin(optional), std::end(optional),
                        [&tag](const char *t) { return tag == QByteArrayView(t); });
}

// Adds the glyphs of the coverage table at `at` to `glyphs`.
void addCoverage(FontTable &table, qsizetype at, std::unordered_set<quint32> &glyphs)
{
    const quint16 format = table.u16(at);
    const int count = table.u16(at + 2);
    if (format == 1) {
        if (!table.spend(count))
            return;
        for (int i = 0; i < count && table.ok(); ++i)
            glyphs.insert(table.u16(at + 4 + 2 * i));
    } else if (format == 2) {
        for (int i = 0; i < count && table.ok(); ++i) {
            const quint16 first = table.u16(at + 4 + 6 * i);
            const quint16 last = table.u16(at + 6 + 6 * i);
            if (last >= first && !table.spend(last - first + 1))
                return;
            for (quint32 g = first; g <= last; ++g)
                glyphs.insert(g);
        }
    } else {
        table.u16(-1); // an unknown format: the reading fails
    }
}

// Adds to `glyphs` every glyph at which the subtable at `at`, of lookup `type`, can act: a
// lookup only ever acts at a glyph of its subtables' first coverage (the first glyph of a
// ligature or of a context, the mark that is moved), and the lookups a context calls only act
// where that context matched.
void addSubtableGlyphs(FontTable &table, bool positioning, int type, qsizetype at,
                       std::unordered_set<quint32> &glyphs)
{
    const int context = positioning ? 7 : 5;
    const int chainedContext = positioning ? 8 : 6;
    const int extension = positioning ? 9 : 7;
    const quint16 format = table.u16(at);
    if (type == extension) {
        const int extended = table.u16(at + 2);
        if (format != 1 || extended == extension) {
            table.u16(-1);
            return;
        }
        addSubtableGlyphs(table, positioning, extended, at + qsizetype(table.u32(at + 4)), glyphs);
    } else if ((type == context || type == chainedContext) && format == 3) {
        qsizetype input = at + 2; // context: glyph count, lookup count, coverages
        if (type == context) {
            input = at + 6;
        } else {
            const int backtrack = table.u16(at + 2);
            input = at + 4 + 2 * qsizetype(backtrack) + 2; // past the backtrack and the input count
        }
        addCoverage(table, at + table.u16(input), glyphs);
    } else {
        // Every other format of every other type holds its coverage first.
        addCoverage(table, at + table.u16(at + 2), glyphs);
    }
}

// Every glyph at which a lookup of a GSUB or GPOS table can act when text layout shapes Latin
// text with kerning off, whatever the script and language; false when the table cannot be read.
bool glyphsActedOn(const QByteArray &data, bool positioning, std::unordered_set<quint32> &glyphs)
{
    if (data.isEmpty())
        return true;
    FontTable table(data);
    const quint16 major = table.u16(0), minor = table.u16(2);
    // Variations may swap features for others: not read here.
    if (major != 1 || (minor == 1 && table.u32(10) != 0))
        return false;
    const qsizetype scripts = table.u16(4), features = table.u16(6), lookups = table.u16(8);

    std::set<int> applied;
    // A language's required feature is applied whatever its tag.
    const int scriptCount = table.u16(scripts);
    for (int s = 0; s < scriptCount && table.ok(); ++s) {
        const qsizetype script = scripts + table.u16(scripts + 2 + 6 * s + 4);
        std::vector<qsizetype> languages;
        if (const quint16 fallback = table.u16(script))
            languages.push_back(script + fallback);
        const int languageCount = table.u16(script + 2);
        for (int l = 0; l < languageCount && table.ok(); ++l)
            languages.push_back(script + table.u16(script + 4 + 6 * l + 4));
        for (const qsizetype language : languages) {
            const quint16 required = table.u16(language + 2);
            if (required != 0xffff)
                applied.insert(required);
        }
    }
    const int featureCount = table.u16(features);
    for (int f = 0; f < featureCount && table.ok(); ++f) {
        const QByteArray tag = table.tag(features + 2 + 6 * f);
        // Kerning is off in every report font.
        if (appliedByDefault(tag) && !(positioning && tag == "kern"))
            applied.insert(f);
    }

    std::set<int> lookupIndexes;
    for (const int f : applied) {
        if (f >= featureCount)
            return false;
        const qsizetype feature = features + table.u16(features + 2 + 6 * f + 4);
        const int count = table.u16(feature + 2);
        for (int i = 0; i < count && table.ok(); ++i)
            lookupIndexes.insert(table.u16(feature + 4 + 2 * i));
    }
    const int lookupCount = table.u16(lookups);
    for (const int l : lookupIndexes) {
        if (l >= lookupCount || !table.ok())
            return false;
        const qsizetype lookup = lookups + table.u16(lookups + 2 + 2 * l);
        const int type = table.u16(lookup);
        const int subtables = table.u16(lookup + 4);
        for (int i = 0; i < subtables && table.ok(); ++i)
            addSubtableGlyphs(table, positioning, type, lookup + table.u16(lookup + 6 + 2 * i), glyphs);
    }
    return table.ok();
}

} // namespace

bool glyphsLayoutActsOn(const QRawFont &font, std::unordered_set<quint32> &glyphs, QString &refusal)
{
    if (!font.fontTable("morx").isEmpty() || !font.fontTable("mort").isEmpty() ||
        !font.fontTable("kerx").isEmpty()) {
        refusal = QStringLiteral("the font shapes with AAT tables");
        return false;
    }
    if (!glyphsActedOn(font.fontTable("GSUB"), false, glyphs) ||
        !glyphsActedOn(font.fontTable("GPOS"), true, glyphs)) {
        refusal = QStringLiteral("the font's GSUB or GPOS table is not read here");
        return false;
    }
    return true;
}

double fontRevision(const QRawFont &font)
{
    const QByteArray head = font.fontTable("head");
    FontTable table(head);
    const auto revision = qint32(table.u32(4));
    return table.ok() ? revision / 65536.0 : 0;
}

} // namespace report
