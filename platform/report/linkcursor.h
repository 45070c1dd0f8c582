// SPDX-License-Identifier: MIT
#pragma once

#include "report/page.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace report {

class PageList;
class Viewer;

// The figures of a viewer's page that can be opened: text items with a link that the
// accepted() test takes. The one under the pointer is marked and the pointer becomes a hand;
// a double-click opens it. A click also puts the keyboard cursor on it; with the viewer
// focused, the arrow keys move that cursor to the nearest figure in their direction (the
// page scrolls to show it) and Enter or Return opens the figure under it; while figures can be
// opened, Tab reaches the page as well as a click. It draws on a
// transparent layer over the viewer's page area, so the viewer paints as before.
class LinkCursor : public QWidget
{
    Q_OBJECT
public:
    explicit LinkCursor(Viewer *viewer);
    ~LinkCursor() override;

    // Which links can be opened; none until set (then nothing is marked or opened).
    using Accept = std::function<bool(const PageLink &link)>;
    void setAccept(Accept accept);
    bool isActive() const { return bool(m_accept); }

    // The figure under the pointer and the one under the keyboard cursor, as indexes into the
    // current page's items; -1 when none.
    int hovered() const { return m_hovered; }
    int current() const { return m_current; }
    // Puts the keyboard cursor on item `index` of the current page (scrolling it into view);
    // false when that item is no figure that can be opened.
    bool setCurrent(int index);
    // The figure at `position` of the viewer's page area; -1 when none.
    int figureAt(const QPoint &position);
    // The current page as the cursor reads it.
    const Page &page();
    // Where item `index` of the current page is drawn, in the page area's pixels.
    QRect itemRect(int index);

    // Opens the figure under the keyboard cursor; false when there is none.
    bool activateCurrent();

signals:
    // A figure was opened; `text` is what it prints.
    void activated(const report::PageLink &link, const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool isFigure(const PageItem &item) const;
    void refresh();
    void setHovered(int index);
    void moveCurrent(int dx, int dy);
    void activate(int index);

    Viewer *m_viewer;
    Accept m_accept;
    std::shared_ptr<const PageList> m_pages; // the list m_page was read from
    int m_pageIndex = -1;
    Page m_page;
    int m_hovered = -1;
    int m_current = -1;
};

} // namespace report
