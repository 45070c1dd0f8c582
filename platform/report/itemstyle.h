// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QHashFunctions>
#include <QString>

namespace report {

// How one item of a page looks. Pages refer to styles by index into their page list, so
// that thousands of figures in the same font cost one entry.
struct ItemStyle
{
    // Text
    QString fontFamily;
    float fontSize = 0; // points
    bool bold = false;
    bool italic = false;
    quint16 alignment = 0; // horizontal Qt::Alignment flags; text sits at the top of its box
    // Text colour, line colour, border colour of a rectangle.
    QRgb colour = 0xff000000;
    // Lines and rectangle borders, in points; a rectangle with 0 has no border.
    float lineWidth = 0;
    // Rectangles: fill colour, used when filled.
    bool filled = false;
    QRgb fill = 0xffffffff;
    // Images: index into the page list's images, drawn stretched to the item's box or at
    // their own size (from their resolution) at its top left or centre, clipped to the box.
    int image = -1;
    bool stretchImage = false;
    bool centreImage = false;

    friend bool operator==(const ItemStyle &, const ItemStyle &) = default;
};

inline size_t qHash(const ItemStyle &s, size_t seed = 0)
{
    return qHashMulti(seed, s.fontFamily, s.fontSize, s.bold, s.italic, s.alignment, s.colour, s.lineWidth,
                      s.filled, s.fill, s.image, s.stretchImage, s.centreImage);
}

} // namespace report
