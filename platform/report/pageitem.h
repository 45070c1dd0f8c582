// SPDX-License-Identifier: MIT
#pragma once

#include <QRectF>
#include <QString>

namespace report {

// One thing drawn on a page: a line of text, a line, a rectangle or an image, placed in
// millimetres from the sheet's top-left corner. Kept small (single precision is far finer
// than a printer dot) because a long report holds millions of them.
struct PageItem
{
    enum class Kind : quint8 { Text, Line, Rect, Image };

    Kind kind = Kind::Text;
    // Page numbers and counts are known only when the last page is done; such items carry
    // the system field they stand for (SystemField::Kind + 1) until then.
    quint8 pageField = 0;
    // Text wider than its fixed box: devices clip it to the box.
    bool clip = false;
    // A value equal to the one its component printed on the line above, in the same group:
    // it prints only as the first of its component on a page. The generator settles it when
    // the page is finished, so pages never hold it afterwards.
    bool repeat = false;
    quint32 style = 0;  // PageList::style()
    quint32 source = 0; // PageList::source(): the band and component it came from
    quint32 link = 0;   // PageLink::id of what it was printed for; 0: nothing (page header, footer)
    float x = 0;
    float y = 0;
    // A horizontal line has height 0, a vertical one width 0.
    float width = 0;
    float height = 0;
    QString text;

    QRectF rect() const { return QRectF(x, y, width, height); }
};

} // namespace report
