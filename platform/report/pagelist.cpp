// SPDX-License-Identifier: MIT
#include "pagelist.h"

#include "report/systemfield.h"

#include "core/error.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstring>
#include <type_traits>

namespace report {

namespace {

// Pages go to the file in a plain binary form of their own: they are read back only by the
// list that wrote them, in the same process.
template <typename T> void put(QByteArray &out, T value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    out.append(reinterpret_cast<const char *>(&value), qsizetype(sizeof value));
}

class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_at(data.constData()), m_end(m_at + data.size()) {}

    template <typename T> T take()
    {
        T value;
        need(sizeof value);
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    QString text(quint32 length)
    {
        need(size_t(length) * sizeof(char16_t));
        QString s(reinterpret_cast<const QChar *>(m_at), qsizetype(length));
        m_at += size_t(length) * sizeof(char16_t);
        return s;
    }

private:
    void need(size_t bytes) const
    {
        if (size_t(m_end - m_at) < bytes)
            throw core::Error(QStringLiteral("A page of the report read back from the temporary folder is "
                                             "damaged. Run the report again."));
    }
    const char *m_at;
    const char *m_end;
};

QByteArray encode(const Page &page)
{
    QByteArray out;
    out.reserve(qsizetype(page.items.size()) * 48);
    put(out, quint32(page.items.size()));
    for (const PageItem &item : page.items) {
        put(out, quint8(item.kind));
        put(out, item.pageField);
        put(out, quint8(item.clip));
        put(out, item.style);
        put(out, item.source);
        put(out, item.x);
        put(out, item.y);
        put(out, item.width);
        put(out, item.height);
        put(out, quint32(item.text.size()));
        out.append(reinterpret_cast<const char *>(item.text.constData()),
                   item.text.size() * qsizetype(sizeof(char16_t)));
    }
    return out;
}

Page decode(const QByteArray &data)
{
    Reader in(data);
    Page page;
    page.items.resize(in.take<quint32>());
    for (PageItem &item : page.items) {
        item.kind = PageItem::Kind(in.take<quint8>());
        item.pageField = in.take<quint8>();
        item.clip = in.take<quint8>() != 0;
        item.style = in.take<quint32>();
        item.source = in.take<quint32>();
        item.x = in.take<float>();
        item.y = in.take<float>();
        item.width = in.take<float>();
        item.height = in.take<float>();
        item.text = in.text(in.take<quint32>());
    }
    return page;
}

core::Error fileError(const QString &folder, const QString &reason)
{
    return core::Error(
        QStringLiteral("The report's pages could not be kept in the temporary folder '%1' (%2). "
                       "Free some space there and run the report again.")
            .arg(QDir::toNativeSeparators(folder), reason));
}

} // namespace

PageList::PageList() = default;

PageList::~PageList() = default;

Page PageList::page(int index) const
{
    if (index < 0 || index >= pageCount())
        throw core::Error(QStringLiteral("The report has no page %1").arg(index + 1));
    Page copy = index >= m_firstInMemory ? m_inMemory[size_t(index - m_firstInMemory)] : load(index);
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
    if (!m_file) {
        // The platform names no folder at all when TMPDIR names one that does not exist.
        const QString folder = QDir::tempPath();
        if (folder.isEmpty())
            throw fileError(qEnvironmentVariable("TMPDIR"), QStringLiteral("there is no such folder"));
        auto file = std::make_unique<QTemporaryFile>(folder + QLatin1String("/ven111-pages-XXXXXX"));
        if (!file->open())
            throw fileError(folder, file->errorString());
        m_file = std::move(file);
    }
    const QByteArray data = encode(m_inMemory.front());
    const qint64 offset = m_stored.empty() ? 0 : m_stored.back().offset + m_stored.back().size;
    if (!m_file->seek(offset) || m_file->write(data) != data.size())
        throw fileError(QFileInfo(m_file->fileName()).path(), m_file->errorString());
    m_stored.push_back({offset, data.size()});
    m_storedBytes = offset + data.size();
    m_inMemory.pop_front();
    ++m_firstInMemory;
}

Page PageList::load(int index) const
{
    const Stored &where = m_stored[size_t(index)];
    // Seeking sends out what is still buffered for writing.
    const QByteArray data = m_file->seek(where.offset) ? m_file->read(where.size) : QByteArray();
    if (data.size() != where.size)
        throw fileError(QFileInfo(m_file->fileName()).path(), m_file->errorString());
    return decode(data);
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
