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
    // Texts go out one to a run of glyphs, as text layout would send them.
    std::vector<QLineF> rules;
    quint32 rulesStyle = 0;
    std::vector<quint32> glyphIndexes;
    std::vector<QPointF> glyphPositions;
    QGlyphRun run;                     // refers to the two above, not a copy
    const Glyphs *runGlyphs = nullptr; // the font `run` holds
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
            const Glyphs *placed = m_pdf && !item.clip ? glyphs(pages, item.style) : nullptr;
            const qreal width = placed ? placed->width(item.text) : -1;
            if (width >= 0) {
                // Where text layout puts the line: aligned in the box by its advance, the
                // baseline one ascent below the top.
                double x = r.x();
                if (flags & Qt::AlignRight)
                    x += r.width() - width;
                else if (flags & Qt::AlignHCenter)
                    x += (r.width() - width) / 2;
                x = toLayoutUnits(x);
                const double baseline = toLayoutUnits(r.y()) + placed->ascent;
                flush();
                useTextColour(style);
                glyphIndexes.clear();
                glyphPositions.clear();
                for (const QChar c : item.text) {
                    glyphIndexes.push_back(placed->glyph[c.unicode()]);
                    glyphPositions.emplace_back(x, baseline);
                    x += placed->advance[c.unicode()];
                }
                if (runGlyphs != placed) {
                    run.setRawFont(placed->font);
                    runGlyphs = placed;
                }
                run.setRawData(glyphIndexes.data(), glyphPositions.data(), int(glyphIndexes.size()));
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
