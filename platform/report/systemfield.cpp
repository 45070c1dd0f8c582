// SPDX-License-Identifier: MIT
#include "systemfield.h"

#include "report/layoutcontext.h"
#include "report/wording.h"

#include "core/dateformat.h"
#include "core/formatsettings.h"

namespace report {

double SystemField::layout(LayoutContext &context, BandLayout &out, double top)
{
    if (!isPageField())
        return TextComponent::layout(context, out, top);
    const double h = boxHeight();
    addText(context, out, top, h, QString(), quint8(quint8(m_kind) + 1));
    return h;
}

QString SystemField::text(LayoutContext &context)
{
    const core::FormatSettings &fs = core::formatSettings();
    QString format = m_displayFormat;
    if (format.isEmpty()) {
        switch (m_kind) {
        case Kind::Date:
            format = fs.shortDateFormat;
            break;
        case Kind::Time:
            format = fs.longTimeFormat;
            break;
        default:
            format = fs.shortDateFormat + QLatin1Char(' ') + fs.longTimeFormat;
            break;
        }
    }
    return core::formatDateTime(format, context.moment);
}

QString SystemField::pageText(Kind kind, int page, int count)
{
    switch (kind) {
    case Kind::PageNumber:
        return QString::number(page);
    case Kind::PageCount:
        return Wording::count(count);
    case Kind::PageDescription:
        return Wording::page(page);
    case Kind::PageSetDescription:
        return Wording::pageOfCount(page, count);
    default:
        return QString();
    }
}

} // namespace report
