// SPDX-License-Identifier: MIT
#pragma once

#include "core/floatformat.h"

#include <QString>
#include <QVariant>

namespace report {

// The text a component prints for a value. Numbers go through the platform's float
// formats ("#,0.00;-#,0.00") and dates through its date-time tokens, both with the
// process's format settings; without a format a number prints in its general form and a
// date in the short date format. Null prints nothing.
//
// A component keeps its format as one of these, so that a number format is parsed once for
// the column rather than once for every value printed.
class DisplayFormat
{
public:
    DisplayFormat() = default;
    explicit DisplayFormat(const QString &format) : m_format(format), m_number(format) {}

    const QString &format() const { return m_format; }
    bool isEmpty() const { return m_format.isEmpty(); }
    QString apply(const QVariant &value) const;

    static QString apply(const QString &format, const QVariant &value)
    {
        return DisplayFormat(format).apply(value);
    }
    // The value as a number for sums; text is read as an exact decimal written with '.'
    // (how exact decimals travel) and otherwise counts as 0.
    static double toNumber(const QVariant &value);

private:
    QString m_format;
    core::FloatFormat m_number;
};

} // namespace report
