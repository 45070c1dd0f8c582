// SPDX-License-Identifier: MIT
#include "modulelibrary.h"

#include "hostwording.h"

#include "core/error.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

namespace host {

namespace {

template <class Proc> Proc resolve(QLibrary &library, const char *name, int language)
{
    QFunctionPointer function = library.resolve(name);
    if (!function) {
        const QString file = library.fileName();
        library.unload();
        throw core::Error(
            inLanguage(
                language,
                QStringLiteral("O módulo %1 não exporta %2: não é o módulo VEN111 ou está incompleto. "
                               "Reinstale o ERP, ou confira o arquivo informado em --module."),
                QStringLiteral("El módulo %1 no exporta %2: no es el módulo VEN111 o está incompleto. "
                               "Reinstale el ERP, o revise el archivo dado en --module."),
                QStringLiteral("The module %1 does not export %2: it is not the VEN111 module or it is "
                               "incomplete. Reinstall the ERP, or check the file given with --module."))
                .arg(file, QLatin1String(name)));
    }
    return reinterpret_cast<Proc>(function);
}

} // namespace

ModuleLibrary::ModuleLibrary(const QString &path, int language) : m_library(path), m_language(language) {}

ModuleLibrary::~ModuleLibrary()
{
    try {
        unload();
    } catch (...) {
        // LibExit failing at the end of a run leaves nothing to do but unload.
        m_library.unload();
    }
}

QString ModuleLibrary::defaultPath()
{
    // In the build tree the module is beside the host; installed, in its library folder.
    const QDir here(QCoreApplication::applicationDirPath());
    if (QFileInfo::exists(here.filePath(QStringLiteral("libven111.so"))))
        return here.filePath(QStringLiteral("ven111"));
    return QDir::cleanPath(here.filePath(QStringLiteral(VEN111_MODULE_DIR_FROM_BIN "/ven111")));
}

void ModuleLibrary::load()
{
    if (m_library.isLoaded())
        return;
    if (!m_library.load())
        throw core::Error(
            inLanguage(
                m_language,
                QStringLiteral("Não foi possível carregar o módulo VEN111 (%1): %2. Reinstale o ERP, ou "
                               "confira o arquivo informado em --module."),
                QStringLiteral("No se pudo cargar el módulo VEN111 (%1): %2. Reinstale el ERP, o revise "
                               "el archivo dado en --module."),
                QStringLiteral("The VEN111 module (%1) could not be loaded: %2. Reinstall the ERP, or "
                               "check the file given with --module."))
                .arg(m_library.fileName(), m_library.errorString()));
    m_dbSync = resolve<DBSyncProc>(m_library, "DBSync", m_language);
    m_showReport = resolve<ExFRComissoesFaturamentoLiquidacaoProc>(
        m_library, "Ex_F_RComissoesFaturamentoLiquidacao", m_language);
    m_libExit = resolve<LibExitProc>(m_library, "LibExit", m_language);
    m_exited = false;
}

void ModuleLibrary::dbSync(db::ConnectionHandle handle)
{
    if (!m_dbSync || m_exited)
        throw core::Error(QStringLiteral("O módulo VEN111 não está carregado."));
    m_dbSync(0, handle, 0);
}

void ModuleLibrary::showReport(bool modal)
{
    if (!m_showReport || m_exited)
        throw core::Error(QStringLiteral("O módulo VEN111 não está carregado."));
    m_showReport(0, modal ? 1 : 0);
}

void ModuleLibrary::libExit()
{
    if (!m_libExit || m_exited)
        return;
    m_exited = true;
    m_libExit();
}

void ModuleLibrary::unload()
{
    if (!m_library.isLoaded())
        return;
    libExit();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_library.unload();
    m_dbSync = nullptr;
    m_showReport = nullptr;
    m_libExit = nullptr;
}

} // namespace host
