// SPDX-License-Identifier: MIT
#pragma once

#include "report/component.h"

#include <QColor>

namespace report {

// A horizontal line along the top of its box (its width is the length) or a vertical one
// along the left edge (its height is the length), centred on that edge.
class Line : public Component
{
public:
    enum class Orientation { Horizontal, Vertical };

    Orientation orientation() const { return m_orientation; }
    void setOrientation(Orientation orientation) { m_orientation = orientation; }
    double thickness() const { return m_thickness; } // points
    void setThickness(double points) { m_thickness = points; }
    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour) { m_colour = colour; }

    void prepare(LayoutContext &context) override;
    double layout(LayoutContext &context, BandLayout &out, double top) override;

private:
    Orientation m_orientation = Orientation::Horizontal;
    double m_thickness = 0.75;
    QColor m_colour = Qt::black;
    quint32 m_style = 0;
};

} // namespace report
