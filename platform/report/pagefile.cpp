// SPDX-License-Identifier: MIT
#include "pagefile.h"

#include "core/error.h"
#include "core/valuekind.h"
#include "report/wording.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <QDateTime>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace report {

namespace {

// Shapes beyond these (a report whose items hardly repeat) are written out in full with
// their items, so that the table's memory stays bounded.
constexpr size_t MaxShapes = 4096;

// How an item's text is written: the low two bits of its header; the next bit says that
// its link (as an index into the page's links, 0 for none) follows; the length above them.
enum TextForm : quint32 { NoText = 0, OneByteText = 1, TwoByteText = 2, ShapeText = 3 };
constexpr quint32 LinkFollows = 4;
constexpr int TextLengthShift = 3;

// How a link's value is written: a tag byte, then what the tag needs. A number with at most
// six decimals that reads back to the same double is its scaled digits.
enum ValueTag : quint8 {
    SameValue = 0, // as in the link before it on the page with the same names
    NullValue,
    FalseValue,
    TrueValue,
    IntegerValue,
    DoubleBits,
    Latin1Value,
    Utf16Value,
    DateTimeValue,
    DateValue,
    PrintedText,  // the text of an item of the page, by its index
    DecimalValue, // DecimalValue + k: the digits of the value times 10^k, k from 0 to 6
};
constexpr int MaxDecimals = 6;
constexpr double powersOfTen[MaxDecimals + 1] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};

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
    void number64(quint64 value)
    {
        while (value >= 0x80) {
            *m_at++ = char(value | 0x80);
            value >>= 7;
        }
        *m_at++ = char(value);
    }
    void signed64(qint64 value) { number64((quint64(value) << 1) ^ quint64(value >> 63)); }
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
    quint64 number64()
    {
        quint64 value = 0;
        for (int shift = 0; shift < 70; shift += 7) {
            const quint8 b = byte();
            value |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                return value;
        }
        damaged();
    }
    qint64 signed64()
    {
        const quint64 raw = number64();
        return qint64(raw >> 1) ^ -qint64(raw & 1);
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

    [[noreturn]] static void damaged() { throw core::Error(Wording::pageReadBackDamaged()); }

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

// The most bytes a link's value takes, its characters included.
// Whether a value is written as a number or date of its own (writeValue), not as its text.
bool writtenAsNumber(const QVariant &value)
{
    switch (core::valueKind(value.metaType().id())) {
    case core::ValueKind::Null:
    case core::ValueKind::Bool:
    case core::ValueKind::Decimal:
    case core::ValueKind::Date:
    case core::ValueKind::DateTime:
        return true;
    case core::ValueKind::Integer:
        // Beyond 64 signed bits only the text keeps every digit.
        return !core::isUnsignedInteger(value.metaType().id()) ||
               value.toULongLong() <= quint64(std::numeric_limits<qint64>::max());
    default:
        return false;
    }
}

// The most bytes a link's value takes, its characters included.
qsizetype valueBound(const QVariant &value)
{
    return writtenAsNumber(value) ? 11 : 6 + 2 * value.toString().size();
}

void writeText(Writer &out, const QString &text)
{
    if (isLatin1(text)) {
        out.byte(Latin1Value);
        out.number(quint32(text.size()));
        out.latin1(text);
    } else {
        out.byte(Utf16Value);
        out.number(quint32(text.size()));
        out.bytes(text.constData(), size_t(text.size()) * sizeof(char16_t));
    }
}

void writeValue(Writer &out, const QVariant &value)
{
    if (value.isNull()) {
        out.byte(NullValue);
        return;
    }
    switch (writtenAsNumber(value) ? core::valueKind(value.metaType().id()) : core::ValueKind::Text) {
    case core::ValueKind::Bool:
        out.byte(value.toBool() ? TrueValue : FalseValue);
        return;
    case core::ValueKind::Integer:
        out.byte(IntegerValue);
        out.signed64(value.toLongLong());
        return;
    case core::ValueKind::Decimal: {
        const double number = value.toDouble();
        for (int k = 0; k <= MaxDecimals; ++k) {
            const double digits = std::round(number * powersOfTen[k]);
            if (std::abs(digits) < 9007199254740992.0 && digits / powersOfTen[k] == number &&
                !(number == 0 && std::signbit(number))) {
                out.byte(quint8(DecimalValue + k));
                out.signed64(qint64(digits));
                return;
            }
        }
        out.byte(DoubleBits);
        const quint64 raw = std::bit_cast<quint64>(number);
        out.bytes(&raw, sizeof raw);
        return;
    }
    case core::ValueKind::DateTime:
        out.byte(DateTimeValue);
        out.signed64(value.toDateTime().toMSecsSinceEpoch());
        return;
    case core::ValueKind::Date:
        out.byte(DateValue);
        out.signed64(value.toDate().toJulianDay());
        return;
    default:
        writeText(out, value.toString());
        return;
    }
}

QVariant readValue(Reader &in, quint8 tag)
{
    switch (tag) {
    case NullValue:
        return QVariant();
    case FalseValue:
        return QVariant(false);
    case TrueValue:
        return QVariant(true);
    case IntegerValue:
        return QVariant(qlonglong(in.signed64()));
    case DoubleBits: {
        quint64 raw;
        std::memcpy(&raw, in.take(sizeof raw), sizeof raw);
        return QVariant(std::bit_cast<double>(raw));
    }
    case Latin1Value: {
        const quint32 length = in.number();
        return QVariant(QString::fromLatin1(in.take(length), qsizetype(length)));
    }
    case Utf16Value: {
        const quint32 length = in.number();
        return QVariant(
            QString(reinterpret_cast<const QChar *>(in.take(length * sizeof(char16_t))), qsizetype(length)));
    }
    case DateTimeValue:
        return QVariant(QDateTime::fromMSecsSinceEpoch(in.signed64()));
    case DateValue:
        return QVariant(QDate::fromJulianDay(in.signed64()));
    default:
        if (tag >= DecimalValue && tag <= DecimalValue + MaxDecimals)
            return QVariant(double(in.signed64()) / powersOfTen[tag - DecimalValue]);
        Reader::damaged();
    }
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
    return core::Error(Wording::pagesNotKept(QDir::toNativeSeparators(folder), reason));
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

qsizetype PageFile::linkBound(const Page &page)
{
    qsizetype bound = 10;
    for (const PageLink &link : page.links) {
        bound += 10;
        for (const QVariant &value : link.values)
            bound += valueBound(value);
    }
    return bound;
}

QByteArray PageFile::encode(const Page &page)
{
    qsizetype bound = 5 + linkBound(page);
    for (const PageItem &item : page.items)
        bound += MaxItemBytes + 5 + 2 * item.text.size();
    if (m_buffer.size() < bound)
        m_buffer.resize(bound);
    Writer out(m_buffer.data());

    // Each link's place on the page, 1 upwards, in the order of their ids.
    QHash<quint32, quint32> localIndex;
    for (const PageLink &link : page.links)
        localIndex.insert(link.id, quint32(localIndex.size() + 1));
    // The texts printed on the page, each with its first item: a link's text value that one of
    // them prints (a team's or an agent's name) is written as a reference to it.
    QHash<QString, quint32> printed;
    quint32 itemLink = 0;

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
        const quint32 linkFlag = item.link != itemLink ? LinkFollows : 0;
        if (length == 0) {
            out.number(NoText | linkFlag);
        } else if (reference > 0 && item.text == m_shapeTexts[reference - 1]) {
            out.number(ShapeText | linkFlag);
        } else if (isLatin1(item.text)) {
            out.number(length << TextLengthShift | linkFlag | OneByteText);
            out.latin1(item.text);
        } else {
            out.number(length << TextLengthShift | linkFlag | TwoByteText);
            out.bytes(item.text.constData(), length * sizeof(char16_t));
        }
        if (linkFlag) {
            // A link the page does not carry is dropped rather than kept dangling.
            itemLink = item.link;
            out.number(localIndex.value(item.link));
        }
        if (length > 0 && !page.links.empty())
            printed.insert(item.text, quint32(&item - page.items.data()));
    }

    // Then the links, in the order of their ids: each id as the step from the one before, its
    // names as a reference, and its values, a byte each when equal to the value of the same
    // name in the link before it on the page (the outer groups').
    out.number(quint32(page.links.size()));
    quint32 lastId = 0;
    QHash<QString, QVariant> lastValues; // by field name
    for (const PageLink &link : page.links) {
        out.number(link.id - lastId);
        lastId = link.id;
        QStringList names = link.fields;
        names.prepend(link.band);
        const QString key = names.join(QLatin1Char('\n'));
        auto known = m_linkShapeIndex.constFind(key);
        if (known == m_linkShapeIndex.constEnd()) {
            known = m_linkShapeIndex.insert(key, quint32(m_linkShapes.size()));
            m_linkShapes.push_back(names);
        }
        out.number(*known);
        for (qsizetype i = 0; i < link.fields.size(); ++i) {
            const QVariant value = link.values.value(i);
            const auto before = lastValues.constFind(link.fields[i]);
            if (before != lastValues.constEnd() && before->metaType() == value.metaType() &&
                *before == value) {
                out.byte(SameValue);
                continue;
            }
            lastValues.insert(link.fields[i], value);
            const auto shown = core::valueKind(value.metaType().id()) == core::ValueKind::Text
                                   ? printed.constFind(value.toString())
                                   : printed.constEnd();
            if (shown != printed.constEnd() && !value.toString().isEmpty()) {
                out.byte(PrintedText);
                out.number(*shown);
            } else {
                writeValue(out, value);
            }
        }
    }
    return QByteArray::fromRawData(m_buffer.constData(), out.at() - m_buffer.constData());
}

Page PageFile::decode(const QByteArray &data) const
{
    Reader in(data);
    Page page;
    // Items first; the link of each is known once the links that follow them are read.
    std::vector<quint32> localLinks; // per item: its link's place on the page, 0 for none
    quint32 itemLink = 0;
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
        const quint32 length = head >> TextLengthShift;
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
        if (head & LinkFollows)
            itemLink = in.number();
        localLinks.push_back(itemLink);
    }

    // Every link takes two bytes at least.
    const quint32 linkCount = in.number();
    if (linkCount > quint32(data.size()) / 2)
        Reader::damaged();
    page.links.resize(linkCount);
    quint32 lastId = 0;
    QHash<QString, QVariant> lastValues;
    for (PageLink &link : page.links) {
        link.id = lastId + in.number();
        lastId = link.id;
        const quint32 shape = in.number();
        if (shape >= m_linkShapes.size())
            Reader::damaged();
        const QStringList &names = m_linkShapes[shape];
        link.band = names.first();
        link.fields = names.mid(1);
        for (const QString &field : std::as_const(link.fields)) {
            const quint8 tag = in.byte();
            if (tag == SameValue) {
                const auto before = lastValues.constFind(field);
                if (before == lastValues.constEnd())
                    Reader::damaged();
                link.values.append(*before);
                continue;
            }
            QVariant value;
            if (tag == PrintedText) {
                const quint32 index = in.number();
                if (index >= page.items.size())
                    Reader::damaged();
                value = page.items[index].text;
            } else {
                value = readValue(in, tag);
            }
            link.values.append(value);
            lastValues.insert(field, value);
        }
    }
    for (size_t i = 0; i < page.items.size(); ++i) {
        const quint32 local = localLinks[i];
        if (local > page.links.size())
            Reader::damaged();
        page.items[i].link = local == 0 ? 0 : page.links[local - 1].id;
    }
    return page;
}

} // namespace report
