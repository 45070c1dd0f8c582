// SPDX-License-Identifier: MIT
#include "linkcursor.h"

#include "report/pagelist.h"
#include "report/viewer.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace report {

namespace {

// A figure a pixel away from the pointer still counts as under it.
constexpr int Slack = 1;
// Moving down or up, a figure straight below weighs this much less than one as far off to
// the side, so that the cursor goes down its column.
constexpr double SidewaysWeight = 0.3;

const QColor Marking(0, 120, 215);

} // namespace

LinkCursor::LinkCursor(Viewer *viewer) : QWidget(viewer->viewport()), m_viewer(viewer)
{
    setObjectName(QStringLiteral("LinkCursor"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    resize(viewer->viewport()->size());
    viewer->viewport()->installEventFilter(this);
    viewer->installEventFilter(this);
    connect(viewer, &Viewer::pageChanged, this, [this] { refresh(); });
    const auto repaint = [this] { update(); };
    connect(viewer->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(viewer->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    show();
}

LinkCursor::~LinkCursor() = default;

void LinkCursor::setAccept(Accept accept)
{
    m_accept = std::move(accept);
    m_viewer->viewport()->setMouseTracking(bool(m_accept));
    m_pages.reset();
    refresh();
}

const Page &LinkCursor::page()
{
    refresh();
    return m_page;
}

// Reads the page shown again when the viewer shows another one (or other pages).
void LinkCursor::refresh()
{
    const std::shared_ptr<const PageList> pages = m_viewer->pages();
    const int index = m_viewer->absolutePageNo() - 1;
    if (pages == m_pages && index == m_pageIndex)
        return;
    // With figures to open, the page takes the focus by Tab too, so that the keyboard alone
    // reaches them; the viewer otherwise takes it by a click only.
    if (m_accept && m_viewer->focusPolicy() == Qt::ClickFocus)
        m_viewer->setFocusPolicy(Qt::StrongFocus);
    m_pages = pages;
    m_pageIndex = index;
    m_page = pages && index >= 0 && index < pages->pageCount() ? pages->page(index) : Page();
    m_hovered = -1;
    m_current = -1;
    m_viewer->viewport()->unsetCursor();
    update();
}

bool LinkCursor::isFigure(const PageItem &item) const
{
    if (!m_accept || item.kind != PageItem::Kind::Text || item.text.trimmed().isEmpty())
        return false;
    const PageLink *link = m_page.linkOf(item);
    return link && m_accept(*link);
}

QRect LinkCursor::itemRect(int index)
{
    refresh();
    if (index < 0 || index >= int(m_page.items.size()))
        return QRect();
    const PageItem &item = m_page.items[size_t(index)];
    const double scale = m_viewer->pixelsPerMm();
    const QPointF origin = m_viewer->pageRect().topLeft();
    return QRectF(origin.x() + item.x * scale, origin.y() + item.y * scale, item.width * scale,
                  item.height * scale)
        .toAlignedRect();
}

int LinkCursor::figureAt(const QPoint &position)
{
    refresh();
    for (int i = int(m_page.items.size()) - 1; i >= 0; --i) {
        if (isFigure(m_page.items[size_t(i)]) &&
            itemRect(i).adjusted(-Slack, -Slack, Slack, Slack).contains(position))
            return i;
    }
    return -1;
}

bool LinkCursor::setCurrent(int index)
{
    refresh();
    if (index < 0 || index >= int(m_page.items.size()) || !isFigure(m_page.items[size_t(index)]))
        return false;
    m_current = index;
    // Into view, with the page's own scroll positions.
    const QRect rect = itemRect(index);
    const QRect view = m_viewer->viewport()->rect();
    if (rect.bottom() > view.bottom())
        m_viewer->setVerticalPosition(m_viewer->verticalPosition() + rect.bottom() - view.bottom() + 8);
    else if (rect.top() < view.top())
        m_viewer->setVerticalPosition(m_viewer->verticalPosition() - (view.top() - rect.top()) - 8);
    if (rect.right() > view.right())
        m_viewer->setHorizontalPosition(m_viewer->horizontalPosition() + rect.right() - view.right() + 8);
    else if (rect.left() < view.left())
        m_viewer->setHorizontalPosition(m_viewer->horizontalPosition() - (view.left() - rect.left()) - 8);
    update();
    return true;
}

void LinkCursor::setHovered(int index)
{
    if (index == m_hovered)
        return;
    m_hovered = index;
    if (index >= 0)
        m_viewer->viewport()->setCursor(Qt::PointingHandCursor);
    else
        m_viewer->viewport()->unsetCursor();
    update();
}

// To the nearest figure in the direction (dx, dy): along the line for left and right, down
// or up the page otherwise; from nowhere to the first figure of the page.
void LinkCursor::moveCurrent(int dx, int dy)
{
    refresh();
    int best = -1;
    double bestScore = 0;
    const QRect from = itemRect(m_current);
    for (int i = 0; i < int(m_page.items.size()); ++i) {
        if (i == m_current || !isFigure(m_page.items[size_t(i)]))
            continue;
        const QRect rect = itemRect(i);
        double score = 0;
        if (m_current < 0) {
            score = rect.top() * 10000.0 + rect.left();
        } else {
            const QPointF a = QRectF(from).center();
            const QPointF b = QRectF(rect).center();
            const double along = dx != 0 ? (b.x() - a.x()) * dx : (b.y() - a.y()) * dy;
            const double across = dx != 0 ? std::abs(b.y() - a.y()) : std::abs(b.x() - a.x());
            if (along <= Slack)
                continue;
            if (dx != 0) {
                if (across > from.height() / 2.0 + Slack)
                    continue;
                score = along;
            } else {
                score = along + SidewaysWeight * across;
            }
        }
        if (best < 0 || score < bestScore) {
            best = i;
            bestScore = score;
        }
    }
    if (best >= 0)
        setCurrent(best);
}

bool LinkCursor::activateCurrent()
{
    refresh();
    if (m_current < 0)
        return false;
    activate(m_current);
    return true;
}

void LinkCursor::activate(int index)
{
    const PageItem &item = m_page.items[size_t(index)];
    const PageLink *link = m_page.linkOf(item);
    if (!link)
        return;
    // Copies: whoever opens the figure may show other pages meanwhile.
    const PageLink opened = *link;
    const QString text = item.text;
    emit activated(opened, text);
}

bool LinkCursor::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport is this layer's parent. Asking the viewer for it would be wrong here: events
    // still arrive while the viewer is being destroyed, when it is a viewer no longer.
    QWidget *viewport = parentWidget();
    if (watched == viewport && event->type() == QEvent::Resize)
        resize(viewport->size());
    if (!m_accept)
        return false;
    if (watched == viewport) {
        switch (event->type()) {
        case QEvent::MouseMove:
            setHovered(figureAt(static_cast<QMouseEvent *>(event)->position().toPoint()));
            break;
        case QEvent::Leave:
            setHovered(-1);
            break;
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton)
                setCurrent(figureAt(mouse->position().toPoint()));
            break;
        }
        case QEvent::MouseButtonDblClick: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            const int index = mouse->button() == Qt::LeftButton ? figureAt(mouse->position().toPoint()) : -1;
            if (index >= 0) {
                setCurrent(index);
                activate(index);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
    if (watched == m_viewer && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return activateCurrent();
        case Qt::Key_Left:
            moveCurrent(-1, 0);
            return true;
        case Qt::Key_Right:
            moveCurrent(1, 0);
            return true;
        case Qt::Key_Up:
            moveCurrent(0, -1);
            return true;
        case Qt::Key_Down:
            moveCurrent(0, 1);
            return true;
        default:
            break;
        }
    }
    return false;
}

void LinkCursor::paintEvent(QPaintEvent *)
{
    if (!m_accept)
        return;
    refresh();
    QPainter painter(this);
    if (m_hovered >= 0) {
        QColor fill = Marking;
        fill.setAlpha(40);
        const QRect rect = itemRect(m_hovered).adjusted(-2, -1, 2, 1);
        painter.fillRect(rect, fill);
        painter.setPen(QPen(Marking, 1));
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
    if (m_current >= 0) {
        painter.setPen(QPen(Marking, 1, Qt::DashLine));
        painter.drawRect(itemRect(m_current).adjusted(-3, -2, 2, 1));
    }
}

} // namespace report
