// SPDX-License-Identifier: MIT
#pragma once

#include "VEN111.h"

#include "db/session.h"

#include <QLibrary>
#include <QString>

namespace host {

// The VEN111 module as the host sees it: a shared library with three exports, loaded with
// QLibrary, called in the order of the contract and unloaded only after LibExit.
class ModuleLibrary
{
public:
    // `language` is that of the failures it raises (1 Portuguese, 2 Spanish, 3 English).
    explicit ModuleLibrary(const QString &path = defaultPath(), int language = 1);
    // Calls LibExit and unloads, when the host has not done so.
    ~ModuleLibrary();

    ModuleLibrary(const ModuleLibrary &) = delete;
    ModuleLibrary &operator=(const ModuleLibrary &) = delete;

    // The module next to the host's executable (the build tree), or else in the library
    // folder where it is installed relative to the executable's folder.
    static QString defaultPath();

    // Loads the library and resolves the three exports. Raises core::Error when it cannot be
    // loaded or lacks an export (and then leaves it unloaded).
    void load();
    bool isLoaded() const { return m_library.isLoaded(); }
    QString fileName() const { return m_library.fileName(); }

    // The exports; what they raise passes on to the caller.
    void dbSync(db::ConnectionHandle handle);
    void showReport(bool modal);
    // Once; later calls do nothing.
    void libExit();

    // LibExit first when still due; then lets pending deletions run, so that no event for an
    // object of the module is left waiting, and unloads. The module's finalisation destroys
    // the windows it still owns while its code is still there.
    void unload();

private:
    QLibrary m_library;
    int m_language = 1;
    DBSyncProc m_dbSync = nullptr;
    ExFRComissoesFaturamentoLiquidacaoProc m_showReport = nullptr;
    LibExitProc m_libExit = nullptr;
    bool m_exited = false;
};

} // namespace host
