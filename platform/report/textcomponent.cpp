// SPDX-License-Identifier: MIT
#include "textcomponent.h"

#include "report/bandlayout.h"
#include "report/layoutcontext.h"
#include "report/pagelist.h"
#include "report/textmetrics.h"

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
    addText(out, top, h, text(context));
    return h;
}

void TextComponent::addText(BandLayout &out, double top, double height, const QString &text,
                            quint8 pageField) const
{
    if (text.isEmpty() && pageField == 0)
        return;
    PageItem item;
    item.kind = PageItem::Kind::Text;
    item.pageField = pageField;
    item.style = m_style;
    item.source = source();
    item.text = text;
    double x = left();
    double w = width();
    if (m_autoSize && pageField == 0) {
        const double textWidth = TextMetrics::width(fontMetrics(), text);
        if (m_alignment & Qt::AlignRight)
            x = left() + width() - textWidth;
        else if (m_alignment & Qt::AlignHCenter)
            x = left() + (width() - textWidth) / 2;
        w = textWidth;
    } else if (pageField == 0) {
        item.clip = TextMetrics::width(fontMetrics(), text) > w + Tolerance;
    }
    item.x = float(x);
    item.y = float(top);
    item.width = float(w);
    item.height = float(height);
    out.items.push_back(std::move(item));
}

} // namespace report
