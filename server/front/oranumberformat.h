// SPDX-License-Identifier: MIT
#pragma once

#include "oranumber.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace server {

// An Oracle number format model as TO_CHAR and TO_NUMBER read it. Elements: digits '9' and
// '0', 'D' and 'G' (the session's decimal and group characters), '.' and ',' (always a
// period and a comma), 'FM', a leading or trailing 'S', a trailing 'MI' or 'PR', and
// 'TM'/'TM9'.
class NumberFormat
{
public:
    // Nothing when `model` holds anything else, so that callers can tell a number model from
    // a date model ("DD/MM/YYYY").
    static std::optional<NumberFormat> parse(QStringView model);

    // TO_CHAR(number, model). Without FM there is a sign position before the digits (a blank
    // for positive numbers) and the text has the model's full width; a number with more
    // integer digits than the model has room for comes out as '#' over that width.
    QString format(const OraNumber &value, QChar decimalChar, QChar groupChar) const;

    // TO_NUMBER(text, model); nothing when the text does not fit the model.
    std::optional<OraNumber> read(QStringView text, QChar decimalChar, QChar groupChar) const;

private:
    enum class Sign { Implicit, LeadingS, TrailingS, TrailingMI, Brackets };

    bool m_fillMode = false;
    bool m_textMinimum = false;
    Sign m_sign = Sign::Implicit;
    QByteArray m_integerSlots;  // '9', '0', 'G', ',' from left to right
    char m_decimal = 0;         // 'D', '.' or 0 when the model has no decimal point
    QByteArray m_fractionSlots; // '9', '0'
};

} // namespace server
