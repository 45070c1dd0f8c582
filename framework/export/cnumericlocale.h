// SPDX-License-Identifier: MIT
#pragma once

#include <locale.h>

namespace exporting {

// Switches the calling thread to the "C" locale for as long as it lives. The spreadsheet
// writer prints numbers with printf, and the QApplication sets LC_NUMERIC to the user's
// locale: under pt_BR a workbook would get "1,5" in its number cells, which no reader accepts.
// Thread-local (uselocale), so other threads keep formatting as before.
class CNumericLocale
{
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t m_c = locale_t(0);
    locale_t m_previous = locale_t(0);
};

} // namespace exporting
