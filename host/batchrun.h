// SPDX-License-Identifier: MIT
#pragma once

#include "hostoptions.h"

#include <QTextStream>

class QWidget;

namespace host {

class ModuleLibrary;

// A report run without a user: the report window opens non-modally, its filters are filled by
// their component names as a user would fill them, and B_Imprime prints to the PDF file and
// writes the workbook, either or both, from one run of the report's statements. Every message
// the window showed is printed; the run succeeds only when every file asked for was written
// whole and no warning or error was shown. Message dialogs must be non-interactive.
class BatchRun
{
public:
    BatchRun(ModuleLibrary &module, const HostOptions &options, QTextStream &out, QTextStream &err);

    // The process's exit status: 0 success, 1 failure, 3 when the module's report window
    // lacks the controls a batch run fills.
    int run();

    // Component names the run fills or clicks.
    static QStringList requiredControls();

    // Whether `file` is a whole PDF document: its header at the start and its end mark at
    // the end.
    static bool isCompletePdf(const QString &file);

private:
    bool fillFilters(QWidget *window, QString &failure);
    int printReport(QWidget *window, const QString &pdf, const QString &xlsx);
    // Why the run must not write its files; empty when it may.
    QString targetRefusal(const QString &pdf, const QString &xlsx) const;
    void printMessages();

    ModuleLibrary &m_module;
    const HostOptions &m_options;
    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace host
