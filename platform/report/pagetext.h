// SPDX-License-Identifier: MIT
#pragma once

#include <QFontMetricsF>
#include <QString>

#include <vector>

namespace report {

class PageList;
struct Page;

// The texts of a page as a person reads them, in one string: line by line from the top, the
// texts of a line from left to right. A customer's name or a figure printed as two items
// side by side, or a phrase whose words are items of their own, reads as it shows: the
// texts of a line are joined with nothing where they touch and with a space where there is
// room between them; lines end with a line feed, so that nothing found runs from one line
// into the next.
//
// Two texts are on one line when their heights overlap by at least half of the lower one (a
// figure set a little lower in a smaller font beside a name is on the name's line). Where
// they touch is told from where they are drawn, as the layout measured them: a gap of a
// tenth of the font's size or less (the least a word space is) is no gap.
//
// Made for reading one page after another: the buffers and the fonts' metrics stay from one
// page to the next. Needs a QGuiApplication (fonts).
class PageText
{
public:
    // One item's text in the string: at `start`, `length` long.
    struct Segment
    {
        int start = 0;
        int length = 0;
        int item = -1; // index in the page's items
    };
    // A part of a found text that lies in one item: the characters `start` to
    // `start + length` of that item's text.
    struct Piece
    {
        int item = -1;
        int start = 0;
        int length = 0;
        friend bool operator==(const Piece &, const Piece &) = default;
    };

    explicit PageText(const PageList &pages);
    ~PageText();
    PageText(const PageText &) = delete;
    PageText &operator=(const PageText &) = delete;

    // Reads `page`, a page of the list given.
    void read(const Page &page);

    const QString &text() const { return m_text; }
    const std::vector<Segment> &segments() const { return m_segments; }
    // The parts of the characters `start` to `start + length` of text() in the items they
    // come from, in reading order; what joins the items is in none.
    void piecesOf(int start, int length, std::vector<Piece> &pieces) const;
    std::vector<Piece> piecesOf(int start, int length) const;

private:
    struct Font
    {
        const QFontMetricsF *metrics = nullptr; // nullptr: not measured yet
        float height = 0;                       // of a line of text, millimetres
        float room = 0;                         // the least gap that reads as a space
    };
    struct Entry
    {
        float top = 0;
        float bottom = 0;
        // Where the text lies, left to right: its box, or where it is drawn once measured.
        float left = 0;
        float right = 0;
        float room = 0;
        int item = -1;
        bool pageField = false;
    };
    const Font &font(quint32 style)
    {
        return style < m_fonts.size() && m_fonts[style].metrics ? m_fonts[style] : makeFont(style);
    }
    const Font &makeFont(quint32 style);

    const PageList &m_pages;
    std::vector<Font> m_fonts; // by style index, measured when first used
    std::vector<Entry> m_entries;
    QString m_text;
    std::vector<Segment> m_segments;
};

} // namespace report
