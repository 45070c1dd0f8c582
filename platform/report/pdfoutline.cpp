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

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <unistd.h>

namespace report {

namespace {

constexpr double PointsPerMm = 72 / 25.4;
// The update goes out in pieces of this size, so that an outline of every agent of a
// million-row report never sits in memory as text.
constexpr qsizetype ChunkBytes = 256 * 1024;

core::Error outlineError(const QString &reason)
{
    return core::Error(QStringLiteral("The bookmarks could not be added to the PDF file (%1). Print or "
                                      "export the report again.")
                           .arg(reason));
}

// What the update needs of the finished file, read with qpdf before anything is written.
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

qint64 lastCrossReference(InputSource &input, qint64 size)
{
    const qint64 tail = std::min<qint64>(size, 1024);
    input.seek(size - tail, SEEK_SET);
    QByteArray end(qsizetype(tail), '\0');
    end.resize(qsizetype(input.read(end.data(), size_t(tail))));
    const qsizetype at = end.lastIndexOf("startxref");
    if (at < 0)
        throw outlineError(QStringLiteral("the file has no cross-reference table"));
    bool ok = false;
    const qint64 offset = end.mid(at + 9).trimmed().split('\n').value(0).trimmed().toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= size)
        throw outlineError(QStringLiteral("the file's cross-reference table cannot be found"));
    return offset;
}

Original readOriginal(const std::shared_ptr<InputSource> &input, qint64 size)
{
    Original original;
    original.size = size;
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.setAttemptRecovery(false);
    pdf.processInputSource(input);
    original.crossReference = lastCrossReference(*input, size);

    QPDFObjectHandle trailer = pdf.getTrailer();
    original.objectCount = int(trailer.getKey("/Size").getIntValue());
    QPDFObjectHandle root = trailer.getKey("/Root");
    if (!root.isIndirect() || !root.isDictionary())
        throw outlineError(QStringLiteral("the file has no catalogue"));
    original.catalogue = root.getObjGen();
    QPDFObjectHandle catalogue = root.shallowCopy();
    catalogue.removeKey("/Outlines");
    catalogue.removeKey("/PageMode");
    original.catalogueText = bytes(catalogue.unparse());
    for (const std::string &key : trailer.getKeys()) {
        if (key == "/Size" || key == "/Prev" || key == "/Root" || key == "/XRefStm")
            continue;
        original.trailerText += ' ' + bytes(key) + ' ' + bytes(trailer.getKey(key).unparse());
    }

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

} // namespace

void PdfOutline::append(QFileDevice &file, const PageList &pages, int firstPage, int lastPage)
{
    if (pages.outline().isEmpty())
        return;
    if (!file.flush())
        throw outlineError(file.errorString());
    const qint64 size = file.size();
    // The file is read through a descriptor of its own (the file may be one written under a
    // temporary name, which the caller gives the target's only once complete).
    const int descriptor = ::dup(file.handle());
    FILE *stream = descriptor >= 0 ? ::fdopen(descriptor, "rb") : nullptr;
    if (!stream) {
        if (descriptor >= 0)
            ::close(descriptor);
        throw outlineError(QStringLiteral("the file cannot be read back"));
    }
    const Original original = readWith([&] {
        auto input = std::make_shared<FileInputSource>("report.pdf", stream, true);
        return readOriginal(input, size);
    });
    // The descriptor read shares its position with the file's: writing goes on at the end.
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
}

void PdfOutline::append(const QString &fileName, const PageList &pages, int firstPage, int lastPage)
{
    if (pages.outline().isEmpty())
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        throw outlineError(file.errorString());
    append(file, pages, firstPage, lastPage);
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw outlineError(file.errorString());
}

void PdfOutline::append(QByteArray &document, const PageList &pages, int firstPage, int lastPage)
{
    if (pages.outline().isEmpty())
        return;
    const Original original = readWith([&] {
        // Read in place: the buffer only lends the bytes.
        Buffer bytes(reinterpret_cast<unsigned char *>(document.data()), size_t(document.size()));
        auto input = std::make_shared<BufferInputSource>("report.pdf", &bytes);
        return readOriginal(input, document.size());
    });
    QByteArray update;
    writeUpdate(original, pages, firstPage, lastOf(pages, lastPage),
                [&update](const QByteArray &chunk) { update += chunk; });
    document += update;
}

} // namespace report
