// SPDX-License-Identifier: MIT
#include "pagepainter.h"

#include "report/pagelist.h"
#include "report/textmetrics.h"

#include <QPaintDevice>
#include <QPainter>

namespace report {

namespace {

constexpr double MmPerPoint = 25.4 / 72;

// Millimetres a picture covers at its own resolution; 96 dpi when it names none.
QSizeF naturalSize(const QImage &image)
{
    const auto mm = [](int pixels, int dotsPerMeter) {
        return dotsPerMeter > 0 ? pixels * 1000.0 / dotsPerMeter : pixels * 25.4 / 96;
    };
    return QSizeF(mm(image.width(), image.dotsPerMeterX()), mm(image.height(), image.dotsPerMeterY()));
}

QPen linePen(const ItemStyle &style, double pixelsPerMm)
{
    QPen pen(QColor::fromRgba(style.colour));
    pen.setWidthF(style.lineWidth * MmPerPoint * pixelsPerMm);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

} // namespace

void PagePainter::paint(QPainter &painter, const PageList &pages, int index, double pixelsPerMm)
{
    const double s = pixelsPerMm;
    const double dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    // Every change of pen or font is written into the page's content by the PDF writer and
    // costs the screen its state update; in a listing texts and rules alternate, mostly in
    // one colour and a few fonts. So the painter's pen and font change only when what is
    // drawn needs another: text takes only the colour of the pen, whatever its width.
    const ItemStyle *fontStyle = nullptr; // a style with the font the painter holds
    const auto sameFont = [](const ItemStyle &a, const ItemStyle &b) {
        return a.fontFamily == b.fontFamily && a.fontSize == b.fontSize && a.bold == b.bold &&
               a.italic == b.italic;
    };
    const auto usePen = [&painter](const QPen &pen) {
        if (painter.pen() != pen)
            painter.setPen(pen);
    };
    for (const PageItem &item : pages.page(index).items) {
        const ItemStyle &style = pages.style(item.style);
        const QRectF r(item.x * s, item.y * s, item.width * s, item.height * s);
        switch (item.kind) {
        case PageItem::Kind::Text: {
            if (!fontStyle || !sameFont(*fontStyle, style)) {
                // A point size that gives the font's millimetre height at this scale on
                // this device.
                painter.setFont(TextMetrics::font(style, style.fontSize * 25.4 * s / dpi));
                fontStyle = &style;
            }
            const QColor colour = QColor::fromRgba(style.colour);
            if (painter.pen().style() == Qt::NoPen || painter.pen().color() != colour)
                painter.setPen(colour);
            const int flags = int(style.alignment) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
            if (item.clip) {
                painter.save();
                painter.setClipRect(r, Qt::IntersectClip);
                painter.drawText(r, flags, item.text);
                painter.restore();
            } else {
                painter.drawText(r, flags, item.text);
            }
            break;
        }
        case PageItem::Kind::Line:
            usePen(linePen(style, s));
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case PageItem::Kind::Rect:
            usePen(style.lineWidth > 0 ? linePen(style, s) : QPen(Qt::NoPen));
            painter.setBrush(style.filled ? QBrush(QColor::fromRgba(style.fill)) : QBrush(Qt::NoBrush));
            painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            break;
        case PageItem::Kind::Image: {
            const QImage &image = pages.image(style.image);
            if (style.stretchImage) {
                painter.drawImage(r, image);
                break;
            }
            const QSizeF size = naturalSize(image) * s;
            QRectF target(r.topLeft(), size);
            if (style.centreImage)
                target.moveCenter(r.center());
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
            painter.drawImage(target, image);
            painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

} // namespace report
