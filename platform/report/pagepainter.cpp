// SPDX-License-Identifier: MIT
#include "pagepainter.h"

#include "report/fontlookups.h"
#include "report/pagelist.h"
#include "report/textmetrics.h"

#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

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

// The glyph and advance of every plain character of one font on the painter's device that
// text layout draws as it comes: one glyph each, at the sum of the advances before it.
struct PagePainter::Glyphs
{
    QRawFont font;
    qreal ascent = 0;
    std::array<quint32, Latin1Count> glyph{};
    std::array<qreal, Latin1Count> advance; // -1: drawn by text layout
    QString refusal;                        // why no character is drawn as glyphs

    Glyphs() { advance.fill(-1); }
    Glyphs(const QFont &resolved, const QPaintDevice *device);

    // The width of `text` when its glyphs can be placed here, else -1. Text that starts or
    // ends with a space is left to text layout, which aligns it without trailing spaces.
    qreal width(QStringView text) const
    {
        if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
            return -1;
        qreal sum = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= Latin1Count || advance[u] < 0)
                return -1;
            sum += advance[u];
        }
        return sum;
    }

private:
    bool shapesAsMapped(const QFont &resolved, const QPaintDevice *device) const;
};

// A font's substitutions and positionings may act on some glyphs only (a ligature that starts
// with "f", marks placed over letters): the characters drawn as those glyphs are left to text
// layout, the others are placed here.
PagePainter::Glyphs::Glyphs(const QFont &resolved, const QPaintDevice *device) : Glyphs()
{
    font = QRawFont::fromFont(resolved);
    if (!font.isValid()) {
        refusal = QStringLiteral("the font's file cannot be read");
        return;
    }
    std::unordered_set<quint32> actedOn;
    if (!glyphsLayoutActsOn(font, actedOn, refusal))
        return;
    ascent = font.ascent();
    QString plain;
    for (char16_t c = 0; c < Latin1Count; ++c) {
        if (isPlainCharacter(c))
            plain += QChar(c);
    }
    const QList<quint32> glyphs = font.glyphIndexesForString(plain);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    if (glyphs.size() != plain.size() || advances.size() != plain.size()) {
        refusal = QStringLiteral("the font maps characters to glyphs other than one each");
        return;
    }
    for (qsizetype i = 0; i < plain.size(); ++i) {
        // A character the font lacks comes from another font: that is layout's work.
        if (glyphs[i] == 0 || actedOn.count(glyphs[i]))
            continue;
        const char16_t c = plain[i].unicode();
        glyph[c] = glyphs[i];
        advance[c] = advances[i].x();
    }
    // What the tables promise, text layout must do: else nothing is placed here.
    if (!shapesAsMapped(resolved, device)) {
        advance.fill(-1);
        refusal = QStringLiteral("text layout shapes the font's plain characters otherwise");
    }
}

// Whether text layout shapes the characters placed here into the same glyphs at the same
// advances.
bool PagePainter::Glyphs::shapesAsMapped(const QFont &resolved, const QPaintDevice *device) const
{
    QString text;
    for (char16_t c = 0; c < Latin1Count; ++c) {
        if (advance[c] >= 0)
            text += QChar(c);
    }
    if (text.isEmpty())
        return true;
    QTextLayout layout(text, resolved, device);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        indexes += run.glyphIndexes();
        positions += run.positions();
    }
    if (indexes.size() != text.size() || positions.size() != text.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (indexes[i] != glyph[c])
            return false;
        if (i + 1 < text.size() && std::abs(positions[i + 1].x() - positions[i].x() - advance[c]) > 1.0 / 64)
            return false;
    }
    return true;
}

PagePainter::PagePainter(QPainter &painter, double pixelsPerMm)
    : m_painter(painter), m_scale(pixelsPerMm),
      m_pdf(painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::Pdf)
{
}

PagePainter::~PagePainter() = default;

const PagePainter::Glyphs *PagePainter::glyphs(const PageList &pages, quint32 style)
{
    if (style < m_glyphsByStyle.size() && m_glyphsByStyle[style])
        return m_glyphsByStyle[style];
    const ItemStyle &s = pages.style(style);
    const double dpi = m_painter.device() ? m_painter.device()->logicalDpiY() : 96;
    // The font as the painter holds it once set: resolved for the device.
    const QFont font(TextMetrics::font(s, s.fontSize * 25.4 * m_scale / dpi), m_painter.device());
    std::shared_ptr<const Glyphs> &known = m_glyphsByFont[font.key()];
    if (!known)
        known = std::make_shared<const Glyphs>(font, m_painter.device());
    if (style >= m_glyphsByStyle.size())
        m_glyphsByStyle.resize(style + 1, nullptr);
    m_glyphsByStyle[style] = known.get();
    return known.get();
}

void PagePainter::paint(const PageList &pages, int index)
{
    paint(pages, pages.page(index));
}

// What painting one page keeps from item to item. Every change of pen or font is written
// into the page's content by the PDF writer and costs the screen its state update; in a
// listing texts and rules alternate, mostly in one colour and a few fonts. So the painter's
// pen and font change only when what is drawn needs another: text takes only the colour of
// the pen, whatever its width.
//
// On a PDF writer, rules in one pen that follow one another wait to be drawn as one path;
// anything else draws them first, so items are still drawn in their order. Texts go out one
// to a run of glyphs, as text layout would send them.
class PagePainter::PageDrawing
{
public:
    PageDrawing(PagePainter &owner, const PageList &pages)
        : m_owner(owner), m_painter(owner.m_painter), m_pages(pages), m_scale(owner.m_scale),
          m_dpi(m_painter.device() ? m_painter.device()->logicalDpiY() : 96)
    {
    }

    void draw(const PageItem &item)
    {
        const ItemStyle &style = m_pages.style(item.style);
        const double s = m_scale;
        const QRectF r(item.x * s, item.y * s, item.width * s, item.height * s);
        switch (item.kind) {
        case PageItem::Kind::Text:
            drawText(item, style, r);
            break;
        case PageItem::Kind::Line:
            drawLine(item, style, r);
            break;
        case PageItem::Kind::Rect:
            drawRect(style, r);
            break;
        case PageItem::Kind::Image:
            drawImage(style, r);
            break;
        }
    }

    // Draws the rules still waiting.
    void flushRules()
    {
        if (m_rules.empty())
            return;
        m_painter.drawLines(m_rules.data(), int(m_rules.size()));
        m_rules.clear();
    }

private:
    void drawText(const PageItem &item, const ItemStyle &style, const QRectF &r)
    {
        const int flags = int(style.alignment) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
        const Glyphs *placed = m_owner.m_pdf && !item.clip ? m_owner.glyphs(m_pages, item.style) : nullptr;
        const qreal width = placed ? placed->width(item.text) : -1;
        if (width >= 0)
            placeGlyphs(item, style, r, flags, *placed, width);
        else
            layOutText(item, style, r, flags);
    }

    // Where text layout puts the line: aligned in the box by its advance, the baseline one
    // ascent below the top.
    void placeGlyphs(const PageItem &item, const ItemStyle &style, const QRectF &r, int flags,
                     const Glyphs &placed, qreal width)
    {
        double x = r.x();
        if (flags & Qt::AlignRight)
            x += r.width() - width;
        else if (flags & Qt::AlignHCenter)
            x += (r.width() - width) / 2;
        x = toLayoutUnits(x);
        const double baseline = toLayoutUnits(r.y()) + placed.ascent;
        flushRules();
        useTextColour(style);
        m_glyphIndexes.clear();
        m_glyphPositions.clear();
        for (const QChar c : item.text) {
            m_glyphIndexes.push_back(placed.glyph[c.unicode()]);
            m_glyphPositions.emplace_back(x, baseline);
            x += placed.advance[c.unicode()];
        }
        if (m_runGlyphs != &placed) {
            m_run.setRawFont(placed.font);
            m_runGlyphs = &placed;
        }
        m_run.setRawData(m_glyphIndexes.data(), m_glyphPositions.data(), int(m_glyphIndexes.size()));
        m_painter.drawGlyphRun(QPointF(), m_run);
    }

    void layOutText(const PageItem &item, const ItemStyle &style, const QRectF &r, int flags)
    {
        flushRules();
        if (!m_fontStyle || !sameFont(*m_fontStyle, style)) {
            // A point size that gives the font's millimetre height at this scale on this device.
            m_painter.setFont(TextMetrics::font(style, style.fontSize * 25.4 * m_scale / m_dpi));
            m_fontStyle = &style;
        }
        useTextColour(style);
        if (item.clip) {
            m_painter.save();
            m_painter.setClipRect(r, Qt::IntersectClip);
            m_painter.drawText(r, flags, item.text);
            m_painter.restore();
        } else {
            m_painter.drawText(r, flags, item.text);
        }
    }

    void drawLine(const PageItem &item, const ItemStyle &style, const QRectF &r)
    {
        if (!m_owner.m_pdf) {
            usePen(linePen(style, m_scale));
            m_painter.drawLine(r.topLeft(), r.bottomRight());
            return;
        }
        if (m_rules.empty() || m_rulesStyle != item.style) {
            flushRules();
            usePen(linePen(style, m_scale));
            m_rulesStyle = item.style;
        }
        m_rules.emplace_back(r.topLeft(), r.bottomRight());
    }

    void drawRect(const ItemStyle &style, const QRectF &r)
    {
        flushRules();
        usePen(style.lineWidth > 0 ? linePen(style, m_scale) : QPen(Qt::NoPen));
        m_painter.setBrush(style.filled ? QBrush(QColor::fromRgba(style.fill)) : QBrush(Qt::NoBrush));
        m_painter.drawRect(r);
        m_painter.setBrush(Qt::NoBrush);
    }

    // Stretched over the box, or at its own size from the box's corner or centre, clipped
    // to the box.
    void drawImage(const ItemStyle &style, const QRectF &r)
    {
        flushRules();
        const QImage &image = m_pages.image(style.image);
        if (style.stretchImage) {
            m_painter.drawImage(r, image);
            return;
        }
        const QSizeF size = naturalSize(image) * m_scale;
        QRectF target(r.topLeft(), size);
        if (style.centreImage)
            target.moveCenter(r.center());
        m_painter.save();
        m_painter.setClipRect(r, Qt::IntersectClip);
        m_painter.drawImage(target, image);
        m_painter.restore();
    }

    void usePen(const QPen &pen)
    {
        if (m_painter.pen() != pen)
            m_painter.setPen(pen);
    }

    void useTextColour(const ItemStyle &style)
    {
        const QColor colour = QColor::fromRgba(style.colour);
        if (m_painter.pen().style() == Qt::NoPen || m_painter.pen().color() != colour)
            m_painter.setPen(colour);
    }

    PagePainter &m_owner;
    QPainter &m_painter;
    const PageList &m_pages;
    const double m_scale;
    const double m_dpi;
    const ItemStyle *m_fontStyle = nullptr; // a style with the font the painter holds
    std::vector<QLineF> m_rules;
    quint32 m_rulesStyle = 0;
    std::vector<quint32> m_glyphIndexes;
    std::vector<QPointF> m_glyphPositions;
    QGlyphRun m_run;                     // refers to the two above, not a copy
    const Glyphs *m_runGlyphs = nullptr; // the font m_run holds
};

void PagePainter::paint(const PageList &pages, const Page &page)
{
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    PageDrawing drawing(*this, pages);
    for (const PageItem &item : page.items)
        drawing.draw(item);
    drawing.flushRules();
    m_painter.restore();
}

PagePainter::TextPath PagePainter::textPath(const QFont &font, const QPaintDevice *device)
{
    const QFont resolved(font, device);
    const Glyphs glyphs(resolved, device);
    TextPath path;
    const double revision = fontRevision(glyphs.font);
    path.font = QStringLiteral("%1 %2, revision %3")
                    .arg(glyphs.font.familyName(), glyphs.font.styleName())
                    .arg(revision, 0, 'f', 3);
    for (char16_t c = 0; c < Latin1Count; ++c) {
        if (!isPlainCharacter(c))
            continue;
        (glyphs.advance[c] >= 0 ? path.asGlyphs : path.toLayout) += QChar(c);
    }
    path.refusal = glyphs.refusal;
    return path;
}

void PagePainter::paint(QPainter &painter, const PageList &pages, int index, double pixelsPerMm)
{
    PagePainter(painter, pixelsPerMm).paint(pages, index);
}

} // namespace report
