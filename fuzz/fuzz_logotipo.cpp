// SPDX-License-Identifier: MIT
// Fuzz target: any bytes as the company logo column. The decoder gives a bitmap or a null
// image and never fails otherwise.
#include "logotipo.h"

#include <QtGlobal>

#include <cstddef>
#include <cstdint>

namespace {

// Qt's image readers warn about every broken bitmap; a million warnings say nothing here.
[[maybe_unused]] const bool quiet =
    (qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {}), true);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QImage image = decodificaLogotipo(bytes);
    if (!image.isNull())
        (void)image.pixel(image.width() - 1, image.height() - 1);
    return 0;
}
