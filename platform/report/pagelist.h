// SPDX-License-Identifier: MIT
#pragma once

#include "report/itemstyle.h"
#include "report/page.h"
#include "report/pagesetup.h"

#include <QHash>
#include <QImage>
#include <QStringList>

#include <vector>

namespace report {

// The device-independent result of generating a report: its pages with their items, and
// the tables the items refer to (styles, images, sources). Every device renders this;
// nothing about a page is decided after generation.
class PageList
{
public:
    PageSetup setup;
    QString documentName;
    bool allowPrintToFile = false;

    int pageCount() const { return int(m_pages.size()); }
    const Page &page(int index) const { return m_pages.at(size_t(index)); }
    Page &page(int index) { return m_pages.at(size_t(index)); }
    Page &appendPage();

    quint32 addStyle(const ItemStyle &style);
    const ItemStyle &style(quint32 index) const { return m_styles.at(index); }

    // Equal pictures handed in again (a logo read for every page) are stored once.
    int addImage(const QImage &image);
    const QImage &image(int index) const { return m_images.at(size_t(index)); }
    int imageCount() const { return int(m_images.size()); }

    // "band/component", for dumps and tests.
    quint32 addSource(const QString &band, const QString &component);
    QString source(quint32 index) const { return m_sources.value(qsizetype(index)); }

private:
    std::vector<Page> m_pages;
    std::vector<ItemStyle> m_styles;
    QHash<ItemStyle, quint32> m_styleIndex;
    std::vector<QImage> m_images;
    QStringList m_sources;
    QHash<QString, quint32> m_sourceIndex;
};

} // namespace report
