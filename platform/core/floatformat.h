// SPDX-License-Identifier: MIT
#pragma once

#include "coreexport.h"

#include "core/formatsettings.h"

#include <QString>

#include <memory>

namespace core {

// Formats a number with a platform float format string such as "#,0.00;-#,0.00" or
// "#,##0.00": up to three sections (positive;negative;zero), digit placeholders '0' and '#',
// ',' for thousands grouping, '.' for the decimal point, "E+"/"E-" exponents, quoted literals.
// The separators written are those of `fs`. Rounding is half away from zero on the decimal
// value as written to 15 significant digits, so 2.675 with "0.00" gives "2,68".
// A value that rounds to zero takes the zero section (or the positive one) and never shows a
// minus sign. An empty format, or more than 18 integer digits without an exponent, give the
// floatToStr text; NaN and infinities give "NAN", "INF" and "-INF".
VEN111_CORE_EXPORT QString formatFloat(const QString &format, double value,
                                       const FormatSettings &fs = formatSettings());

// A float format parsed once, for the many values of a column; apply() gives what
// formatFloat() gives with the same format. Empty: the floatToStr text.
class VEN111_CORE_EXPORT FloatFormat
{
public:
    FloatFormat() = default;
    explicit FloatFormat(const QString &format);

    const QString &format() const { return m_format; }
    QString apply(double value, const FormatSettings &fs = formatSettings()) const;

private:
    struct Sections;
    QString m_format;
    std::shared_ptr<const Sections> m_sections; // null when default-constructed
};

// General text of a number: up to 15 significant digits, no thousands grouping, the decimal
// separator of `fs`, exponent form only beyond 15 integer digits or below 0.00001 ("1,5",
// "1E20", "1,5E-7"); "0" for negative zero.
VEN111_CORE_EXPORT QString floatToStr(double value, const FormatSettings &fs = formatSettings());

// Parses a number written with the decimal separator of `fs` (no thousands separators),
// optional sign and exponent ("1,5E3"), surrounding blanks allowed. Returns false and leaves
// `out` alone when it is not one or lies beyond the range of a double.
VEN111_CORE_EXPORT bool tryStrToFloat(const QString &text, double &out,
                                      const FormatSettings &fs = formatSettings());

// As tryStrToFloat, raising core::Error "'<text>' is not a valid floating point value".
VEN111_CORE_EXPORT double strToFloat(const QString &text, const FormatSettings &fs = formatSettings());

// Parses a whole number (optional sign, digits, surrounding blanks); false when it is not one
// or does not fit in 32 bits.
VEN111_CORE_EXPORT bool tryStrToInt(const QString &text, int &out);

// Rounds to `decimals` places (negative: tens, hundreds...), halves away from zero, deciding on
// the value's decimal text to 15 significant digits, as formatFloat does, so that 0.125 -> 0.13
// and 2.675 -> 2.68 although neither is exact in binary, and a result shows as formatFloat
// shows the value. A value with no digits beyond `decimals` comes back unchanged; a result of
// zero is never -0.
VEN111_CORE_EXPORT double roundHalfAwayFromZero(double value, int decimals);

} // namespace core
