// SPDX-License-Identifier: MIT
#include "PreviewOutline.h"

#include "PreviewWords.h"

#include "report/pagelist.h"
#include "report/viewer.h"
#include "ui/application.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>

namespace {

constexpr int NodeRole = Qt::UserRole;

} // namespace

TPreviewOutline::TPreviewOutline(report::Viewer *viewer, QWidget *parent)
    : QTreeWidget(parent), m_viewer(viewer)
{
    setObjectName(QStringLiteral("Estrutura"));
    setColumnCount(2);
    setHeaderLabels({PreviewWords::text(PreviewWords::Text::OutlineTitle),
                     PreviewWords::text(PreviewWords::Text::OutlinePage)});
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { ui::dispatch(this, [this, item] { open(item); }); });
    connect(this, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { ui::dispatch(this, [this, item] { open(item); }); });
    connect(viewer, &report::Viewer::pagesChanged, this, [this] { ui::dispatch(this, [this] { fill(); }); });
    connect(viewer, &report::Viewer::pageChanged, this, [this] { ui::dispatch(this, [this] { follow(); }); });
    connect(viewer->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { ui::dispatch(this, [this] { follow(); }); });
    fill();
}

TPreviewOutline::~TPreviewOutline() = default;

int TPreviewOutline::nodeOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, NodeRole).toInt() : -1;
}

QTreeWidgetItem *TPreviewOutline::itemOf(int node) const
{
    return node >= 0 && node < int(m_items.size()) ? m_items[size_t(node)] : nullptr;
}

void TPreviewOutline::fill()
{
    // A hidden panel makes no items (a million-row report has a node for every agent); it
    // fills when shown.
    if (!m_viewer || isHidden())
        return;
    const std::shared_ptr<const report::PageList> pages = m_viewer->pages();
    if (pages != m_pages) {
        clear();
        m_items.clear();
        m_unsettled = 0;
        m_pages = pages;
    }
    if (!m_pages)
        return;
    const report::Outline &outline = m_pages->outline();
    // Nodes of the page that was being laid out may have moved on with their group.
    for (int i = m_unsettled; i < int(m_items.size()); ++i)
        m_items[size_t(i)]->setText(1, QString::number(outline.node(i).page + 1));
    for (int i = int(m_items.size()); i < outline.size(); ++i) {
        const report::Outline::Node &node = outline.node(i);
        QTreeWidgetItem *parent = node.parent >= 0 ? m_items[size_t(node.parent)] : nullptr;
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
        item->setText(0, outline.title(i));
        item->setToolTip(0, outline.title(i));
        item->setText(1, QString::number(node.page + 1));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, NodeRole, i);
        m_items.push_back(item);
    }
    const int last = m_pages->pageCount() - 1;
    m_unsettled = m_pages->isComplete() ? int(m_items.size()) : std::max(0, outline.nodeAtPage(last - 1) + 1);
    follow();
}

void TPreviewOutline::showEvent(QShowEvent *event)
{
    QTreeWidget::showEvent(event);
    fill();
}

void TPreviewOutline::follow()
{
    if (m_opening || isHidden() || !m_viewer || !m_pages || m_items.empty())
        return;
    // At the top of a page, its first node (the page's first new agent, or team); scrolled
    // down, the node of what shows at the top of the view, which may have started pages
    // before.
    const report::Outline &outline = m_pages->outline();
    const int page = m_viewer->absolutePageNo() - 1;
    int node = -1;
    if (m_viewer->verticalPosition() == 0)
        node = outline.firstOnPage(page);
    if (node < 0) {
        const double top =
            std::max(0, m_viewer->verticalPosition() - m_viewer->deadSpace()) / m_viewer->pixelsPerMm();
        node = outline.nodeAt(page, top + 0.5);
    }
    QTreeWidgetItem *item = itemOf(node);
    if (!item || item == currentItem())
        return;
    const QSignalBlocker quiet(this);
    setCurrentItem(item);
    scrollToItem(item);
}

void TPreviewOutline::open(QTreeWidgetItem *item)
{
    const int node = nodeOf(item);
    if (!m_viewer || !m_pages || node < 0 || node >= m_pages->outline().size())
        return;
    const report::Outline::Node &at = m_pages->outline().node(node);
    m_opening = true;
    m_viewer->gotoPage(at.page + 1);
    m_viewer->showHeight(at.y);
    m_opening = false;
}
