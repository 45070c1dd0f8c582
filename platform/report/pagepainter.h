// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QFont;
class QPaintDevice;
class QPainter;

namespace report {

class PageList;
struct Page;

// The one way a page is drawn: the screen, the printer and the PDF file all come here.
//
// A painter object serves the pages of one page list in one painting session (a document,
// a print job): what it learns about the fonts on the first pages serves the pages after.
// On a PDF writer, text whose characters the font neither substitutes nor moves (kerning is
// off in every report font) goes out as glyphs placed from the font's advances instead of
// through text layout: the text written is the same, byte for byte, at a fraction of the cost.
// Which characters those are is read once per font from its GSUB and GPOS tables and checked
// against text layout. Rules that follow one another in the same pen go out as one path.
class PagePainter
{
public:
    // Paints on `painter` at `pixelsPerMm` device pixels to the millimetre, with the sheet's
    // top-left corner at the painter's origin. Text is drawn as text.
    PagePainter(QPainter &painter, double pixelsPerMm);
    ~PagePainter();
    PagePainter(const PagePainter &) = delete;
    PagePainter &operator=(const PagePainter &) = delete;

    // Page `index` of `pages`.
    void paint(const PageList &pages, int index);
    // A page whose page fields are filled in; `pages` holds its styles and images.
    void paint(const PageList &pages, const Page &page);

    // One page, for whoever paints a single page at a time (the screen).
    static void paint(QPainter &painter, const PageList &pages, int index, double pixelsPerMm);

    // Which way the plain (printable Latin-1) characters of `font` go out on `device`.
    struct TextPath
    {
        QString font;     // the font file's family, style and revision
        QString asGlyphs; // characters placed as glyphs: a text of these alone is
        QString toLayout; // characters that send a text holding one to text layout
        QString refusal;  // why, when every character goes to text layout
    };
    static TextPath textPath(const QFont &font, const QPaintDevice *device);

private:
    struct Glyphs;
    class PageDrawing; // the steps of painting one page
    const Glyphs *glyphs(const PageList &pages, quint32 style);

    QPainter &m_painter;
    double m_scale;
    bool m_pdf; // text goes out as glyphs, rules in runs
    std::vector<const Glyphs *> m_glyphsByStyle;
    QHash<QString, std::shared_ptr<const Glyphs>> m_glyphsByFont;
};

} // namespace report
