// SPDX-License-Identifier: MIT
#include "pagelist.h"

#include "report/systemfield.h"

#include "core/error.h"

namespace report {

PageList::PageList() = default;

PageList::~PageList() = default;

Page PageList::page(int index) const
{
    if (index < 0 || index >= pageCount())
        throw core::Error(QStringLiteral("The report has no page %1").arg(index + 1));
    Page copy = index >= m_firstInMemory ? m_inMemory[size_t(index - m_firstInMemory)] : m_file.read(index);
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
    m_file.append(m_inMemory.front());
    m_inMemory.pop_front();
    ++m_firstInMemory;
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
