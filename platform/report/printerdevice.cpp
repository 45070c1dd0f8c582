// SPDX-License-Identifier: MIT
#include "printerdevice.h"

#include "report/pagelist.h"
#include "report/pagepainter.h"
#include "report/pdfinfo.h"
#include "report/pdfoutline.h"
#include "report/report.h"

#include "core/progress.h"
#include "report/wording.h"

#include "core/error.h"
#include "core/wholefile.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>

namespace report {

namespace {

PrinterDevice::DialogHook &dialogHook()
{
    static PrinterDevice::DialogHook hook;
    return hook;
}

// Set by replaceFileWhenComplete() while a dialog runs.
bool g_replaceWhole = false;

core::Error fileError(const QString &fileName, const QString &reason)
{
    return core::Error(QStringLiteral("Could not write the PDF file '%1': %2")
                           .arg(QDir::toNativeSeparators(fileName), reason));
}

} // namespace

bool PrinterDevice::interactiveDialog(QPrinter &printer, const DialogRequest &request)
{
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(request.documentName);
    // The paper is the report's; the dialog does not offer another.
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies;
    if (request.currentPage > 0)
        options |= QAbstractPrintDialog::PrintCurrentPage;
    if (request.allowPrintToFile)
        options |= QAbstractPrintDialog::PrintToFile;
    dialog.setOptions(options);
    dialog.setMinMax(1, request.pageCount > 0 ? request.pageCount : 9999);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    replaceFileWhenComplete();
    return true;
}

void PrinterDevice::replaceFileWhenComplete()
{
    g_replaceWhole = true;
}

PrinterDevice::PrinterDevice() : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    // Pages are placed from the sheet's corner; the printer's own margins would shift them.
    m_printer->setFullPage(true);
}

PrinterDevice::~PrinterDevice() = default;

void PrinterDevice::install()
{
    Device::registerType(QStringLiteral("Printer"), [](const Report &report) {
        auto device = std::make_unique<PrinterDevice>();
        device->setShowDialog(report.showPrintDialog());
        return device;
    });
}

void PrinterDevice::setDialogHook(DialogHook hook)
{
    dialogHook() = std::move(hook);
}

void PrinterDevice::setUp(const QString &printerName, const QString &documentName, bool allowPrintToFile)
{
    m_printerName.clear();
    if (!printerName.isEmpty() && printerName.compare(QLatin1String("Default"), Qt::CaseInsensitive) != 0) {
        m_printerName = printerName;
        m_printer->setPrinterName(printerName);
    }
    m_printer->setDocName(documentName);
    m_documentName = documentName;
    m_allowPrintToFile = allowPrintToFile;
}

void PrinterDevice::setUp(const PageList &pages)
{
    // Bins are left to the printer's default: Qt offers no way to choose one by name.
    setUp(pages.setup.printerName(), pages.documentName, pages.allowPrintToFile);
    m_printer->setPageLayout(pages.setup.pageLayout());
}

bool PrinterDevice::runDialog(int pageCount)
{
    if (!m_showDialog)
        return true;
    const DialogRequest request{m_documentName, pageCount, m_currentPage, m_allowPrintToFile};
    const DialogHook &hook = dialogHook();
    g_replaceWhole = false;
    const bool accepted = hook ? hook(*m_printer, request) : interactiveDialog(*m_printer, request);
    m_replaceWhole = g_replaceWhole;
    g_replaceWhole = false;
    return accepted;
}

bool PrinterDevice::prepare(const Report &report)
{
    setUp(report.pageSetup().printerName(), report.documentName(), report.allowPrintToFile());
    m_printer->setPageLayout(report.pageSetup().pageLayout());
    return runDialog(0);
}

bool PrinterDevice::print(const std::shared_ptr<const PageList> &pages)
{
    setUp(*pages);
    if (!runDialog(pages->pageCount()))
        return false;
    output(pages);
    return true;
}

void PrinterDevice::output(const std::shared_ptr<const PageList> &pages)
{
    const int count = pages->pageCount();
    int first = 1;
    int last = count;
    switch (m_printer->printRange()) {
    case QPrinter::PageRange:
        first = std::max(1, m_printer->fromPage());
        last = std::min(count, m_printer->toPage() > 0 ? m_printer->toPage() : count);
        break;
    case QPrinter::CurrentPage:
        first = last = std::clamp(m_currentPage, 1, std::max(1, count));
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    if (first > last)
        return;
    const QString target = m_printer->outputFileName();
    if (m_printer->outputFormat() != QPrinter::PdfFormat || target.isEmpty()) {
        paintPages(*pages, first, last);
        return;
    }
    // Printed to a PDF file: once whole, it gets the document's information and the
    // bookmarks of its pages.
    const auto finish = [&](const QString &file) {
        if (!PdfInfo::appendTo(file, pages->info))
            throw core::Error(Wording::printingFailed(m_documentName));
        PdfOutline::append(file, *pages, first - 1, last - 1);
    };
    if (!m_replaceWhole) {
        paintPages(*pages, first, last);
        finish(target);
        return;
    }
    // Printed beside the target under a name of its own, which takes the target's place
    // once the file is whole.
    try {
        core::WholeFile whole(target);
        m_printer->setOutputFileName(whole.fileName());
        struct Restore
        {
            QPrinter &printer;
            QString name;
            ~Restore() { printer.setOutputFileName(name); }
        } restore{*m_printer, target};
        paintPages(*pages, first, last);
        finish(whole.fileName());
        whole.commit();
    } catch (const core::WholeFile::Failure &failure) {
        throw fileError(target, failure.reason());
    }
}

void PrinterDevice::paintPages(const PageList &pages, int first, int last)
{
    QPainter painter;
    // The printer takes no name it does not know; the message names the one asked for.
    if (!painter.begin(m_printer.get()))
        throw core::Error(Wording::printerNotAvailable(
            m_printer->printerName().isEmpty() ? m_printerName : m_printer->printerName()));
    PagePainter pagePainter(painter, m_printer->resolution() / 25.4);
    for (int page = first; page <= last; ++page) {
        try {
            core::reportProgress(core::Progress::Stage::Printing, page - first + 1, last - first + 1);
        } catch (const core::Cancelled &) {
            // Nothing more reaches the printer: the job is dropped, not printed in part.
            m_printer->abort();
            throw;
        }
        if (page > first)
            m_printer->newPage();
        pagePainter.paint(pages, page - 1);
    }
    if (!painter.end())
        throw core::Error(Wording::printingFailed(m_documentName));
}

} // namespace report
