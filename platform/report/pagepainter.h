// SPDX-License-Identifier: MIT
#pragma once

class QPainter;

namespace report {

class PageList;

// The one way a page is drawn: the screen, the printer and the PDF file all come here.
class PagePainter
{
public:
    // Paints page `index` with the sheet's top-left corner at the painter's origin, at
    // `pixelsPerMm` device pixels to the millimetre. Text is drawn as text.
    static void paint(QPainter &painter, const PageList &pages, int index, double pixelsPerMm);
};

} // namespace report
