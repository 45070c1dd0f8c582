// SPDX-License-Identifier: MIT
#pragma once

#include "report/component.h"

#include <QColor>

namespace report {

// A rectangle, filled or not, with a border or not.
class Shape : public Component
{
public:
    // An invalid colour means no fill.
    QColor fillColour() const { return m_fill; }
    void setFillColour(const QColor &colour) { m_fill = colour; }
    // A border of 0 points means none.
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double points) { m_borderWidth = points; }
    QColor borderColour() const { return m_borderColour; }
    void setBorderColour(const QColor &colour) { m_borderColour = colour; }

    void prepare(LayoutContext &context) override;
    double layout(LayoutContext &context, BandLayout &out, double top) override;

private:
    QColor m_fill;
    double m_borderWidth = 0.75;
    QColor m_borderColour = Qt::black;
    quint32 m_style = 0;
};

} // namespace report
