// SPDX-License-Identifier: MIT
#include "pagedump.h"

#include "report/pagelist.h"

namespace report {

namespace {

QString mm(double value)
{
    return QString::number(value, 'f', 2);
}

QString styleText(const PageItem &item, const ItemStyle &style)
{
    switch (item.kind) {
    case PageItem::Kind::Text: {
        QString flags;
        if (style.bold)
            flags += QLatin1Char('b');
        if (style.italic)
            flags += QLatin1Char('i');
        const QChar align = (style.alignment & Qt::AlignRight)     ? QLatin1Char('R')
                            : (style.alignment & Qt::AlignHCenter) ? QLatin1Char('C')
                                                                   : QLatin1Char('L');
        QString text = style.fontFamily + QLatin1Char(' ') + QString::number(style.fontSize) + flags +
                       QLatin1Char(' ') + align;
        if (item.clip)
            text += QStringLiteral(" clip");
        return text;
    }
    case PageItem::Kind::Line:
        return QString::number(style.lineWidth) + QStringLiteral("pt");
    case PageItem::Kind::Rect:
        return (style.filled ? QStringLiteral("fill ") + QColor::fromRgba(style.fill).name()
                             : QStringLiteral("no fill")) +
               QStringLiteral(", border ") + QString::number(style.lineWidth) + QStringLiteral("pt");
    case PageItem::Kind::Image:
        return QStringLiteral("image %1%2")
            .arg(style.image)
            .arg(style.stretchImage  ? QStringLiteral(" stretched")
                 : style.centreImage ? QStringLiteral(" centred")
                                     : QString());
    }
    return QString();
}

QString kindText(PageItem::Kind kind)
{
    switch (kind) {
    case PageItem::Kind::Text:
        return QStringLiteral("text");
    case PageItem::Kind::Line:
        return QStringLiteral("line");
    case PageItem::Kind::Rect:
        return QStringLiteral("rect");
    case PageItem::Kind::Image:
        return QStringLiteral("image");
    }
    return QString();
}

} // namespace

QString PageDump::dump(const PageList &pages)
{
    QString out;
    for (int p = 0; p < pages.pageCount(); ++p) {
        out += QStringLiteral("page %1 of %2, %3 x %4 mm\n")
                   .arg(p + 1)
                   .arg(pages.pageCount())
                   .arg(mm(pages.setup.pageWidth()), mm(pages.setup.pageHeight()));
        for (const PageItem &item : pages.page(p).items) {
            out += QStringLiteral("  %1 %2 %3 %4 %5 %6 [%7]")
                       .arg(pages.source(item.source), kindText(item.kind), mm(item.x), mm(item.y),
                            mm(item.width), mm(item.height), styleText(item, pages.style(item.style)));
            if (item.kind == PageItem::Kind::Text)
                out += QStringLiteral(" \"") + item.text + QLatin1Char('"');
            out += QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace report
