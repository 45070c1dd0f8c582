// SPDX-License-Identifier: MIT
#include "pdffile.h"

#include "exporterror.h"
#include "targetfile.h"

#include "report/pdfdevice.h"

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
    target.write(document.data());
    target.commit();
}

} // namespace exporting
