// SPDX-License-Identifier: MIT
#include "pdfdevice.h"

#include "report/pagelist.h"
#include "report/pagepainter.h"
#include "report/pdfinfo.h"
#include "report/pdfoutline.h"

#include "core/error.h"
#include "core/progress.h"
#include "core/wholefile.h"

#include <QPainter>
#include <QPdfWriter>

namespace report {

namespace {

constexpr int Resolution = 1200;

core::Error writeError(const QString &fileName, const QString &reason)
{
    return core::Error(QStringLiteral("Could not write the PDF file '%1': %2").arg(fileName, reason));
}

} // namespace

PdfDevice::PdfDevice(QString fileName) : m_fileName(std::move(fileName)) {}

void PdfDevice::output(const std::shared_ptr<const PageList> &pages)
{
    write(*pages, m_fileName);
}

bool PdfDevice::paint(const PageList &pages, QIODevice &device)
{
    // The writer knows only title and creator; the rest of the document's information
    // follows its end (PdfInfo).
    TailKeeper keeper(device);
    {
        QPdfWriter writer(&keeper);
        writer.setResolution(Resolution);
        writer.setTitle(pages.info.title);
        writer.setCreator(pages.info.creator);
        writer.setPageLayout(pages.setup.pageLayout());
        QPainter painter;
        if (!painter.begin(&writer))
            return false;
        PagePainter pagePainter(painter, Resolution / 25.4);
        for (int i = 0; i < pages.pageCount(); ++i) {
            // A cancel ends the writer with the painter, and the caller drops the file.
            core::reportProgress(core::Progress::Stage::Pdf, i + 1, pages.pageCount());
            if (i > 0)
                writer.newPage();
            pagePainter.paint(pages, i);
        }
        if (!painter.end())
            return false;
    }
    const QByteArray update = PdfInfo::update(keeper.tail(), keeper.written(), pages.info);
    return !update.isEmpty() && device.write(update) == update.size();
}

void PdfDevice::write(const PageList &pages, const QString &fileName)
{
    if (fileName.isEmpty())
        throw core::Error(QStringLiteral("No file name was given for the PDF file"));
    try {
        core::WholeFile file(fileName);
        if (!paint(pages, file.stream()))
            throw writeError(fileName, QStringLiteral("the PDF writer did not start"));
        // A full disk shows here, once the writer is done; the bookmarks go on the finished
        // document while it is still the temporary file.
        file.flush();
        PdfOutline::append(file.file(), pages);
        file.commit();
    } catch (const core::WholeFile::Failure &failure) {
        throw writeError(fileName, failure.reason());
    }
}

} // namespace report
