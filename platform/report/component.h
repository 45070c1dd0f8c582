// SPDX-License-Identifier: MIT
#pragma once

#include "report/pageitem.h"

#include <QString>

namespace report {

class Band;
class BandLayout;
struct LayoutContext;

// Something placed on a band. Positions and sizes are millimetres, left from the left
// margin and top from the band's top. Components belong to their band; a report's events
// may change them between bands (text, visibility), as its layout is also its runtime.
class Component
{
public:
    Component();
    virtual ~Component();
    Component(const Component &) = delete;
    Component &operator=(const Component &) = delete;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }
    Band *band() const { return m_band; }

    double left() const { return m_left; }
    double top() const { return m_top; }
    double width() const { return m_width; }
    double height() const { return m_height; }
    void setGeometry(double left, double top, double width, double height);
    void move(double left, double top);
    void setWidth(double width) { m_width = width; }
    void setHeight(double height) { m_height = height; }

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }

    // Drawn down the whole band (column rules, frames): grows as the band stretches.
    bool stretchesWithBand() const { return m_stretchWithBand; }
    void setStretchWithBand(bool stretch) { m_stretchWithBand = stretch; }

    // Before every run of its report: resolve fields, forget what an earlier run left.
    virtual void prepare(LayoutContext &context);
    // Adds the component's items with its top at `top` (band-relative, after any shift)
    // and returns the height it took, which only a memo makes larger than height().
    virtual double layout(LayoutContext &context, BandLayout &out, double top) = 0;
    // Whether its growth makes the band taller and pushes what is below it.
    virtual bool growsBand() const { return false; }
    // Printed by the generator in the flow of pages rather than laid out in its band.
    virtual bool printsInFlow() const { return false; }
    // The height it has as designed (a text box of height 0 is one line high).
    virtual double designHeight() const { return m_height; }

protected:
    quint32 source() const { return m_source; }
    // Adds one item of `kind` in `style` with the component's left edge at band-relative
    // `top`, `width` × `height` millimetres, and returns the component's height.
    double placeItem(BandLayout &out, PageItem::Kind kind, quint32 style, double top, double width,
                     double height) const;

private:
    friend class Band;
    Band *m_band = nullptr;
    QString m_name;
    double m_left = 0;
    double m_top = 0;
    double m_width = 0;
    double m_height = 0;
    bool m_visible = true;
    bool m_stretchWithBand = false;
    quint32 m_source = 0;
};

} // namespace report
