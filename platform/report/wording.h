// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace report {

// The engine's own words (page numbers, the viewer's status) in the active language. The
// desktop layer's language switch sets it for the whole process.
class Wording
{
public:
    enum class Language { Portuguese, Spanish, English };

    static Language language();
    static void setLanguage(Language language);

    static QString page(int page);                   // "Página 3"
    static QString pageOfCount(int page, int count); // "Página 3 de 12"; "Página 3 de …" while
                                                     // the count is not known (negative)
    static QString count(int count);                 // "12", or "…" when negative
    // While a report is laid out: how many of its pages are done ("57 páginas montadas").
    static QString pagesLaidOut(int pages);

    // Why a print did not happen, and what to do: `printer` is the printer's name, empty for
    // the system's default printer.
    static QString printerNotAvailable(const QString &printer);
    static QString printingFailed(const QString &document);

    // The temporary file that keeps a long report's finished pages: it could not be written
    // in `folder` (`reason` as the system gives it), or a page read back from it is damaged.
    static QString pagesNotKept(const QString &folder, const QString &reason);
    static QString pageReadBackDamaged();
};

} // namespace report
