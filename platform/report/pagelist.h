// SPDX-License-Identifier: MIT
#pragma once

#include "report/documentinfo.h"
#include "report/itemstyle.h"
#include "report/outline.h"
#include "report/page.h"
#include "report/pagefile.h"
#include "report/pagesetup.h"

#include <QHash>
#include <QImage>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

namespace report {

// The device-independent result of generating a report: its pages with their items, and
// the tables the items refer to (styles, images, sources). Every device renders this;
// nothing about a page is decided after generation.
//
// A long report does not stay in memory: the list keeps its newest pages and writes the
// older ones, which no longer change, to a temporary file (PageFile, about 200 bytes a row
// of a listing), reading a page back when it is asked for. So a report of a million rows
// costs the memory of a few dozen pages, and devices can show or print the first pages
// while the rest are still being laid out.
class PageList
{
public:
    PageList();
    ~PageList();
    PageList(const PageList &) = delete;
    PageList &operator=(const PageList &) = delete;

    PageSetup setup;
    QString documentName;
    DocumentInfo info; // its title is never empty
    bool allowPrintToFile = false;

    int pageCount() const { return m_firstInMemory + int(m_inMemory.size()); }
    // A copy of page `index` as devices draw it. Page numbers and counts are filled in;
    // until the list is complete the count is not known and prints as "…".
    Page page(int index) const;

    // Starts a new page; the pages before it are done and may leave memory.
    Page &appendPage();
    // The page being laid out: the only one that still changes.
    Page &lastPage() { return m_inMemory.back(); }

    // All pages are laid out: the page count is final.
    bool isComplete() const { return m_complete; }
    void setComplete() { m_complete = true; }

    // Bytes of pages written to the temporary file.
    qint64 storedBytes() const { return m_file.size(); }

    // Pages kept in memory, the one being laid out included, before the oldest are
    // written out (at least one).
    void setPagesInMemory(int pages);

    quint32 addStyle(const ItemStyle &style);
    const ItemStyle &style(quint32 index) const { return m_styles.at(index); }

    // Equal pictures handed in again (a logo read for every page) are stored once.
    int addImage(const QImage &image);
    const QImage &image(int index) const { return m_images.at(size_t(index)); }
    int imageCount() const { return int(m_images.size()); }

    // The groups and bands that name an outline title, as far as laid out.
    const Outline &outline() const { return m_outline; }
    Outline &outline() { return m_outline; }

    // A link for the items of a band about to be placed; returns its id (1 upwards). Links
    // live with the pages that use them: in memory with the newest pages, in the temporary
    // file with the others.
    quint32 addLink(PageLink link);
    // The links made so far.
    quint32 linkCount() const { return m_nextLink - 1; }

    // "band/component", for dumps and tests.
    quint32 addSource(const QString &band, const QString &component);
    QString source(quint32 index) const { return m_sources.value(qsizetype(index)); }

private:
    void storeOldest();
    void fillPageFields(Page &page, int index) const;
    // Copies into `page` the links its items use, from the ones kept in memory.
    void attachLinks(Page &page) const;
    void forgetStoredLinks();

    std::deque<Page> m_inMemory; // pages m_firstInMemory to the last
    int m_firstInMemory = 0;
    size_t m_keep = 48;
    PageFile m_file; // pages 0 to m_firstInMemory - 1
    bool m_complete = false;
    std::vector<ItemStyle> m_styles;
    QHash<ItemStyle, quint32> m_styleIndex;
    // Links m_firstLink upwards: those the pages in memory may still use.
    std::deque<PageLink> m_links;
    quint32 m_firstLink = 1;
    quint32 m_nextLink = 1;
    bool m_linksToForget = false; // a page was stored since the last link was made
    std::vector<QImage> m_images;
    Outline m_outline;
    QStringList m_sources;
    QHash<QString, quint32> m_sourceIndex;
};

} // namespace report
