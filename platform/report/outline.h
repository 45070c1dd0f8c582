// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <vector>

namespace report {

// The report's table of contents, made as it is laid out: a node where a group that names an
// outline title starts (a sales team, an agent) and where a band that names one prints (a
// summary), inside the node of the group around it, each with the page and height it starts
// at. Nodes are kept in the order they start, so their pages never decrease and a node's
// children follow it. The viewer shows it beside the pages; PDF files carry it as bookmarks.
//
// A large report has a node for every agent: a node costs its title and a few numbers, and
// titles share one buffer.
class Outline
{
public:
    struct Node
    {
        int parent = -1; // index of the enclosing node; -1 at the top
        int page = 0;    // 0-based
        float y = 0;     // millimetres from the sheet's top
        int level = 0;   // 0 at the top
    };

    int size() const { return int(m_nodes.size()); }
    bool isEmpty() const { return m_nodes.empty(); }
    const Node &node(int index) const { return m_nodes.at(size_t(index)); }
    QString title(int index) const;

    // Adds a node after the last; returns its index.
    int add(const QString &title, int parent, int page, float y);
    // The node moved with its band (keep-together, orphans).
    void move(int index, int page, float y);

    // The last node that starts on `page` or before it (0-based), -1 when none does: the
    // part of the report a page belongs to.
    int nodeAtPage(int page) const;
    // The last node that starts before the height `y` (millimetres) of `page` or on an
    // earlier page: the part of the report shown there.
    int nodeAt(int page, double y) const;
    // The first node that starts on `page`, -1 when none does.
    int firstOnPage(int page) const;

private:
    std::vector<Node> m_nodes;
    std::vector<quint32> m_titleEnds; // end of node i's title in m_titles
    QString m_titles;
};

} // namespace report
