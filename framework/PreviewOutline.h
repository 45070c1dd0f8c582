// SPDX-License-Identifier: MIT
#pragma once

#include <QPointer>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace report {
class PageList;
class Viewer;
} // namespace report

// The preview's outline panel, beside the pages: the report's outline (report::Outline: sales
// team, agent, "Resumo", "Total Geral") as a tree with each node's first page, filled while
// the report is laid out. A click or Enter on a node shows its page at its height; as the
// pages shown change, the node they belong to is selected. Hidden, it makes no items.
class TPreviewOutline : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TPreviewOutline(report::Viewer *viewer, QWidget *parent = nullptr);
    ~TPreviewOutline() override;

    // The node of the outline an item stands for.
    static int nodeOf(const QTreeWidgetItem *item);
    QTreeWidgetItem *itemOf(int node) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fill();
    void follow();
    void open(QTreeWidgetItem *item);

    QPointer<report::Viewer> m_viewer;
    std::shared_ptr<const report::PageList> m_pages;
    std::vector<QTreeWidgetItem *> m_items; // one a node, in the outline's order
    // Nodes from here on may still move to another page (those of the page being laid out).
    int m_unsettled = 0;
    bool m_opening = false; // the node chosen stays selected while its page is shown
};
