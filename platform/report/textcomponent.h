// SPDX-License-Identifier: MIT
#pragma once

#include "report/component.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>

namespace report {

// Base of the components that print one line of text: font, colour, horizontal alignment
// and either a fixed box or one sized to the text. Text sits at the top of its box; a box
// of height 0 is one line of the font high.
class TextComponent : public Component
{
public:
    TextComponent();

    // Family, point size, bold and italic are what counts; "Arial" by default, 10 points.
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    void setFont(const QString &family, double pointSize, bool bold = false, bool italic = false);
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour) { m_colour = colour; }
    // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment) { m_alignment = alignment & Qt::AlignHorizontal_Mask; }
    // Sized to the text: the left edge stays for left-aligned text, the right edge
    // (left + width) for right-aligned text and the centre for centred text.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize) { m_autoSize = autoSize; }

    void prepare(LayoutContext &context) override;
    double layout(LayoutContext &context, BandLayout &out, double top) override;

    // The box height: height(), or one line of the font when that is 0.
    double boxHeight() const;
    double designHeight() const override { return boxHeight(); }

protected:
    // What the component prints now.
    virtual QString text(LayoutContext &context) = 0;
    // Adds one line of text in the component's box; pageField marks a page number that is
    // filled in when the pages are counted.
    void addText(BandLayout &out, double top, double height, const QString &text, quint8 pageField = 0) const;
    const QFontMetricsF &fontMetrics() const;

private:
    QFont m_font;
    mutable QFont m_measureFont; // m_font as measured; made on first use (needs the fonts)
    mutable const QFontMetricsF *m_metrics = nullptr; // of m_measureFont; null until made
    QColor m_colour = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_autoSize = false;
    quint32 m_style = 0;
};

} // namespace report
