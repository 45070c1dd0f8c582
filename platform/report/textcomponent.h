// SPDX-License-Identifier: MIT
#pragma once

#include "report/component.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>

namespace report {

// Base of the components that print one line of text: font, colour, horizontal alignment
// and either a fixed box or one sized to the text. Text sits at the top of its box; a box
// of height 0 is one line of the font high.
class TextComponent : public Component
{
public:
    // What a text wider than its fixed box does. A figure must never lose a digit and a name
    // must never end mid-letter, so by default (Auto) a figure (digits with separators, signs,
    // per cent, brackets and blanks) shrinks and any other text ends with an ellipsis.
    enum class Overflow : quint8 {
        Auto,
        Clip,     // cut at the box's edges
        Ellipsis, // shortened to end in "…" within the box
        // Printed in a smaller font, down to minimumPointSize(), on the same baseline; a text
        // still too wide then runs out of its box on the side away from its alignment (to the
        // left for right-aligned figures), into the margin of its column, whole.
        Shrink,
    };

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
    Overflow overflow() const { return m_overflow; }
    void setOverflow(Overflow overflow) { m_overflow = overflow; }
    // The smallest size a shrinking text is printed in: 5 points unless set, and never more
    // than the font's own size.
    double minimumPointSize() const { return m_minimumPointSize; }
    void setMinimumPointSize(double points) { m_minimumPointSize = points; }

    // Whether `text` reads as a figure (Overflow::Auto).
    static bool isFigure(const QString &text);

    void prepare(LayoutContext &context) override;
    double layout(LayoutContext &context, BandLayout &out, double top) override;

    // The box height: height(), or one line of the font when that is 0.
    double boxHeight() const;
    double designHeight() const override { return boxHeight(); }

protected:
    // What the component prints now.
    virtual QString text(LayoutContext &context) = 0;
    // Adds one line of text in the component's box, fitted to it as overflow() says;
    // pageField marks a page number that is filled in when the pages are counted.
    void addText(LayoutContext &context, BandLayout &out, double top, double height, const QString &text,
                 quint8 pageField = 0);
    const QFontMetricsF &fontMetrics() const;

private:
    // Fits a text wider than the box: `item` gets the text, style and box it prints with.
    void fitText(LayoutContext &context, PageItem &item, double textWidth) const;
    // The page list's style of this component's text at `pointSize`.
    quint32 styleAt(LayoutContext &context, double pointSize) const;

    QFont m_font;
    mutable QFont m_measureFont; // m_font as measured; made on first use (needs the fonts)
    mutable const QFontMetricsF *m_metrics = nullptr; // of m_measureFont; null until made
    QColor m_colour = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    bool m_autoSize = false;
    Overflow m_overflow = Overflow::Auto;
    double m_minimumPointSize = 5;
    quint32 m_style = 0;
    mutable QHash<int, quint32> m_shrunkStyles; // by tenths of a point, for the current run
};

} // namespace report
