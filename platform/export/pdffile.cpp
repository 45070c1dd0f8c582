// SPDX-License-Identifier: MIT
#include "pdffile.h"

#include "exporterror.h"
#include "targetfile.h"

#include "report/pdfdevice.h"
#include "report/pdfoutline.h"

#include "core/error.h"

namespace exporting {

void writePdf(const report::PageList &pages, const QString &path)
{
    // Refuses a path that cannot be written before the pages are painted.
    const std::unique_ptr<core::WholeFile> target = openTarget(path);
    if (!report::PdfDevice::paint(pages, target->stream()))
        throw ExportError(ExportError::Reason::WriteFailed,
                          QStringLiteral("O documento PDF não pôde ser iniciado. Exporte novamente."));
    // A failed write of the document (a full disk) is raised here, once the writer is done.
    onTarget(path, [&] { target->flush(); });
    // The bookmarks go on the finished document while it is still the temporary file.
    try {
        report::PdfOutline::append(target->file(), pages);
    } catch (const core::Error &error) {
        throw ExportError(ExportError::Reason::WriteFailed,
                          QStringLiteral("Os marcadores não puderam ser incluídos no documento PDF (%1). "
                                         "Exporte novamente.")
                              .arg(error.message()));
    }
    onTarget(path, [&] { target->commit(); });
}

} // namespace exporting
