// SPDX-License-Identifier: MIT
#include "pagefile.h"

#include "core/error.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <bit>
#include <cstring>

namespace report {

namespace {

// Shapes beyond these (a report whose items hardly repeat) are written out in full with
// their items, so that the table's memory stays bounded.
constexpr size_t MaxShapes = 4096;

// How an item's text is written: the low two bits of its header, the length above them.
enum TextForm : quint32 { NoText = 0, OneByteText = 1, TwoByteText = 2, ShapeText = 3 };

// The most bytes an item takes besides its text's characters.
constexpr qsizetype MaxItemBytes = 5 + (3 + 5 + 5 + 12) + (5 + 4) + 5;

class Writer
{
public:
    explicit Writer(char *at) : m_at(at) {}

    char *at() const { return m_at; }
    void byte(quint8 value) { *m_at++ = char(value); }
    void number(quint32 value)
    {
        while (value >= 0x80) {
            *m_at++ = char(value | 0x80);
            value >>= 7;
        }
        *m_at++ = char(value);
    }
    void bits(quint32 value)
    {
        std::memcpy(m_at, &value, sizeof value);
        m_at += sizeof value;
    }
    void bytes(const void *data, size_t size)
    {
        std::memcpy(m_at, data, size);
        m_at += size;
    }
    void latin1(const QString &text)
    {
        for (const QChar c : text)
            *m_at++ = char(c.unicode());
    }

private:
    char *m_at;
};

class Reader
{
public:
    explicit Reader(const QByteArray &data) : m_at(data.constData()), m_end(m_at + data.size()) {}

    quint8 byte()
    {
        need(1);
        return quint8(*m_at++);
    }
    quint32 number()
    {
        quint32 value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const quint8 b = byte();
            value |= quint32(b & 0x7f) << shift;
            if (!(b & 0x80))
                return value;
        }
        damaged();
    }
    quint32 bits()
    {
        quint32 value;
        need(sizeof value);
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
        return value;
    }
    const char *take(size_t size)
    {
        need(size);
        const char *at = m_at;
        m_at += size;
        return at;
    }

    [[noreturn]] static void damaged()
    {
        throw core::Error(QStringLiteral("A page of the report read back from the temporary folder is "
                                         "damaged. Run the report again."));
    }

private:
    void need(size_t size) const
    {
        if (size_t(m_end - m_at) < size)
            damaged();
    }
    const char *m_at;
    const char *m_end;
};

bool isLatin1(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0xff)
            return false;
    }
    return true;
}

float toFloat(quint32 bits)
{
    return std::bit_cast<float>(bits);
}

quint32 toBits(float value)
{
    return std::bit_cast<quint32>(value);
}

core::Error fileError(const QString &folder, const QString &reason)
{
    return core::Error(
        QStringLiteral("The report's pages could not be kept in the temporary folder '%1' (%2). "
                       "Free some space there and run the report again.")
            .arg(QDir::toNativeSeparators(folder), reason));
}

} // namespace

PageFile::PageFile() = default;

PageFile::~PageFile() = default;

void PageFile::open()
{
    // The platform names no folder at all when TMPDIR names one that does not exist.
    const QString folder = QDir::tempPath();
    if (folder.isEmpty())
        throw fileError(qEnvironmentVariable("TMPDIR"), QStringLiteral("there is no such folder"));
    auto file = std::make_unique<QTemporaryFile>(folder + QLatin1String("/ven111-pages-XXXXXX"));
    if (!file->open())
        throw fileError(folder, file->errorString());
    m_file = std::move(file);
}

void PageFile::append(const Page &page)
{
    if (!m_file)
        open();
    const QByteArray &data = encode(page);
    // Pages read back in between moved the file's position; it only grows at its end.
    if ((m_file->pos() != m_size && !m_file->seek(m_size)) || m_file->write(data) != data.size())
        throw fileError(QFileInfo(m_file->fileName()).path(), m_file->errorString());
    m_pages.push_back({m_size, data.size()});
    m_size += data.size();
}

Page PageFile::read(int index) const
{
    const Stored &where = m_pages.at(size_t(index));
    // Seeking sends out what is still buffered for writing.
    const QByteArray data = m_file->seek(where.offset) ? m_file->read(where.size) : QByteArray();
    if (data.size() != where.size)
        throw fileError(QFileInfo(m_file->fileName()).path(), m_file->errorString());
    return decode(data);
}

QByteArray PageFile::encode(const Page &page)
{
    qsizetype bound = 5;
    for (const PageItem &item : page.items)
        bound += MaxItemBytes + 2 * item.text.size();
    if (m_buffer.size() < bound)
        m_buffer.resize(bound);
    Writer out(m_buffer.data());

    // The heights already used on this page, newest last: the items of a band share a few,
    // so the one wanted is mostly near the end.
    std::vector<quint32> heights;
    out.number(quint32(page.items.size()));
    for (const PageItem &item : page.items) {
        const Shape shape{quint8(item.kind), item.pageField, quint8(item.clip),  item.style,
                          item.source,       toBits(item.x), toBits(item.width), toBits(item.height)};
        quint32 reference = 0; // 0: the shape follows in full
        auto known = m_shapeIndex.constFind(shape);
        if (known == m_shapeIndex.constEnd() && m_shapes.size() < MaxShapes) {
            known = m_shapeIndex.insert(shape, quint32(m_shapes.size()));
            m_shapes.push_back(shape);
            m_shapeTexts.push_back(item.text);
        }
        if (known != m_shapeIndex.constEnd()) {
            reference = *known + 1;
            out.number(reference);
        } else {
            out.number(0);
            out.byte(shape.kind);
            out.byte(shape.pageField);
            out.byte(shape.clip);
            out.number(shape.style);
            out.number(shape.source);
            out.bits(shape.x);
            out.bits(shape.width);
            out.bits(shape.height);
        }

        const quint32 y = toBits(item.y);
        size_t at = heights.size();
        while (at > 0 && heights[at - 1] != y)
            --at;
        if (at > 0) {
            out.number(quint32(at - 1));
        } else {
            out.number(quint32(heights.size()));
            out.bits(y);
            heights.push_back(y);
        }

        const auto length = quint32(item.text.size());
        if (length == 0) {
            out.number(NoText);
        } else if (reference > 0 && item.text == m_shapeTexts[reference - 1]) {
            out.number(ShapeText);
        } else if (isLatin1(item.text)) {
            out.number(length << 2 | OneByteText);
            out.latin1(item.text);
        } else {
            out.number(length << 2 | TwoByteText);
            out.bytes(item.text.constData(), length * sizeof(char16_t));
        }
    }
    return QByteArray::fromRawData(m_buffer.constData(), out.at() - m_buffer.constData());
}

Page PageFile::decode(const QByteArray &data) const
{
    Reader in(data);
    Page page;
    // Every item takes three bytes at least.
    const quint32 count = in.number();
    if (count > quint32(data.size()) / 3)
        Reader::damaged();
    page.items.resize(count);
    std::vector<float> heights;
    for (PageItem &item : page.items) {
        const quint32 reference = in.number();
        Shape shape;
        if (reference == 0) {
            shape.kind = in.byte();
            shape.pageField = in.byte();
            shape.clip = in.byte();
            shape.style = in.number();
            shape.source = in.number();
            shape.x = in.bits();
            shape.width = in.bits();
            shape.height = in.bits();
        } else if (reference <= m_shapes.size()) {
            shape = m_shapes[reference - 1];
        } else {
            Reader::damaged();
        }
        item.kind = PageItem::Kind(shape.kind);
        item.pageField = shape.pageField;
        item.clip = shape.clip != 0;
        item.style = shape.style;
        item.source = shape.source;
        item.x = toFloat(shape.x);
        item.width = toFloat(shape.width);
        item.height = toFloat(shape.height);

        const quint32 height = in.number();
        if (height == heights.size())
            heights.push_back(toFloat(in.bits()));
        else if (height > heights.size())
            Reader::damaged();
        item.y = heights[height];

        const quint32 head = in.number();
        const quint32 length = head >> 2;
        switch (TextForm(head & 3)) {
        case NoText:
            break;
        case OneByteText:
            item.text = QString::fromLatin1(in.take(length), qsizetype(length));
            break;
        case TwoByteText:
            item.text = QString(reinterpret_cast<const QChar *>(in.take(length * sizeof(char16_t))),
                                qsizetype(length));
            break;
        case ShapeText:
            if (reference == 0)
                Reader::damaged();
            item.text = m_shapeTexts[reference - 1];
            break;
        }
    }
    return page;
}

} // namespace report
