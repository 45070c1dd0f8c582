// SPDX-License-Identifier: MIT
#include "zipentrysizes.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>

namespace exporting {

namespace {

constexpr quint32 endOfDirectorySignature = 0x06054b50;
constexpr quint32 directoryEntrySignature = 0x02014b50;
constexpr qint64 endOfDirectorySize = 22;
constexpr qint64 directoryEntrySize = 46;
constexpr qint64 maxCommentSize = 0xffff;

quint16 u16(const char *p)
{
    return qFromLittleEndian<quint16>(p);
}

quint32 u32(const char *p)
{
    return qFromLittleEndian<quint32>(p);
}

} // namespace

std::optional<QHash<QString, quint64>> zipEntrySizes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() < endOfDirectorySize)
        return std::nullopt;

    // The end record closes the file, followed only by the package comment.
    const qint64 tailSize = std::min(file.size(), endOfDirectorySize + maxCommentSize);
    if (!file.seek(file.size() - tailSize))
        return std::nullopt;
    const QByteArray tail = file.read(tailSize);
    qint64 end = tail.size() - endOfDirectorySize;
    while (end >= 0 && u32(tail.constData() + end) != endOfDirectorySignature)
        --end;
    if (end < 0)
        return std::nullopt;
    const char *record = tail.constData() + end;
    const quint16 entries = u16(record + 10);
    const quint32 directorySize = u32(record + 12);
    const quint32 directoryOffset = u32(record + 16);
    if (directoryOffset == 0xffffffff || qint64(directoryOffset) + directorySize > file.size())
        return std::nullopt;

    if (!file.seek(directoryOffset))
        return std::nullopt;
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != qint64(directorySize))
        return std::nullopt;
    QHash<QString, quint64> sizes;
    qint64 at = 0;
    for (int i = 0; i < entries; ++i) {
        if (at + directoryEntrySize > directory.size() ||
            u32(directory.constData() + at) != directoryEntrySignature)
            return std::nullopt;
        const char *entry = directory.constData() + at;
        const quint32 unpacked = u32(entry + 24);
        const qint64 nameSize = u16(entry + 28);
        const qint64 next = at + directoryEntrySize + nameSize + u16(entry + 30) + u16(entry + 32);
        if (unpacked == 0xffffffff || next > directory.size())
            return std::nullopt;
        sizes.insert(QString::fromUtf8(entry + directoryEntrySize, nameSize), unpacked);
        at = next;
    }
    return sizes;
}

} // namespace exporting
