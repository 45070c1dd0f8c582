// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <unordered_set>

class QRawFont;

namespace report {

// Characters that text layout draws one glyph each, at the sum of the advances before it, in
// a font whose substitutions and positionings leave their glyphs alone: printable Latin-1 but
// the soft hyphen, which layout hides.
constexpr int Latin1Count = 256;

constexpr bool isPlainCharacter(char16_t c)
{
    return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff && c != 0xad);
}

// The glyphs of `font` at which a lookup of its GSUB or GPOS table can act when text layout
// shapes Latin text with kerning off (every report font turns kerning off), whatever the
// script and language: a ligature that starts with "f", a dot that leaves "i", a mark moved
// over a letter. Features that layout applies only on demand (dlig, subs, sups, small
// capitals, stylistic sets...) are not counted. False, with the reason in `refusal`, when the
// font shapes in a way not read here.
bool glyphsLayoutActsOn(const QRawFont &font, std::unordered_set<quint32> &glyphs, QString &refusal);

// The font file's revision from its head table; 0 when it has none.
double fontRevision(const QRawFont &font);

} // namespace report
