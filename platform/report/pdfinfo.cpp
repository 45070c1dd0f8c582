// SPDX-License-Identifier: MIT
#include "pdfinfo.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

namespace report {

namespace {

// A PDF text string: plain ASCII as a literal, anything else in UTF-16BE with its byte-order
// mark, as hexadecimal (no byte of it needs escaping then).
QByteArray pdfString(const QString &text)
{
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() >= 0x20 && c.unicode() < 0x7f;
    if (ascii) {
        QByteArray literal = text.toLatin1();
        literal.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        return '(' + literal + ')';
    }
    QByteArray hex("<FEFF");
    for (const QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

} // namespace

QByteArray PdfInfo::update(const QByteArray &tail, qint64 size, const DocumentInfo &info)
{
    // The last trailer and the offset of the cross-reference section it ends.
    const qsizetype at = tail.lastIndexOf("trailer");
    if (at < 0)
        return {};
    const QString trailer = QString::fromLatin1(tail.mid(at));
    static const QRegularExpression sizeKey(QStringLiteral(R"(/Size\s+(\d+))"));
    static const QRegularExpression rootKey(QStringLiteral(R"(/Root\s+(\d+\s+\d+\s+R))"));
    static const QRegularExpression idKey(QStringLiteral(R"(/ID\s*(\[[^\]]*\]))"));
    static const QRegularExpression startKey(QStringLiteral(R"(startxref\s+(\d+))"));
    const auto sizeMatch = sizeKey.match(trailer);
    const auto rootMatch = rootKey.match(trailer);
    const auto startMatch = startKey.match(trailer);
    if (!sizeMatch.hasMatch() || !rootMatch.hasMatch() || !startMatch.hasMatch())
        return {};
    const qint64 object = sizeMatch.captured(1).toLongLong();

    QByteArray out;
    // The update starts on a line of its own, whatever the document ended with.
    if (!tail.endsWith('\n'))
        out += '\n';
    const qint64 objectOffset = size + out.size();
    out += QByteArray::number(object) + " 0 obj\n<<\n";
    if (!info.title.isEmpty())
        out += "/Title " + pdfString(info.title) + '\n';
    if (!info.subject.isEmpty())
        out += "/Subject " + pdfString(info.subject) + '\n';
    if (!info.author.isEmpty())
        out += "/Author " + pdfString(info.author) + '\n';
    if (!info.creator.isEmpty())
        out += "/Creator " + pdfString(info.creator) + '\n';
    out += "/Producer " + pdfString(QStringLiteral("Qt " QT_VERSION_STR)) + '\n';
    out += "/CreationDate (D:" +
           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
           "Z)\n>>\nendobj\n";
    const qint64 xrefOffset = size + out.size();
    // Entries are 20 bytes each: offset, generation, kind, blank and line feed.
    out += "xref\n" + QByteArray::number(object) + " 1\n" +
           QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + QByteArray::number(object + 1) + "\n/Info " + QByteArray::number(object) +
           " 0 R\n/Root " + rootMatch.captured(1).toLatin1() + '\n';
    if (const auto id = idKey.match(trailer); id.hasMatch())
        out += "/ID " + id.captured(1).toLatin1() + '\n';
    out += "/Prev " + startMatch.captured(1).toLatin1() + "\n>>\nstartxref\n" +
           QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return out;
}

bool PdfInfo::appendTo(const QString &fileName, const DocumentInfo &info)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 size = file.size();
    if (!file.seek(std::max<qint64>(0, size - TailSize)))
        return false;
    const QByteArray bytes = update(file.read(TailSize), size, info);
    if (bytes.isEmpty() || !file.seek(size))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
}

TailKeeper::TailKeeper(QIODevice &target) : m_target(target)
{
    open(QIODevice::WriteOnly);
}

qint64 TailKeeper::writeData(const char *data, qint64 size)
{
    const qint64 written = m_target.write(data, size);
    if (written <= 0)
        return written;
    m_written += written;
    m_tail.append(data, written);
    if (m_tail.size() > 2 * PdfInfo::TailSize)
        m_tail.remove(0, m_tail.size() - PdfInfo::TailSize);
    return written;
}

} // namespace report
