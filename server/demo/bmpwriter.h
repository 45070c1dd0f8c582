// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QStringView>
#include <QtGlobal>

#include <vector>

namespace server {

// A small RGB canvas saved as a 24-bit Windows bitmap file. The server links Qt Core only,
// so the demo logos are drawn and encoded here instead of through QImage.
class BmpWriter
{
public:
    BmpWriter(int width, int height, quint32 rgb); // rgb as 0xRRGGBB

    int width() const noexcept { return m_width; }
    int height() const noexcept { return m_height; }

    // Both clip to the canvas; (0, 0) is the top-left corner.
    void fillRect(int x, int y, int w, int h, quint32 rgb);
    // Capitals, digits and a few signs in a 5x7 cell, each pixel drawn as scale x scale;
    // other characters leave a blank cell. One character takes 6 * scale pixels.
    void drawText(int x, int y, QStringView text, int scale, quint32 rgb);

    // The whole file: BITMAPFILEHEADER, BITMAPINFOHEADER, rows bottom-up padded to 4 bytes.
    QByteArray toBmp() const;

private:
    int m_width;
    int m_height;
    std::vector<quint32> m_pixels;
};

} // namespace server
