// SPDX-License-Identifier: MIT
#include "outline.h"

#include <algorithm>

namespace report {

QString Outline::title(int index) const
{
    const auto i = size_t(index);
    const quint32 begin = i == 0 ? 0 : m_titleEnds.at(i - 1);
    return m_titles.mid(qsizetype(begin), qsizetype(m_titleEnds.at(i) - begin));
}

int Outline::add(const QString &title, int parent, int page, float y)
{
    const int level = parent >= 0 ? m_nodes.at(size_t(parent)).level + 1 : 0;
    m_nodes.push_back({parent, page, y, level});
    m_titles += title.simplified();
    m_titleEnds.push_back(quint32(m_titles.size()));
    return int(m_nodes.size()) - 1;
}

void Outline::move(int index, int page, float y)
{
    Node &node = m_nodes.at(size_t(index));
    node.page = page;
    node.y = y;
}

int Outline::nodeAtPage(int page) const
{
    const auto after = std::upper_bound(m_nodes.begin(), m_nodes.end(), page,
                                        [](int p, const Node &n) { return p < n.page; });
    return int(after - m_nodes.begin()) - 1;
}

} // namespace report

namespace report {

int Outline::nodeAt(int page, double y) const
{
    const auto after =
        std::upper_bound(m_nodes.begin(), m_nodes.end(), std::pair(page, y),
                         [](const std::pair<int, double> &at, const Node &n) {
                             return at.first < n.page || (at.first == n.page && at.second < n.y);
                         });
    return int(after - m_nodes.begin()) - 1;
}

int Outline::firstOnPage(int page) const
{
    const auto at = std::lower_bound(m_nodes.begin(), m_nodes.end(), page,
                                     [](const Node &n, int p) { return n.page < p; });
    return at != m_nodes.end() && at->page == page ? int(at - m_nodes.begin()) : -1;
}

} // namespace report
