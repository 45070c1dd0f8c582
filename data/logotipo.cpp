// SPDX-License-Identifier: MIT
#include "logotipo.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>

namespace {

constexpr qsizetype headerSize = 8;

} // namespace

bool temCabecalhoLogotipo(const QByteArray &bytes)
{
    if (bytes.size() < headerSize)
        return false;
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
    return qFromLittleEndian<quint16>(p) == 1 && qFromLittleEndian<quint16>(p + 2) == 0x0100 &&
           qFromLittleEndian<quint32>(p + 4) == quint64(bytes.size() - headerSize);
}

QImage decodificaLogotipo(const QByteArray &bytes)
{
    QByteArray bitmap = temCabecalhoLogotipo(bytes) ? bytes.mid(headerSize) : bytes;
    QBuffer buffer(&bitmap);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    // Only the bitmap reader: a PNG or JPEG in the column is not a logo the ERP can show.
    QImageReader reader(&buffer, "BMP");
    reader.setDecideFormatFromContent(false);
    if (!reader.canRead())
        return {};
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}
