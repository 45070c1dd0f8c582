// SPDX-License-Identifier: MIT
#include "pagepainter.h"

#include "report/pagelist.h"
#include "report/textmetrics.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>

#include <array>
#include <cmath>

namespace report {

namespace {

constexpr double MmPerPoint = 25.4 / 72;

// The characters of figures, dates and codes. Kerning is off in every font the reports use
// and these characters join nothing, so text layout places each glyph at the sum of the
// advances before it; drawing them so gives the layout's own positions.
constexpr char16_t FigureCharacters[] = u"0123456789.,-/: ";
constexpr int AsciiCount = 128;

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

// Text layout keeps positions in 64ths of a pixel and drops the rest of a fraction.
double toLayoutUnits(double pixels)
{
    return std::trunc(pixels * 64) / 64;
}

bool sameFont(const ItemStyle &a, const ItemStyle &b)
{
    return a.fontFamily == b.fontFamily && a.fontSize == b.fontSize && a.bold == b.bold &&
           a.italic == b.italic;
}

} // namespace

// The glyph and advance of every figure character of one font on the painter's device.
struct PagePainter::Figures
{
    QRawFont font;
    qreal ascent = 0;
    std::array<quint32, AsciiCount> glyph{};
    std::array<qreal, AsciiCount> advance; // -1: not a figure in this font

    Figures() { advance.fill(-1); }

    // The width of `text` when it is made of figures only, else -1. Text that starts or ends
    // with a space is left to text layout, which aligns it without its trailing spaces.
    qreal width(QStringView text) const
    {
        if (text.isEmpty() || text.front() == u' ' || text.back() == u' ')
            return -1;
        qreal sum = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= AsciiCount || advance[u] < 0)
                return -1;
            sum += advance[u];
        }
        return sum;
    }
};

PagePainter::PagePainter(QPainter &painter, double pixelsPerMm)
    : m_painter(painter), m_scale(pixelsPerMm),
      m_pdf(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf)
{
}

PagePainter::~PagePainter() = default;

const PagePainter::Figures *PagePainter::figures(const PageList &pages, quint32 style)
{
    if (style < m_figuresByStyle.size() && m_figuresByStyle[style])
        return m_figuresByStyle[style];
    const ItemStyle &s = pages.style(style);
    const double dpi = m_painter.device() ? m_painter.device()->logicalDpiY() : 96;
    // The font as the painter holds it once set: resolved for the device.
    const QFont font(TextMetrics::font(s, s.fontSize * 25.4 * m_scale / dpi), m_painter.device());
    std::shared_ptr<const Figures> &known = m_figuresByFont[font.key()];
    if (!known) {
        auto made = std::make_shared<Figures>();
        made->font = QRawFont::fromFont(font);
        if (made->font.isValid()) {
            made->ascent = made->font.ascent();
            for (const char16_t *c = FigureCharacters; *c; ++c) {
                const QList<quint32> glyphs = made->font.glyphIndexesForString(QString(QChar(*c)));
                // A character the font lacks comes from another font: that is layout's work.
                if (glyphs.size() != 1 || glyphs[0] == 0)
                    continue;
                made->glyph[*c] = glyphs[0];
                made->advance[*c] = made->font.advancesForGlyphIndexes(glyphs).value(0).x();
            }
        }
        known = std::move(made);
    }
    if (style >= m_figuresByStyle.size())
        m_figuresByStyle.resize(style + 1, nullptr);
    m_figuresByStyle[style] = known.get();
    return known.get();
}

void PagePainter::paint(const PageList &pages, int index)
{
    paint(pages, pages.page(index));
}

void PagePainter::paint(const PageList &pages, const Page &page)
{
    QPainter &painter = m_painter;
    const double s = m_scale;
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
    const auto usePen = [&painter](const QPen &pen) {
        if (painter.pen() != pen)
            painter.setPen(pen);
    };
    const auto useTextColour = [&painter](const ItemStyle &style) {
        const QColor colour = QColor::fromRgba(style.colour);
        if (painter.pen().style() == Qt::NoPen || painter.pen().color() != colour)
            painter.setPen(colour);
    };

    // On a PDF writer, rules in one pen that follow one another wait to be drawn as one
    // path; anything else draws them first, so items are still drawn in their order.
    // Figures go out one text to a run of glyphs, as text layout would send them.
    std::vector<QLineF> rules;
    quint32 rulesStyle = 0;
    QList<quint32> glyphIndexes;
    QList<QPointF> glyphPositions;
    const auto flush = [&] {
        if (rules.empty())
            return;
        painter.drawLines(rules.data(), int(rules.size()));
        rules.clear();
    };

    for (const PageItem &item : page.items) {
        const ItemStyle &style = pages.style(item.style);
        const QRectF r(item.x * s, item.y * s, item.width * s, item.height * s);
        switch (item.kind) {
        case PageItem::Kind::Text: {
            const int flags = int(style.alignment) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
            const Figures *glyphs = m_pdf && !item.clip ? figures(pages, item.style) : nullptr;
            const qreal width = glyphs ? glyphs->width(item.text) : -1;
            if (width >= 0) {
                // Where text layout puts the line: aligned in the box by its advance, the
                // baseline one ascent below the top.
                double x = r.x();
                if (flags & Qt::AlignRight)
                    x += r.width() - width;
                else if (flags & Qt::AlignHCenter)
                    x += (r.width() - width) / 2;
                x = toLayoutUnits(x);
                const double baseline = toLayoutUnits(r.y()) + glyphs->ascent;
                flush();
                useTextColour(style);
                glyphIndexes.clear();
                glyphPositions.clear();
                for (const QChar c : item.text) {
                    glyphIndexes.append(glyphs->glyph[c.unicode()]);
                    glyphPositions.append(QPointF(x, baseline));
                    x += glyphs->advance[c.unicode()];
                }
                QGlyphRun run;
                run.setRawFont(glyphs->font);
                run.setGlyphIndexes(glyphIndexes);
                run.setPositions(glyphPositions);
                painter.drawGlyphRun(QPointF(), run);
                break;
            }
            flush();
            if (!fontStyle || !sameFont(*fontStyle, style)) {
                // A point size that gives the font's millimetre height at this scale on
                // this device.
                painter.setFont(TextMetrics::font(style, style.fontSize * 25.4 * s / dpi));
                fontStyle = &style;
            }
            useTextColour(style);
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
            if (!m_pdf) {
                usePen(linePen(style, s));
                painter.drawLine(r.topLeft(), r.bottomRight());
            } else {
                if (rules.empty() || rulesStyle != item.style) {
                    flush();
                    usePen(linePen(style, s));
                    rulesStyle = item.style;
                }
                rules.emplace_back(r.topLeft(), r.bottomRight());
            }
            break;
        case PageItem::Kind::Rect:
            flush();
            usePen(style.lineWidth > 0 ? linePen(style, s) : QPen(Qt::NoPen));
            painter.setBrush(style.filled ? QBrush(QColor::fromRgba(style.fill)) : QBrush(Qt::NoBrush));
            painter.drawRect(r);
            painter.setBrush(Qt::NoBrush);
            break;
        case PageItem::Kind::Image: {
            flush();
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
    flush();
    painter.restore();
}

void PagePainter::paint(QPainter &painter, const PageList &pages, int index, double pixelsPerMm)
{
    PagePainter(painter, pixelsPerMm).paint(pages, index);
}

} // namespace report
