// SPDX-License-Identifier: MIT
#pragma once

#include "report/textcomponent.h"

namespace report {

// Page numbers and the report's date and time. Page texts are worded in the active language
// (Wording) and filled in once all pages are known, so "Página 2 de 7" is right on every
// page; they print in the component's box, so give it a width. Date and time are those of the start of
// generation (or Report::dateTime()).
class SystemField : public TextComponent
{
public:
    enum class Kind : quint8 {
        PageNumber,         // "2"
        PageCount,          // "7"
        PageDescription,    // "Página 2"
        PageSetDescription, // "Página 2 de 7"
        Date,               // short date format
        Time,               // long time format
        DateTime            // short date and long time
    };

    Kind kind() const { return m_kind; }
    void setKind(Kind kind) { m_kind = kind; }
    // Platform date-time tokens for Date, Time and DateTime; empty for the defaults.
    QString displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString &format) { m_displayFormat = format; }

    double layout(LayoutContext &context, BandLayout &out, double top) override;

    // The text of a page field on page `page` of `count`; a negative count is not known yet.
    static QString pageText(Kind kind, int page, int count);

protected:
    QString text(LayoutContext &context) override;

private:
    bool isPageField() const { return m_kind <= Kind::PageSetDescription; }
    Kind m_kind = Kind::PageSetDescription;
    QString m_displayFormat;
};

} // namespace report
