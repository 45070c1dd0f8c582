// SPDX-License-Identifier: MIT
#include "pagelist.h"

#include "report/systemfield.h"

#include "core/error.h"

#include <algorithm>

namespace report {

PageList::PageList() = default;

PageList::~PageList() = default;

Page PageList::page(int index) const
{
    if (index < 0 || index >= pageCount())
        throw core::Error(QStringLiteral("The report has no page %1").arg(index + 1));
    Page copy;
    if (index >= m_firstInMemory) {
        copy = m_inMemory[size_t(index - m_firstInMemory)];
        attachLinks(copy);
    } else {
        copy = m_file.read(index);
    }
    fillPageFields(copy, index);
    return copy;
}

Page &PageList::appendPage()
{
    while (m_inMemory.size() >= m_keep)
        storeOldest();
    return m_inMemory.emplace_back();
}

void PageList::setPagesInMemory(int pages)
{
    m_keep = size_t(std::max(1, pages));
}

void PageList::storeOldest()
{
    Page &oldest = m_inMemory.front();
    attachLinks(oldest);
    m_file.append(oldest);
    m_inMemory.pop_front();
    ++m_firstInMemory;
    m_linksToForget = true;
}

quint32 PageList::addLink(PageLink link)
{
    if (m_linksToForget)
        forgetStoredLinks();
    link.id = m_nextLink++;
    m_links.push_back(std::move(link));
    return m_links.back().id;
}

void PageList::attachLinks(Page &page) const
{
    page.links.clear();
    quint32 last = 0;
    for (const PageItem &item : page.items) {
        // The items of a band share its link and follow each other.
        if (item.link == 0 || item.link == last || item.link < m_firstLink)
            continue;
        last = item.link;
        page.links.push_back(m_links[item.link - m_firstLink]);
    }
    std::sort(page.links.begin(), page.links.end(),
              [](const PageLink &a, const PageLink &b) { return a.id < b.id; });
    page.links.erase(std::unique(page.links.begin(), page.links.end(),
                                 [](const PageLink &a, const PageLink &b) { return a.id == b.id; }),
                     page.links.end());
}

// Pages are laid out in order, and bands moved to a later page keep their place after what
// stays: the smallest link on the oldest page in memory is the smallest any page in memory
// uses. This runs when the next link is made, not when a page is stored: bands being moved to
// the next page are off every page while the old one is stored, and none is once a new band
// starts. The newest link may have no item placed yet (its band is being laid out): it stays.
void PageList::forgetStoredLinks()
{
    m_linksToForget = false;
    quint32 keep = m_nextLink - 1;
    if (!m_inMemory.empty()) {
        for (const PageItem &item : m_inMemory.front().items) {
            if (item.link != 0)
                keep = std::min(keep, item.link);
        }
    }
    while (m_firstLink < keep && !m_links.empty()) {
        m_links.pop_front();
        ++m_firstLink;
    }
}

void PageList::fillPageFields(Page &page, int index) const
{
    const int count = m_complete ? pageCount() : -1;
    for (PageItem &item : page.items) {
        if (item.pageField)
            item.text = SystemField::pageText(SystemField::Kind(item.pageField - 1), index + 1, count);
    }
}

quint32 PageList::addStyle(const ItemStyle &style)
{
    const auto it = m_styleIndex.constFind(style);
    if (it != m_styleIndex.constEnd())
        return *it;
    const auto index = quint32(m_styles.size());
    m_styles.push_back(style);
    m_styleIndex.insert(style, index);
    return index;
}

int PageList::addImage(const QImage &image)
{
    for (size_t i = 0; i < m_images.size(); ++i) {
        if (m_images[i].cacheKey() == image.cacheKey())
            return int(i);
    }
    // A picture read afresh for every page is a new object with the same pixels; comparing
    // with the last one catches that without making many pictures quadratic.
    if (!m_images.empty() && m_images.back() == image)
        return int(m_images.size() - 1);
    m_images.push_back(image);
    return int(m_images.size() - 1);
}

quint32 PageList::addSource(const QString &band, const QString &component)
{
    const QString key = band + QLatin1Char('/') + component;
    const auto it = m_sourceIndex.constFind(key);
    if (it != m_sourceIndex.constEnd())
        return *it;
    const auto index = quint32(m_sources.size());
    m_sources.append(key);
    m_sourceIndex.insert(key, index);
    return index;
}

} // namespace report
