// SPDX-License-Identifier: MIT
// The library's main block: what happens when the module is loaded and unloaded, and its
// three exports.
#include "VEN111.h"

#include "C_PesquisaGlobal.h"
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "C_PesquisaGlobal5Report.h"
#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "U_RComissoesFaturamentoLiquidacao.h"
#include "U_Rotinas_Banco.h"

#include "core/error.h"
#include "core/floatformat.h"
#include "core/formatsettings.h"
#include "db/database.h"
#include "report/printerdevice.h"
#include "ui/application.h"
#include "ui/languagedispatcher.h"
#include "ui/messagedialog.h"
#include "ui/printanswer.h"
#include "ui/unitloader.h"

#include <QApplication>
#include <QPrinter>

#include <memory>
#include <utility>

namespace {

// The module's application object: owns the global instances and every report window.
ui::Application *g_application = nullptr;
ui::UnitLoader *g_units = nullptr;
// Why loading did not finish; the exports report it instead of running half-built.
QString g_loadFailure;

template <class T> void freeGlobal(T *&global)
{
    delete std::exchange(global, nullptr);
}

void freeGlobals()
{
    freeGlobal(F_PesquisaGlobal);
    freeGlobal(F_PesquisaGlobal2);
    freeGlobal(F_PesquisaGlobal5);
    freeGlobal(F_PesquisaGlobal5Report);
    freeGlobal(F_Erro);
    freeGlobal(DataModule_Library);
}

// Parts that initialise after loading and finalise in LibExit, last first.
void registerUnits(ui::UnitLoader &units)
{
    // The data layer's format settings belong to the whole process: the module keeps the
    // host's and gives them back when it is done.
    auto hostSettings = std::make_shared<core::FormatSettings>();
    units.add(
        QStringLiteral("FormatSettings"), [hostSettings] { *hostSettings = core::formatSettings(); },
        [hostSettings] { core::formatSettings() = *hostSettings; });
}

void load()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        g_loadFailure = QStringLiteral("O módulo VEN111 precisa de uma QApplication criada pelo host "
                                       "antes de ser carregado.");
        return;
    }
    g_application = new ui::Application;
    g_units = new ui::UnitLoader;
    registerUnits(*g_units);
    g_units->initialize();

    F_PesquisaGlobal = new TF_PesquisaGlobal;
    g_application->own(F_PesquisaGlobal);
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
    g_application->own(F_PesquisaGlobal2);
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    g_application->own(F_PesquisaGlobal5);
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report;
    g_application->own(F_PesquisaGlobal5Report);
    F_Erro = new TF_Erro;
    g_application->own(F_Erro);

    DataModule_Library = new TDataModule_Library(g_application);

    // Every report of the module that prints sends its pages to the device "Printer".
    report::PrinterDevice::install();
    // With nobody at the screen, the report's print dialog prints to the file the host has
    // named, or is cancelled.
    report::PrinterDevice::setDialogHook(
        [](QPrinter &printer, const report::PrinterDevice::DialogRequest &request) {
            if (!ui::MessageDialog::isNonInteractive())
                return report::PrinterDevice::interactiveDialog(printer, request);
            const QString file = ui::PrintAnswer::outputFile();
            if (file.isEmpty() || !request.allowPrintToFile)
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            // As the PDF device marks its documents: the host recognises its own PDFs by it,
            // and replaces no other file.
            printer.setCreator(QStringLiteral("VEN111"));
            return true;
        });

    core::formatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
}

// The library's finalisation: the application object goes, and with it every window the
// module still has (non-modal report windows live until here). Without a QApplication any
// more (a host that never unloaded us) widgets can no longer be destroyed; the process is
// ending, so they are left.
void unload()
{
    if (!QCoreApplication::instance())
        return;
    report::PrinterDevice::setDialogHook({});
    delete std::exchange(g_application, nullptr);
    // Whatever the application object owned is gone with it.
    F_PesquisaGlobal = nullptr;
    F_PesquisaGlobal2 = nullptr;
    F_PesquisaGlobal5 = nullptr;
    F_PesquisaGlobal5Report = nullptr;
    F_Erro = nullptr;
    DataModule_Library = nullptr;
    delete std::exchange(g_units, nullptr);
}

struct ModuleLifetime
{
    ModuleLifetime()
    {
        try {
            load();
        } catch (const std::exception &error) {
            // Nothing may leave the loader; the exports report the failure.
            g_loadFailure =
                QStringLiteral("O módulo VEN111 não pôde ser inicializado: ") + ui::exceptionMessage(error);
        } catch (...) {
            g_loadFailure = QStringLiteral("O módulo VEN111 não pôde ser inicializado.");
        }
    }
    ~ModuleLifetime() { unload(); }
};

const ModuleLifetime lifetime;

ui::Application &moduleApplication()
{
    if (!g_application)
        throw core::Error(g_loadFailure.isEmpty() ? QStringLiteral("O módulo VEN111 não foi inicializado.")
                                                  : g_loadFailure);
    return *g_application;
}

TDataModule_Library &dataModule()
{
    moduleApplication();
    if (!DataModule_Library)
        throw core::Error(QStringLiteral("O módulo VEN111 já foi finalizado (LibExit)."));
    return *DataModule_Library;
}

// "LANGUAGE" of the host's parameters: 1 to 3, anything else reads as 1 (Portuguese).
int languageParameter(const db::Database &database)
{
    int language = 1;
    if (!core::tryStrToInt(database.param(QStringLiteral("LANGUAGE")), language) || language < 1 ||
        language > 3)
        language = 1;
    return language;
}

} // namespace

extern "C" {

void VEN111_CALL DBSync(std::uintptr_t, void *DatabaseHandle, std::uintptr_t)
{
    ui::Application &application = moduleApplication();
    TDataModule_Library &data = dataModule();

    application.handleWindow();
    application.setOnException([](QObject *sender, const std::exception &error) {
        if (F_Erro)
            F_Erro->Translate(sender, error);
        else
            ui::Application::showException(error);
    });

    db::Database &database = *data.Database1;
    database.close();
    database.setHandle(DatabaseHandle);
    const QString parameters = LeParametrosSessao();
    // The component refuses a new parameter list while it holds a handle.
    database.setHandle(nullptr);
    database.setParams(parameters.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    database.setHandle(DatabaseHandle);

    data.siLangDispatcher_Main->setActiveLanguage(languageParameter(database));
}

void VEN111_CALL Ex_F_RComissoesFaturamentoLiquidacao(std::uintptr_t, unsigned char Modal)
{
    ui::Application &application = moduleApplication();
    auto *form =
        application.createForm<TF_RComissoesFaturamentoLiquidacao>(F_RComissoesFaturamentoLiquidacao);
    form->Exibir(Modal != 0);
}

void VEN111_CALL LibExit()
{
    freeGlobals();
    if (g_units)
        g_units->finalize();
}

} // extern "C"
