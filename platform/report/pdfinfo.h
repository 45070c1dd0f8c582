// SPDX-License-Identifier: MIT
#pragma once

#include "report/documentinfo.h"

#include <QByteArray>
#include <QIODevice>

namespace report {

// Gives a finished PDF the document information of `info` (title, subject, author,
// creator) by an incremental update: a new information dictionary, an cross-reference
// section for it and a trailer that points back to the document's own. The document's bytes
// stay as they were; the update only follows them, as the PDF format allows any writer to do.
// Qt's PDF writer sets no subject and no author, hence this.
class PdfInfo
{
public:
    // The bytes to append to a document of `size` bytes that ends with `tail` (its last
    // bytes, the trailer included: 4 KiB are plenty); empty when `tail` holds no trailer
    // this can follow.
    static QByteArray update(const QByteArray &tail, qint64 size, const DocumentInfo &info);

    // Appends the update to the PDF file `fileName`; false when the file could not be read
    // or written or is no PDF this can follow.
    static bool appendTo(const QString &fileName, const DocumentInfo &info);

    // How much of a document's end update() needs.
    static constexpr qint64 TailSize = 4096;
};

// A write-only device that passes everything on to `target` and keeps the last bytes written,
// so that a document painted through it can be given its information afterwards.
class TailKeeper : public QIODevice
{
public:
    explicit TailKeeper(QIODevice &target);

    QByteArray tail() const { return m_tail; }
    qint64 written() const { return m_written; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    QIODevice &m_target;
    QByteArray m_tail;
    qint64 m_written = 0;
};

} // namespace report
