// SPDX-License-Identifier: MIT
#pragma once

#include "hostoptions.h"

#include <QTextStream>

namespace host {

class ModuleLibrary;

// A report run without a user: the report window opens non-modally, its filters are filled by
// their component names as a user would fill them, and B_Imprime prints to the PDF file.
// Every message the window showed is printed; the run succeeds only when the file was written
// and no warning or error was shown. Message dialogs must be non-interactive.
class BatchRun
{
public:
    BatchRun(ModuleLibrary &module, const HostOptions &options, QTextStream &out, QTextStream &err);

    // The process's exit status: 0 success, 1 failure, 3 when the module's report window
    // cannot be run in batch yet.
    int run();

    // Component names the run fills or clicks.
    static QStringList requiredControls();

private:
    void printMessages();

    ModuleLibrary &m_module;
    const HostOptions &m_options;
    QTextStream &m_out;
    QTextStream &m_err;
};

} // namespace host
