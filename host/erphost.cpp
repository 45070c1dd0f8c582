// SPDX-License-Identifier: MIT
#include "erphost.h"

#include "batchprogress.h"
#include "batchrun.h"
#include "hostconnection.h"
#include "hostwording.h"
#include "mainwindow.h"
#include "modulelibrary.h"

#include "db/databaseerror.h"
#include "db/driver.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/messagedialog.h"
#include "ui/qttexts.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QScopeGuard>

namespace host {

int runHost(const HostOptions &options, QTextStream &out, QTextStream &err)
{
    if (options.mode == HostOptions::Batch)
        ui::MessageDialog::setNonInteractive(true);
    // The boxes' titles and buttons in the module's language before the module sets it.
    ui::MessageDialog::setLanguage(options.language);
    try {
        HostConnection::Settings settings;
        settings.databaseFile = options.databaseFile;
        settings.user = options.user;
        settings.rolePassword = rolePassword(options);
        settings.company = options.company;
        settings.language = options.language;
        if (options.mode == HostOptions::Gui) {
            // Qt's own dialogs (the password prompt's buttons among them) speak the module's
            // language from the start.
            ui::QtTexts::setLanguage(options.language);
            const int language = options.language;
            settings.askPassword = [language](const QString &user, const QString &refusal) {
                // Without anyone at the screen the question is answered as cancelled.
                if (ui::MessageDialog::isNonInteractive())
                    return QString();
                QString label = inLanguage(language, QStringLiteral("Senha de %1 no servidor:"),
                                           QStringLiteral("Contraseña de %1 en el servidor:"),
                                           QStringLiteral("Password of %1 on the server:"))
                                    .arg(user);
                if (!refusal.isEmpty())
                    label = inLanguage(language,
                                       QStringLiteral("O servidor não aceitou a senha digitada. Digite-a "
                                                      "de novo."),
                                       QStringLiteral("El servidor no aceptó la contraseña escrita. "
                                                      "Escríbala de nuevo."),
                                       QStringLiteral("The server did not accept the password typed. "
                                                      "Type it again.")) +
                            QLatin1Char('\n') + label;
                return QInputDialog::getText(nullptr,
                                             inLanguage(language, QStringLiteral("Entrar no servidor"),
                                                        QStringLiteral("Entrar en el servidor"),
                                                        QStringLiteral("Log in to the server")),
                                             label, QLineEdit::Password);
            };
        }
        // In the window, a session the server ended (a restart) is replaced at the next action.
        const std::shared_ptr<db::Driver> driver = db::DriverRegistry::forServer(options.databaseFile);
        settings.reconnect = options.mode == HostOptions::Gui && driver && driver->reachesServer();
        HostConnection connection(settings);
        if (settings.reconnect) {
            connection.setOnReconnected(
                [](const QString &message) { ui::MessageDialog::information(message); });
            ui::setBeforeAction([&connection] {
                try {
                    connection.checkBeforeAction();
                } catch (const db::DatabaseError &error) {
                    // Said here, once: the exception form would ask the server to word it.
                    ui::MessageDialog::error(error.message());
                    throw ui::Abort();
                }
            });
        }
        // Gone before the connection is.
        const auto noCheck = qScopeGuard([] { ui::setBeforeAction({}); });
        connection.writeSessionParameters(HostConnection::sessionParameters(settings, options.language));

        // Declared after the connection: the module lets go of the handle in LibExit and is
        // unloaded before the connection closes.
        ModuleLibrary module(options.modulePath.isEmpty() ? ModuleLibrary::defaultPath() : options.modulePath,
                             options.language);
        module.load();
        module.dbSync(connection.handle());

        int status = 0;
        if (options.mode == HostOptions::Batch) {
            const BatchProgress progress(options.quiet);
            status = BatchRun(module, options, out, err).run();
            if (const int signal = progress.stopSignal())
                status = BatchProgress::exitStatus(signal);
        } else {
            MainWindow window(module);
            window.show();
            // Ends when the last window closes, the module's report windows included.
            status = QApplication::exec();
        }
        module.libExit();
        module.unload();
        return status;
    } catch (const std::exception &error) {
        const QString message = ui::exceptionMessage(error);
        err << "erp-host: " << message << Qt::endl;
        // Started from a desktop menu, nobody reads standard error: the window mode says it
        // in a box as well.
        if (options.mode == HostOptions::Gui)
            ui::MessageDialog::error(message);
        return 1;
    }
}

} // namespace host
