// SPDX-License-Identifier: MIT
#include "pdffile.h"

#include "exporterror.h"
#include "targetfile.h"

#include "report/pagelist.h"
#include "report/pagepainter.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

namespace exporting {

namespace {

constexpr int resolution = 1200; // dots per inch, as the report engine's PDF device

} // namespace

void writePdf(const report::PageList &pages, const QString &path)
{
    // Refuses a path that cannot be written before the pages are painted.
    TargetFile target(path);
    QBuffer document;
    document.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&document);
        writer.setResolution(resolution);
        writer.setTitle(pages.documentName);
        writer.setCreator(QStringLiteral("VEN111"));
        writer.setPageLayout(pages.setup.pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            throw ExportError(ExportError::Reason::WriteFailed,
                              QStringLiteral("O documento PDF não pôde ser iniciado. Exporte novamente."));
        for (int i = 0; i < pages.pageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            report::PagePainter::paint(painter, pages, i, resolution / 25.4);
        }
        painter.end();
    }
    target.write(document.data());
    target.commit();
}

} // namespace exporting
