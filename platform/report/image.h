// SPDX-License-Identifier: MIT
#pragma once

#include "report/component.h"

#include <QImage>

namespace report {

// A picture in a box: stretched to the box without keeping its proportions, or at its own
// size (from its resolution) in the box, centred or at the top left, clipped to the box.
// The component keeps its own copy; without a picture the box prints blank.
class Image : public Component
{
public:
    QImage picture() const { return m_picture; }
    void setPicture(const QImage &picture) { m_picture = picture; }
    void clearPicture() { m_picture = QImage(); }
    bool stretch() const { return m_stretch; }
    void setStretch(bool stretch) { m_stretch = stretch; }
    bool centre() const { return m_centre; }
    void setCentre(bool centre) { m_centre = centre; }

    double layout(LayoutContext &context, BandLayout &out, double top) override;

private:
    QImage m_picture;
    bool m_stretch = false;
    bool m_centre = false;
};

} // namespace report
