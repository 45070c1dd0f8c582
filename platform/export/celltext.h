// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace db {
class Field;
}

namespace exporting {

// What a text cell holds for a field of the current row: its display text. A field without
// a display format shows asString(); a number (Bcd included) with one shows the float format
// ("#,##0.00" gives "1.234,50"), a date with one the date-time tokens; text fields ignore
// formats. Null is always "".
QString fieldDisplayText(const db::Field &field, const QString &displayFormat);

// Characters one cell can hold; a longer text is refused rather than cut.
constexpr int maxCellTextLength = 32767;

} // namespace exporting
