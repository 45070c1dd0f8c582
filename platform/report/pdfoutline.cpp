// SPDX-License-Identifier: MIT
#include "pdfoutline.h"

#include "report/pagelist.h"

#include "core/error.h"

#include <QFile>
#include <QFileDevice>

// qpdf 11's smart pointers are std::shared_ptr; the old holder is not used here.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/BufferInputSource.hh>
#include <qpdf/FileInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace report {

namespace {

constexpr double PointsPerMm = 72 / 25.4;
// The update goes out in pieces of this size, so that an outline of every agent of a
// million-row report never sits in memory as text.
constexpr qsizetype ChunkBytes = 256 * 1024;
// More objects than any file has (the PDF format counts on 8,388,607 at most): the outline's
// numbers follow them and must not run out.
constexpr qint64 MaxObjects = 1 << 28;

core::Error outlineError(const QString &reason)
{
    return core::Error(QStringLiteral("The bookmarks could not be added to the PDF file (%1). Print or "
                                      "export the report again.")
                           .arg(reason));
}

// What the update needs of the finished file, read before anything is written.
struct Original
{
    qint64 size = 0;
    qint64 crossReference = 0; // where its last cross-reference section starts
    int objectCount = 0;       // the trailer's /Size: new objects are numbered from here
    QPDFObjGen catalogue;
    QByteArray catalogueText; // the catalogue dictionary without /Outlines and /PageMode
    QByteArray trailerText;   // the trailer's other entries (/Info, /ID)
    std::vector<QPDFObjGen> pageObjects;
};

QByteArray bytes(const std::string &text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

// Reads `length` bytes of the finished file from `offset`; fewer at its end or on a failure.
using ReadAt = std::function<QByteArray(qint64 offset, qint64 length)>;

qint64 lastCrossReference(const ReadAt &read, qint64 size)
{
    const qint64 tail = std::min<qint64>(size, 1024);
    const QByteArray end = read(size - tail, tail);
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0)
        throw outlineError(QStringLiteral("the file has no cross-reference table"));
    bool ok = false;
    const qint64 offset = end.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= size)
        throw outlineError(QStringLiteral("the file's cross-reference table cannot be found"));
    return offset;
}

// The catalogue's dictionary without the entries the update sets anew.
QByteArray catalogueWithoutOutline(QPDFObjectHandle catalogue)
{
    catalogue.removeKey("/Outlines");
    catalogue.removeKey("/PageMode");
    return bytes(catalogue.unparse());
}

// The trailer's entries the update's trailer repeats (/Info, /ID).
QByteArray trailerEntries(QPDFObjectHandle trailer)
{
    QByteArray text;
    for (const std::string &key : trailer.getKeys()) {
        if (key == "/Size" || key == "/Prev" || key == "/Root" || key == "/XRefStm")
            continue;
        text += ' ' + bytes(key) + ' ' + bytes(trailer.getKey(key).unparse());
    }
    return text;
}

// Any file: qpdf reads it whole (its cross-reference tables or streams, and, for a page tree
// that is not flat, every page object), which costs about 0.7 kB a page.
Original readWhole(const std::shared_ptr<InputSource> &input, qint64 size, qint64 crossReference)
{
    Original original;
    original.size = size;
    original.crossReference = crossReference;
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    pdf.processInputSource(input);

    QPDFObjectHandle trailer = pdf.getTrailer();
    const long long objects = trailer.getKey("/Size").getIntValue();
    original.objectCount = objects > 0 && objects <= MaxObjects ? int(objects) : 0;
    QPDFObjectHandle root = trailer.getKey("/Root");
    if (!root.isIndirect() || !root.isDictionary())
        throw outlineError(QStringLiteral("the file has no catalogue"));
    original.catalogue = root.getObjGen();
    original.catalogueText = catalogueWithoutOutline(root.shallowCopy());
    original.trailerText = trailerEntries(trailer);

    // The PDF writer puts every page straight under the root of the page tree; the general
    // walk (which reads every page object) is for other trees.
    QPDFObjectHandle tree = root.getKey("/Pages");
    QPDFObjectHandle kids = tree.getKey("/Kids");
    const long long count = tree.getKey("/Count").isInteger() ? tree.getKey("/Count").getIntValue() : -1;
    if (kids.isArray() && kids.getArrayNItems() == count) {
        original.pageObjects.reserve(size_t(count));
        for (int i = 0; i < kids.getArrayNItems(); ++i)
            original.pageObjects.push_back(kids.getArrayItem(i).getObjGen());
    } else {
        for (const QPDFObjectHandle &page : pdf.getAllPages())
            original.pageObjects.push_back(page.getObjGen());
    }
    return original;
}

bool isPdfSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isPdfDelimiter(char c)
{
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

void skipSpace(const QByteArray &text, qsizetype &at)
{
    while (at < text.size() && isPdfSpace(text[at]))
        ++at;
}

// Space and comments.
void skipFiller(const QByteArray &text, qsizetype &at)
{
    for (skipSpace(text, at); at < text.size() && text[at] == '%'; skipSpace(text, at)) {
        while (at < text.size() && text[at] != '\n' && text[at] != '\r')
            ++at;
    }
}

// A non-negative integer at `at`, which moves past it; -1 when there is none.
qint64 readNumber(const QByteArray &text, qsizetype &at)
{
    qint64 value = 0;
    const qsizetype from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - from < 18)
        value = value * 10 + (text[at++] - '0');
    return at > from ? value : -1;
}

bool readKeyword(const QByteArray &text, qsizetype &at, const char *keyword)
{
    const QByteArrayView word(keyword);
    if (QByteArrayView(text).sliced(std::min(at, text.size())).startsWith(word)) {
        at += word.size();
        return true;
    }
    return false;
}

bool endsWord(const QByteArray &text, qsizetype at)
{
    return at >= text.size() || isPdfSpace(text[at]) || isPdfDelimiter(text[at]);
}

// Moves `at` past the object that starts there (after any space): a name, a number, a
// reference, a string, an array, a dictionary or a keyword. False when there is none.
bool skipObject(const QByteArray &text, qsizetype &at, int depth = 0)
{
    skipFiller(text, at);
    const qsizetype n = text.size();
    if (at >= n || depth > 32)
        return false;
    const char c = text[at];
    if (c == '/') {
        for (++at; !endsWord(text, at);)
            ++at;
        return true;
    }
    if (c == '(') {
        for (int nesting = 0; at < n;) {
            const char d = text[at++];
            if (d == '\\')
                ++at;
            else if (d == '(')
                ++nesting;
            else if (d == ')' && --nesting == 0)
                return at <= n;
        }
        return false;
    }
    if (c == '<' && at + 1 < n && text[at + 1] == '<') {
        for (at += 2;;) {
            skipFiller(text, at);
            if (readKeyword(text, at, ">>"))
                return true;
            if (at >= n || text[at] != '/' || !skipObject(text, at, depth + 1) ||
                !skipObject(text, at, depth + 1))
                return false;
        }
    }
    if (c == '<') {
        const qsizetype end = text.indexOf('>', at);
        at = end + 1;
        return end > 0;
    }
    if (c == '[') {
        for (++at;;) {
            skipFiller(text, at);
            if (at < n && text[at] == ']') {
                ++at;
                return true;
            }
            if (!skipObject(text, at, depth + 1))
                return false;
        }
    }
    if (isPdfDelimiter(c))
        return false;
    // A number or a keyword; "object generation R" is one object.
    const qsizetype start = at;
    while (!endsWord(text, at))
        ++at;
    qsizetype look = start;
    if (readNumber(text, look) >= 0 && look == at) {
        skipSpace(text, look);
        const qsizetype generation = look;
        if (readNumber(text, look) >= 0 && look > generation && endsWord(text, look)) {
            skipSpace(text, look);
            if (look < n && text[look] == 'R' && endsWord(text, look + 1))
                at = look + 1;
        }
    }
    return at > start;
}

// The entries of the dictionary that `text` holds (with nothing but space around it), each
// key with its value as written.
using Entries = std::vector<std::pair<QByteArray, QByteArray>>;

std::optional<Entries> dictionaryEntries(const QByteArray &text)
{
    Entries entries;
    qsizetype at = 0;
    skipFiller(text, at);
    if (!readKeyword(text, at, "<<"))
        return std::nullopt;
    for (;;) {
        skipFiller(text, at);
        if (readKeyword(text, at, ">>"))
            break;
        const qsizetype key = at;
        if (at >= text.size() || text[at] != '/' || !skipObject(text, at))
            return std::nullopt;
        const QByteArray name = text.mid(key, at - key);
        skipFiller(text, at);
        const qsizetype value = at;
        if (!skipObject(text, at))
            return std::nullopt;
        entries.emplace_back(name, text.mid(value, at - value));
    }
    skipFiller(text, at);
    if (at != text.size())
        return std::nullopt; // a stream's data, or more
    return entries;
}

QByteArray valueOf(const Entries &entries, const char *key)
{
    for (const auto &[name, value] : entries) {
        if (name == key)
            return value;
    }
    return {};
}

qint64 integerOf(const QByteArray &value)
{
    qsizetype at = 0;
    const qint64 number = readNumber(value, at);
    return at == value.size() ? number : -1;
}

std::optional<QPDFObjGen> referenceOf(const QByteArray &value)
{
    qsizetype at = 0;
    const qint64 object = readNumber(value, at);
    skipSpace(value, at);
    const qint64 generation = readNumber(value, at);
    skipSpace(value, at);
    if (object <= 0 || object > INT_MAX || generation < 0 || generation > 65535 ||
        !readKeyword(value, at, "R") || at != value.size())
        return std::nullopt;
    return QPDFObjGen(int(object), int(generation));
}

// What the update needs, read by offset through the file's cross-reference tables: the last
// trailer, the catalogue and the root of the page tree, a few kilobytes however long the
// report (the page tree's list of pages excepted, about 10 bytes a page). This is the file
// the PDF writer makes, with the updates that follow it (the document information, an
// outline added before): tables, not cross-reference streams, and every page straight under
// the root of the page tree. Anything else is left to readWhole() (nullopt).
class TableReader
{
public:
    TableReader(ReadAt read, qint64 size) : m_read(std::move(read)), m_size(size) {}

    std::optional<Original> read(qint64 crossReference)
    {
        Original original;
        original.size = m_size;
        original.crossReference = crossReference;
        // Every section, the newest first, back along the trailers' /Prev.
        std::optional<Entries> newest;
        std::vector<qint64> seen;
        for (qint64 at = crossReference; at >= 0;) {
            if (seen.size() >= 1000 || std::find(seen.begin(), seen.end(), at) != seen.end())
                return std::nullopt;
            seen.push_back(at);
            std::optional<Entries> trailer = readSection(at);
            if (!trailer || !valueOf(*trailer, "/XRefStm").isEmpty() ||
                !valueOf(*trailer, "/Encrypt").isEmpty())
                return std::nullopt;
            const QByteArray prev = valueOf(*trailer, "/Prev");
            at = prev.isEmpty() ? -1 : integerOf(prev);
            if (!prev.isEmpty() && at < 0)
                return std::nullopt;
            if (!newest)
                newest = std::move(trailer);
        }
        const qint64 size = integerOf(valueOf(*newest, "/Size"));
        const std::optional<QPDFObjGen> root = referenceOf(valueOf(*newest, "/Root"));
        if (size <= 0 || size > MaxObjects || !root)
            return std::nullopt;
        original.objectCount = int(size);
        original.catalogue = *root;
        for (const auto &[key, value] : *newest) {
            if (key != "/Size" && key != "/Prev" && key != "/Root")
                original.trailerText += ' ' + key + ' ' + value;
        }

        const std::optional<QByteArray> catalogueText = objectText(*root);
        const std::optional<Entries> catalogue =
            catalogueText ? dictionaryEntries(*catalogueText) : std::nullopt;
        if (!catalogue)
            return std::nullopt;
        original.catalogueText = "<<";
        for (const auto &[key, value] : *catalogue) {
            if (key != "/Outlines" && key != "/PageMode")
                original.catalogueText += ' ' + key + ' ' + value;
        }
        original.catalogueText += " >>";
        const std::optional<QPDFObjGen> tree = referenceOf(valueOf(*catalogue, "/Pages"));
        if (!tree || !readPages(*tree, original.pageObjects))
            return std::nullopt;
        return original;
    }

private:
    struct Subsection
    {
        qint64 first = 0;
        qint64 count = 0;
        qint64 entries = 0; // where its first entry is
    };

    // The section at `at` ("xref", its subsections, "trailer"): remembers its subsections and
    // gives its trailer's entries.
    std::optional<Entries> readSection(qint64 at)
    {
        QByteArray text = m_read(at, 64);
        qsizetype pos = 0;
        skipSpace(text, pos);
        if (!readKeyword(text, pos, "xref"))
            return std::nullopt; // a cross-reference stream
        std::vector<Subsection> subsections;
        qint64 next = at + pos;
        for (;;) {
            text = m_read(next, 64);
            pos = 0;
            skipSpace(text, pos);
            if (readKeyword(text, pos, "trailer")) {
                next += pos;
                break;
            }
            Subsection sub;
            sub.first = readNumber(text, pos);
            while (pos < text.size() && text[pos] == ' ')
                ++pos;
            sub.count = readNumber(text, pos);
            while (pos < text.size() && text[pos] == ' ')
                ++pos;
            // The entries start on the next line; each is 20 bytes, its end of line included.
            if (sub.first < 0 || sub.first > INT_MAX || sub.count < 0 || sub.count > m_size / 20 ||
                pos >= text.size() || (text[pos] != '\n' && text[pos] != '\r'))
                return std::nullopt;
            pos += text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n' ? 2 : 1;
            sub.entries = next + pos;
            next = sub.entries + 20 * sub.count;
            if (next > m_size || subsections.size() > 100000)
                return std::nullopt;
            subsections.push_back(sub);
        }
        text = m_read(next, 16 * 1024);
        const qsizetype end = text.indexOf("startxref");
        std::optional<Entries> trailer = end >= 0 ? dictionaryEntries(text.left(end)) : std::nullopt;
        if (trailer)
            m_sections.push_back(std::move(subsections));
        return trailer;
    }

    // Where object `id` starts, by the newest section that lists it; -1 when it is free or
    // the entry is not one of `id`.
    qint64 locate(QPDFObjGen id) const
    {
        for (const std::vector<Subsection> &section : m_sections) {
            for (const Subsection &sub : section) {
                if (id.getObj() < sub.first || id.getObj() >= sub.first + sub.count)
                    continue;
                const QByteArray entry = m_read(sub.entries + 20 * (id.getObj() - sub.first), 20);
                qsizetype pos = 0;
                const qint64 offset = readNumber(entry, pos);
                ++pos;
                const qint64 generation = readNumber(entry, pos);
                if (entry.size() != 20 || pos != 16 || entry[17] != 'n' || offset <= 0 || offset >= m_size ||
                    generation != id.getGen())
                    return -1;
                return offset;
            }
        }
        return -1;
    }

    // The text of object `id` between "obj" and "endobj".
    std::optional<QByteArray> objectText(QPDFObjGen id) const
    {
        const qint64 offset = locate(id);
        if (offset < 0)
            return std::nullopt;
        for (qint64 length = 4096; length <= 256 * 1024 * 1024; length *= 4) {
            const QByteArray text = m_read(offset, length);
            qsizetype pos = 0;
            skipSpace(text, pos);
            if (readNumber(text, pos) != id.getObj())
                return std::nullopt;
            skipSpace(text, pos);
            if (readNumber(text, pos) != id.getGen())
                return std::nullopt;
            skipSpace(text, pos);
            if (!readKeyword(text, pos, "obj"))
                return std::nullopt;
            if (const qsizetype end = text.indexOf("endobj", pos); end >= 0)
                return text.mid(pos, end - pos);
            if (text.size() < length)
                return std::nullopt; // the file ends first
        }
        return std::nullopt;
    }

    // The pages of a flat page tree, from the references of its /Kids.
    bool readPages(QPDFObjGen id, std::vector<QPDFObjGen> &pages) const
    {
        const std::optional<QByteArray> text = objectText(id);
        const std::optional<Entries> tree = text ? dictionaryEntries(*text) : std::nullopt;
        if (!tree || valueOf(*tree, "/Type") != "/Pages")
            return false;
        const QByteArray kids = valueOf(*tree, "/Kids");
        qsizetype pos = 0;
        if (!readKeyword(kids, pos, "["))
            return false; // none, or an indirect array
        for (;;) {
            skipFiller(kids, pos);
            if (readKeyword(kids, pos, "]"))
                break;
            const qsizetype from = pos;
            if (!skipObject(kids, pos))
                return false;
            const std::optional<QPDFObjGen> page = referenceOf(kids.mid(from, pos - from));
            if (!page)
                return false;
            pages.push_back(*page);
        }
        // Every kid is a page when there are as many as the tree counts (a kid that is a
        // tree of its own holds one page or more).
        return integerOf(valueOf(*tree, "/Count")) == qint64(pages.size());
    }

    ReadAt m_read;
    qint64 m_size;
    std::vector<std::vector<Subsection>> m_sections; // the newest first
};

QByteArray reference(int object, int generation = 0)
{
    return QByteArray::number(object) + ' ' + QByteArray::number(generation) + " R";
}

// A text string as PDF readers take any text: UTF-16 with its byte-order mark.
QByteArray textString(const QString &text)
{
    QByteArray out = "<FEFF";
    for (const QChar c : text) {
        const QByteArray hex = QByteArray::number(c.unicode(), 16).toUpper();
        out += QByteArray(4 - hex.size(), '0') + hex;
    }
    return out + '>';
}

using Sink = std::function<void(const QByteArray &)>;

// Writes the update for the nodes of `pages` on pages first..last through `sink`.
void writeUpdate(const Original &original, const PageList &pages, int first, int last, const Sink &sink)
{
    const Outline &outline = pages.outline();
    // The nodes kept: every one for the whole document; for a page range those on its pages,
    // each under its nearest ancestor kept. Only a range needs tables for that.
    const int pageObjects = int(original.pageObjects.size());
    const bool whole = first <= 0 && (outline.isEmpty() || outline.node(outline.size() - 1).page <= last) &&
                       (outline.isEmpty() || outline.node(outline.size() - 1).page < pageObjects);
    std::vector<int> kept;
    std::vector<int> keptParent;
    if (!whole) {
        std::vector<int> keptIndex(size_t(outline.size()), -1);
        for (int i = 0; i < outline.size(); ++i) {
            const Outline::Node &node = outline.node(i);
            if (node.page < first || node.page > last || node.page - first >= pageObjects)
                continue;
            int p = node.parent;
            while (p >= 0 && keptIndex[size_t(p)] < 0)
                p = outline.node(p).parent;
            keptIndex[size_t(i)] = int(kept.size());
            kept.push_back(i);
            keptParent.push_back(p >= 0 ? keptIndex[size_t(p)] : -1);
        }
    }
    const int n = whole ? outline.size() : int(kept.size());
    if (n == 0)
        return;
    const auto source = [&](int i) { return whole ? i : kept[size_t(i)]; };
    const auto parentOf = [&](int i) { return whole ? outline.node(i).parent : keptParent[size_t(i)]; };

    // The nodes are in the order they start, so a node's children follow it: its first child
    // is the next node, its subtree ends where its next sibling (if any) begins. The root is n.
    std::vector<int> end(static_cast<size_t>(n));
    std::vector<int> lastChild(static_cast<size_t>(n) + 1, -1), children(static_cast<size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) {
        const int p = parentOf(i);
        const auto at = size_t(p >= 0 ? p : n);
        lastChild[at] = i;
        ++children[at];
        end[size_t(i)] = i + 1;
    }
    for (int i = n - 1; i >= 0; --i) {
        if (const int p = parentOf(i); p >= 0)
            end[size_t(p)] = std::max(end[size_t(p)], end[size_t(i)]);
    }
    const auto firstChild = [&](int i) { return children[size_t(i >= 0 ? i : n)] > 0 ? i + 1 : -1; };
    const auto next = [&](int i) {
        const int after = end[size_t(i)];
        return after < n && parentOf(after) == parentOf(i) ? after : -1;
    };
    // The sibling before: the subtree that ends where this node starts.
    const auto prev = [&](int i) {
        const int p = parentOf(i);
        if (i == p + 1)
            return -1;
        int j = i - 1;
        while (parentOf(j) != p)
            j = parentOf(j);
        return j;
    };

    const int root = original.objectCount; // the outline's root, its nodes after it
    const auto object = [root](int node) { return node < 0 ? root : root + 1 + node; };
    const double pageHeight = pages.setup.pageHeight() * PointsPerMm;

    std::vector<qint64> offsets;
    offsets.reserve(size_t(n) + 2);
    qint64 at = original.size;
    QByteArray chunk;
    const auto put = [&](const QByteArray &text) {
        chunk += text;
        at += text.size();
        if (chunk.size() >= ChunkBytes) {
            sink(chunk);
            chunk.clear();
        }
    };

    put("\n");
    offsets.push_back(at);
    put(QByteArray::number(root) + " 0 obj\n<< /Type /Outlines /First " + reference(object(0)) + " /Last " +
        reference(object(lastChild[size_t(n)])) + " /Count " + QByteArray::number(children[size_t(n)]) +
        " >>\nendobj\n");
    for (int i = 0; i < n; ++i) {
        const Outline::Node &node = outline.node(source(i));
        offsets.push_back(at);
        QByteArray text = QByteArray::number(object(i)) + " 0 obj\n<< /Title " +
                          textString(outline.title(source(i))) + " /Parent " + reference(object(parentOf(i)));
        if (const int before = prev(i); before >= 0)
            text += " /Prev " + reference(object(before));
        if (const int after = next(i); after >= 0)
            text += " /Next " + reference(object(after));
        if (firstChild(i) >= 0) {
            // Closed: a reader shows the teams, and an agent's team opens on a click.
            text += " /First " + reference(object(firstChild(i))) + " /Last " +
                    reference(object(lastChild[size_t(i)])) + " /Count -" +
                    QByteArray::number(children[size_t(i)]);
        }
        const QPDFObjGen page = original.pageObjects[size_t(node.page - first)];
        const double top = std::max(0.0, pageHeight - double(node.y) * PointsPerMm);
        text += " /Dest [" + reference(page.getObj(), page.getGen()) + " /XYZ null " +
                QByteArray::number(top, 'f', 2) + " null] >>\nendobj\n";
        put(text);
    }
    const qint64 catalogueAt = at;
    QByteArray catalogue = original.catalogueText;
    catalogue.insert(2, " /Outlines " + reference(root) + " /PageMode /UseOutlines");
    put(QByteArray::number(original.catalogue.getObj()) + ' ' +
        QByteArray::number(original.catalogue.getGen()) + " obj\n" + catalogue + "\nendobj\n");

    const qint64 crossReference = at;
    const auto entry = [](qint64 offset, int generation) {
        char line[32];
        std::snprintf(line, sizeof line, "%010lld %05d n \n", static_cast<long long>(offset), generation);
        return QByteArray(line, 20);
    };
    put("xref\n" + QByteArray::number(original.catalogue.getObj()) + " 1\n" +
        entry(catalogueAt, original.catalogue.getGen()) + QByteArray::number(root) + ' ' +
        QByteArray::number(n + 1) + '\n');
    for (const qint64 offset : offsets)
        put(entry(offset, 0));
    put("trailer\n<< /Size " + QByteArray::number(root + n + 1) + " /Root " +
        reference(original.catalogue.getObj(), original.catalogue.getGen()) + " /Prev " +
        QByteArray::number(original.crossReference) + original.trailerText + " >>\nstartxref\n" +
        QByteArray::number(crossReference) + "\n%%EOF\n");
    if (!chunk.isEmpty())
        sink(chunk);
}

int lastOf(const PageList &pages, int lastPage)
{
    return lastPage < 0 ? pages.pageCount() - 1 : lastPage;
}

template <class Read> Original readWith(Read &&read)
{
    try {
        return read();
    } catch (const core::Error &) {
        throw;
    } catch (const std::exception &error) {
        throw outlineError(QString::fromLocal8Bit(error.what()));
    }
}

// The finished file by its tables, or whole (through the input `makeInput` gives) when it is
// not the kind they serve.
template <class MakeInput>
Original readOriginal(const ReadAt &read, qint64 size, MakeInput &&makeInput, PdfOutline::Reading &how)
{
    return readWith([&] {
        const qint64 crossReference = lastCrossReference(read, size);
        if (std::optional<Original> original = TableReader(read, size).read(crossReference)) {
            how = PdfOutline::Reading::Tables;
            return std::move(*original);
        }
        how = PdfOutline::Reading::Whole;
        return readWhole(makeInput(), size, crossReference);
    });
}

// The update numbers its objects from the trailer's /Size on.
void checkObjectCount(const Original &original)
{
    if (original.objectCount <= 0 || original.objectCount > MaxObjects)
        throw outlineError(QStringLiteral("the file's trailer gives no usable object count"));
}

} // namespace

PdfOutline::Reading PdfOutline::append(QFileDevice &file, const PageList &pages, int firstPage, int lastPage)
{
    if (pages.outline().isEmpty())
        return Reading::Untouched;
    if (!file.flush())
        throw outlineError(file.errorString());
    const qint64 size = file.size();
    // Read at offsets of the file's own descriptor, which leaves its position alone (the file
    // may be one written under a temporary name, which the caller gives the target's only once
    // complete, so there is nothing else to open).
    const int handle = file.handle();
    if (handle < 0)
        throw outlineError(QStringLiteral("the file cannot be read back"));
    const ReadAt read = [handle](qint64 offset, qint64 length) {
        QByteArray out(qsizetype(std::max<qint64>(0, length)), Qt::Uninitialized);
        qint64 done = 0;
        while (done < length) {
            const ssize_t n = ::pread(handle, out.data() + done, size_t(length - done), off_t(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        out.resize(qsizetype(done));
        return out;
    };
    // qpdf reads through a descriptor of its own.
    const auto makeInput = [handle]() -> std::shared_ptr<InputSource> {
        const int descriptor = ::dup(handle);
        FILE *stream = descriptor >= 0 ? ::fdopen(descriptor, "rb") : nullptr;
        if (!stream) {
            if (descriptor >= 0)
                ::close(descriptor);
            throw outlineError(QStringLiteral("the file cannot be read back"));
        }
        return std::make_shared<FileInputSource>("report.pdf", stream, true);
    };
    Reading how = Reading::Untouched;
    const Original original = readOriginal(read, size, makeInput, how);
    checkObjectCount(original);
    // A descriptor qpdf read shares its position with the file's: writing goes on at the end.
    if (!file.seek(size))
        throw outlineError(file.errorString());
    try {
        writeUpdate(original, pages, firstPage, lastOf(pages, lastPage), [&file](const QByteArray &chunk) {
            if (file.write(chunk) != chunk.size())
                throw outlineError(file.errorString());
        });
        if (!file.flush())
            throw outlineError(file.errorString());
    } catch (...) {
        file.resize(size);
        file.seek(size);
        throw;
    }
    return how;
}

PdfOutline::Reading PdfOutline::append(const QString &fileName, const PageList &pages, int firstPage,
                                       int lastPage)
{
    if (pages.outline().isEmpty())
        return Reading::Untouched;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        throw outlineError(file.errorString());
    const Reading how = append(file, pages, firstPage, lastPage);
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw outlineError(file.errorString());
    return how;
}

PdfOutline::Reading PdfOutline::append(QByteArray &document, const PageList &pages, int firstPage,
                                       int lastPage)
{
    if (pages.outline().isEmpty())
        return Reading::Untouched;
    const ReadAt read = [&document](qint64 offset, qint64 length) {
        if (offset < 0 || offset >= document.size())
            return QByteArray();
        return document.mid(qsizetype(offset), qsizetype(std::min(length, document.size() - offset)));
    };
    // Read in place: the buffer only lends the bytes.
    Buffer bytes(reinterpret_cast<unsigned char *>(document.data()), size_t(document.size()));
    const auto makeInput = [&bytes]() -> std::shared_ptr<InputSource> {
        return std::make_shared<BufferInputSource>("report.pdf", &bytes);
    };
    Reading how = Reading::Untouched;
    const Original original = readOriginal(read, document.size(), makeInput, how);
    checkObjectCount(original);
    QByteArray update;
    writeUpdate(original, pages, firstPage, lastOf(pages, lastPage),
                [&update](const QByteArray &chunk) { update += chunk; });
    document += update;
    return how;
}

} // namespace report
