// SPDX-License-Identifier: MIT
#pragma once

#include "report/device.h"

#include <QString>

#include <functional>
#include <memory>

class QPrinter;

namespace report {

// Prints pages on a QPrinter, after the print dialog (printer, page range, the page on the
// screen, copies, print to file when the report allows it). The dialog goes through a hook
// so that the desktop layer can answer it in batch runs and tests; nothing else here ever
// waits for a person.
class PrinterDevice : public Device
{
public:
    // What the print dialog is asked.
    struct DialogRequest
    {
        QString documentName;
        int pageCount = 0;   // 0 before the report is generated
        int currentPage = 0; // the page on the screen; 0 for none
        bool allowPrintToFile = false;
    };
    // Shows the dialog for `printer`, which it may set up (printer name, print range,
    // copies, output file); false when the user cancelled.
    using DialogHook = std::function<bool(QPrinter &printer, const DialogRequest &request)>;

    PrinterDevice();
    ~PrinterDevice() override;

    // Registers the device type "Printer". The module does it once, when it loads; a program
    // (or test) that prints reports without the module does it itself. Doing it again changes
    // nothing.
    static void install();
    // The dialog of every printer device from now on; an empty hook brings back the
    // interactive QPrintDialog. Non-interactive runs put in one that answers for the user.
    static void setDialogHook(DialogHook hook);
    // The print dialog a person answers; hooks that only sometimes answer for the user
    // fall back on it.
    static bool interactiveDialog(QPrinter &printer, const DialogRequest &request);
    // For a dialog that let a person choose the PDF file to print to (the interactive one
    // does it): the print goes to a temporary file beside it, which gets its bookmarks and
    // then replaces it, so that a print that fails leaves the file that was there. A file a
    // hook names is written in place, with its bookmarks appended: such files (the batch
    // run's) are private temporary files already, put in place by whoever named them.
    static void replaceFileWhenComplete();

    bool showDialog() const { return m_showDialog; }
    // Whether the dialog last run asked for replaceFileWhenComplete().
    bool replacesFileWhenComplete() const { return m_replaceWhole; }
    void setShowDialog(bool show) { m_showDialog = show; }
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page) { m_currentPage = page; }
    QPrinter &printer() { return *m_printer; }

    // The report's printer and paper, then the dialog when shown.
    bool prepare(const Report &report) override;
    // The pages of the print range chosen; core::Error when the printer cannot start.
    void output(const std::shared_ptr<const PageList> &pages) override;
    // Dialog and output for pages already generated (what a viewer shows); false when
    // the dialog was cancelled.
    bool print(const std::shared_ptr<const PageList> &pages);

private:
    void setUp(const PageList &pages);
    void setUp(const QString &printerName, const QString &documentName, bool allowPrintToFile);
    bool runDialog(int pageCount);
    void paintPages(const PageList &pages, int first, int last);
    std::unique_ptr<QPrinter> m_printer;
    bool m_showDialog = true;
    bool m_replaceWhole = false;
    int m_currentPage = 0;
    bool m_allowPrintToFile = false;
    QString m_documentName;
    QString m_printerName; // as the report names it; empty for the default printer
};

} // namespace report
