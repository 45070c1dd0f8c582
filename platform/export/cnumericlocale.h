// SPDX-License-Identifier: MIT
#pragma once

#include <locale.h>

namespace exporting {

// The "C" locale, for the spreadsheet writer: it prints numbers with printf, and the
// QApplication sets LC_NUMERIC to the user's locale, so under pt_BR a workbook would get "1,5"
// in its number cells, which no reader accepts. The writer prints a row's numbers when the
// next row starts and the rest when the workbook closes, so every call into it runs under a
// Use. Made once per workbook; switching to it is cheap.
class CNumericLocale
{
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

    // Switches the calling thread to the "C" locale for as long as it lives. Thread-local
    // (uselocale), so other threads keep formatting as before.
    class Use
    {
    public:
        explicit Use(const CNumericLocale &locale) : m_previous(uselocale(locale.m_c)) {}
        ~Use() { uselocale(m_previous); }
        Use(const Use &) = delete;
        Use &operator=(const Use &) = delete;

    private:
        locale_t m_previous;
    };

private:
    locale_t m_c = locale_t(0);
};

} // namespace exporting
