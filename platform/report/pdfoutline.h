// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace report {

class PageList;

// Gives a finished PDF file the outline of its page list as bookmarks, so that a PDF reader
// lists the report's teams and agents (whatever the report's groups name) in its side panel,
// each opening at its page and height.
//
// The PDF writer cannot make an outline, so it is added afterwards as an incremental update
// (the PDF format's own way of changing a file): the outline's objects, a new catalogue that
// names them, and a cross-reference section pointing back to the original one, appended to
// the file. Nothing of the original is rewritten, and little of it is read: the file the PDF
// writer makes (with the updates that follow it) is read by offset through its
// cross-reference tables, for its last trailer, its catalogue and the list of its pages, so
// that the time and memory it takes grow with the outline, not with the pages (a million-row
// report's peak stays that of its PDF). Any other file (cross-reference streams, a deeper page
// tree) is read whole with qpdf (libqpdf), which parses the objects read either way. The files
// to give it are the temporary ones that replace their targets only once complete.
//
// `firstPage` and `lastPage` (0-based, -1 for the last) say which pages of the list the file
// holds, in order: a printed page range gets the nodes on those pages. A list without an
// outline leaves the file untouched. Failures raise core::Error and, for a file, cut it back
// to what it was.
class PdfOutline
{
public:
    // How the file was read.
    enum class Reading {
        Untouched, // no outline: nothing was read nor written
        Tables,    // by its cross-reference tables, the few objects needed
        Whole,     // whole, with qpdf
    };

    // A file open for writing (core::WholeFile::file(), QFile) that holds the whole document;
    // the update goes at its end.
    static Reading append(QFileDevice &file, const PageList &pages, int firstPage = 0, int lastPage = -1);
    // A file by name.
    static Reading append(const QString &fileName, const PageList &pages, int firstPage = 0,
                          int lastPage = -1);
    // A document in memory.
    static Reading append(QByteArray &document, const PageList &pages, int firstPage = 0, int lastPage = -1);
};

} // namespace report
