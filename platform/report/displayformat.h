// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>

namespace report {

// The text a component prints for a value. Numbers go through the platform's float
// formats ("#,0.00;-#,0.00") and dates through its date-time tokens, both with the
// process's format settings; without a format a number prints in its general form and a
// date in the short date format. Null prints nothing.
class DisplayFormat
{
public:
    static QString apply(const QString &format, const QVariant &value);
    // The value as a number for sums; text is read as an exact decimal written with '.'
    // (how exact decimals travel) and otherwise counts as 0.
    static double toNumber(const QVariant &value);
};

} // namespace report
