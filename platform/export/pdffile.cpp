// SPDX-License-Identifier: MIT
#include "pdffile.h"

#include "exporterror.h"
#include "targetfile.h"

#include "report/pdfdevice.h"
#include "report/pdfoutline.h"

#include "core/error.h"

#include <QBuffer>

namespace exporting {

void writePdf(const report::PageList &pages, const QString &path)
{
    // Refuses a path that cannot be written before the pages are painted.
    TargetFile target(path);
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    if (!report::PdfDevice::paint(pages, document))
        throw ExportError(ExportError::Reason::WriteFailed,
                          QStringLiteral("O documento PDF não pôde ser iniciado. Exporte novamente."));
    QByteArray &bytes = document.buffer();
    try {
        report::PdfOutline::append(bytes, pages);
    } catch (const core::Error &error) {
        throw ExportError(ExportError::Reason::WriteFailed,
                          QStringLiteral("Os marcadores não puderam ser incluídos no documento PDF (%1). "
                                         "Exporte novamente.")
                              .arg(error.message()));
    }
    target.write(bytes);
    target.commit();
}

} // namespace exporting
