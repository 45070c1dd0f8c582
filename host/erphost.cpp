// SPDX-License-Identifier: MIT
#include "erphost.h"

#include "batchrun.h"
#include "hostconnection.h"
#include "mainwindow.h"
#include "modulelibrary.h"

#include "ui/application.h"
#include "ui/messagedialog.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>

namespace host {

int runHost(const HostOptions &options, QTextStream &out, QTextStream &err)
{
    if (options.mode == HostOptions::Batch)
        ui::MessageDialog::setNonInteractive(true);
    try {
        HostConnection::Settings settings;
        settings.databaseFile = options.databaseFile;
        settings.user = options.user;
        settings.rolePassword = rolePassword(options);
        settings.company = options.company;
        if (options.mode == HostOptions::Gui)
            settings.askPassword = [](const QString &user, const QString &refusal) {
                return QInputDialog::getText(nullptr, QStringLiteral("Entrar no servidor"),
                                             QStringLiteral("O servidor recusou a entrada (%1).\n"
                                                            "Senha de %2 no servidor:")
                                                 .arg(refusal, user),
                                             QLineEdit::Password);
            };
        HostConnection connection(settings);
        connection.writeSessionParameters(HostConnection::sessionParameters(settings, options.language));

        // Declared after the connection: the module lets go of the handle in LibExit and is
        // unloaded before the connection closes.
        ModuleLibrary module(options.modulePath.isEmpty() ? ModuleLibrary::defaultPath()
                                                          : options.modulePath);
        module.load();
        module.dbSync(connection.handle());

        int status = 0;
        if (options.mode == HostOptions::Batch) {
            status = BatchRun(module, options, out, err).run();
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
        err << "erp-host: " << ui::exceptionMessage(error) << Qt::endl;
        return 1;
    }
}

} // namespace host
