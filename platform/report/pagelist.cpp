// SPDX-License-Identifier: MIT
#include "pagelist.h"

namespace report {

Page &PageList::appendPage()
{
    return m_pages.emplace_back();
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
