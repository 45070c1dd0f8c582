// SPDX-License-Identifier: MIT
#pragma once

#include "report/page.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

class QTemporaryFile;

namespace report {

// Finished pages kept in a temporary file, each readable on its own, in a compact form of
// their own: they are read back only by the list that wrote them, in the same process.
//
// A report repeats itself: a column's figures all sit at the same x in the same box and
// style, its rules recur row after row, captions print the same text on every page. So an
// item is written as a reference to its shape (everything but its height on the page and its
// text), kept once in memory; its height as a reference to the heights seen before on its
// page; and its text in one byte a character where it can, or as a reference to the text its
// shape first printed. A listing takes a quarter of the bytes of the items themselves.
//
// Links go with the page that uses them, after its items: each as its id, a reference to its
// band and field names (kept once in memory) and its values. A value equal to the one of the
// same name in the link before it (the outer groups') takes a byte, and a text that an item of
// the page prints (a team's or an agent's name) a reference to that item. An item names its
// link only when it differs from the item before it's, which the items of a band never do.
// A listing of report VEN111 grows by about 7%.
class PageFile
{
public:
    PageFile();
    ~PageFile();
    PageFile(const PageFile &) = delete;
    PageFile &operator=(const PageFile &) = delete;

    // Adds the page after the last one. Raises core::Error when the temporary folder cannot
    // take it.
    void append(const Page &page);
    // Page `index` as it was appended. Raises core::Error when it cannot be read back.
    Page read(int index) const;

    int pageCount() const { return int(m_pages.size()); }
    qint64 size() const { return m_size; }

private:
    // The fields of an item that recur: all but its y and its text. Floats are compared by
    // their bits, so that what is read back is exactly what was written.
    struct Shape
    {
        quint8 kind = 0;
        quint8 pageField = 0;
        quint8 clip = 0;
        quint32 style = 0;
        quint32 source = 0;
        quint32 x = 0;
        quint32 width = 0;
        quint32 height = 0;

        friend bool operator==(const Shape &, const Shape &) = default;
        friend size_t qHash(const Shape &s, size_t seed = 0)
        {
            return qHashMulti(seed, s.kind, s.pageField, s.clip, s.style, s.source, s.x, s.width, s.height);
        }
    };
    struct Stored
    {
        qint64 offset;
        qint64 size;
    };

    QByteArray encode(const Page &page);
    Page decode(const QByteArray &data) const;
    // Upper bound of the bytes the page's links take.
    static qsizetype linkBound(const Page &page);
    void open();

    std::unique_ptr<QTemporaryFile> m_file;
    std::vector<Stored> m_pages;
    qint64 m_size = 0;
    std::vector<Shape> m_shapes;
    std::vector<QString> m_shapeTexts; // the first text each shape printed
    QHash<Shape, quint32> m_shapeIndex;
    // The band and field names of the links written, "band\nfield\nfield...".
    std::vector<QStringList> m_linkShapes;
    QHash<QString, quint32> m_linkShapeIndex;
    QByteArray m_buffer; // reused for every page written
};

} // namespace report
