// SPDX-License-Identifier: MIT
#include "textcomponent.h"

#include "report/bandlayout.h"
#include "report/layoutcontext.h"
#include "report/pagelist.h"
#include "report/textmetrics.h"

#include <cmath>

namespace report {

namespace {

constexpr double Tolerance = 1e-6;

} // namespace

TextComponent::TextComponent() : m_font(QStringLiteral("Arial"))
{
    m_font.setPointSizeF(10);
}

void TextComponent::setFont(const QFont &font)
{
    m_font = font;
    m_metrics = nullptr;
}

void TextComponent::setFont(const QString &family, double pointSize, bool bold, bool italic)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setItalic(italic);
    setFont(font);
}

const QFontMetricsF &TextComponent::fontMetrics() const
{
    if (!m_metrics) {
        m_measureFont =
            TextMetrics::font(m_font.family(), m_font.pointSizeF(), m_font.bold(), m_font.italic());
        m_metrics = &TextMetrics::metrics(m_measureFont);
    }
    return *m_metrics;
}

double TextComponent::boxHeight() const
{
    return height() > 0 ? height() : TextMetrics::height(fontMetrics());
}

void TextComponent::prepare(LayoutContext &context)
{
    Component::prepare(context);
    m_shrunkStyles.clear();
    ItemStyle style;
    style.fontFamily = m_font.family();
    style.fontSize = float(m_font.pointSizeF());
    style.bold = m_font.bold();
    style.italic = m_font.italic();
    style.alignment = quint16(m_alignment);
    style.colour = m_colour.rgba();
    m_style = context.pages.addStyle(style);
}

double TextComponent::layout(LayoutContext &context, BandLayout &out, double top)
{
    const double h = boxHeight();
    addText(context, out, top, h, text(context));
    return h;
}

bool TextComponent::isFigure(const QString &text)
{
    bool digits = false;
    for (const QChar c : text) {
        if (c.isDigit())
            digits = true;
        else if (!c.isPunct() && !c.isSpace() && !c.isSymbol())
            return false;
    }
    return digits;
}

void TextComponent::addText(LayoutContext &context, BandLayout &out, double top, double height,
                            const QString &text, quint8 pageField)
{
    if (text.isEmpty() && pageField == 0)
        return;
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.pageField = pageField;
    item.style = m_style;
    item.source = source();
    item.text = text;
    item.x = float(left());
    item.y = float(top);
    item.width = float(width());
    item.height = float(height);
    if (pageField == 0) {
        const double textWidth = TextMetrics::width(fontMetrics(), text);
        if (m_autoSize) {
            if (m_alignment & Qt::AlignRight)
                item.x = float(left() + width() - textWidth);
            else if (m_alignment & Qt::AlignHCenter)
                item.x = float(left() + (width() - textWidth) / 2);
            item.width = float(textWidth);
        } else if (textWidth > width() + Tolerance) {
            fitText(context, item, textWidth);
        }
    }
    out.items.push_back(std::move(item));
}

void TextComponent::fitText(LayoutContext &context, PageItem &item, double textWidth) const
{
    const double room = width();
    Overflow overflow = m_overflow;
    if (overflow == Overflow::Auto)
        overflow = isFigure(item.text) ? Overflow::Shrink : Overflow::Ellipsis;
    switch (overflow) {
    case Overflow::Auto:
    case Overflow::Shrink:
        break;
    case Overflow::Clip:
        item.clip = true;
        return;
    case Overflow::Ellipsis:
        item.text = TextMetrics::elided(fontMetrics(), item.text, room);
        return;
    }

    // Widths grow in step with the size (the fonts are not hinted): start from the size in
    // proportion, in tenths of a point, and step down until the text fits or the smallest
    // size is reached.
    const double size = m_font.pointSizeF();
    const int smallest = int(std::lround(std::min(size, m_minimumPointSize) * 10));
    int tenths = std::max(smallest, int(std::floor(size * room / textWidth * 10)));
    const QFontMetricsF *metrics = nullptr;
    double shrunkWidth = textWidth;
    for (;; --tenths) {
        metrics = &TextMetrics::metrics(
            TextMetrics::font(m_font.family(), tenths / 10.0, m_font.bold(), m_font.italic()));
        shrunkWidth = TextMetrics::width(*metrics, item.text);
        if (shrunkWidth <= room + Tolerance || tenths <= smallest)
            break;
    }
    item.style = styleAt(context, tenths / 10.0);
    // On the baseline of the other texts of the line.
    item.y = float(item.y + TextMetrics::ascent(fontMetrics()) - TextMetrics::ascent(*metrics));
    item.height = float(TextMetrics::height(*metrics));
    if (shrunkWidth <= room + Tolerance)
        return;
    if (m_alignment & Qt::AlignRight)
        item.x = float(left() + room - shrunkWidth);
    else if (m_alignment & Qt::AlignHCenter)
        item.x = float(left() + (room - shrunkWidth) / 2);
    item.width = float(shrunkWidth);
}

quint32 TextComponent::styleAt(LayoutContext &context, double pointSize) const
{
    const int key = int(std::lround(pointSize * 10));
    const auto found = m_shrunkStyles.constFind(key);
    if (found != m_shrunkStyles.constEnd())
        return *found;
    ItemStyle style = context.pages.style(m_style);
    style.fontSize = float(pointSize);
    const quint32 index = context.pages.addStyle(style);
    m_shrunkStyles.insert(key, index);
    return index;
}

} // namespace report
