// SPDX-License-Identifier: MIT
// erp-host: the ERP desktop host's stand-in. It opens the user's session on the embedded ERP
// database and runs the VEN111 module in a window or in batch.
#include "erphost.h"
#include "hostoptions.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("erp-host"));

    QTextStream out(stdout);
    QTextStream err(stderr);
    const host::HostOptionsResult parsed = host::parseHostOptions(QApplication::arguments().mid(1));
    if (parsed.help) {
        out << host::hostUsage();
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        err << "erp-host: " << parsed.error << Qt::endl << host::hostUsage();
        return 2;
    }
    return host::runHost(parsed.options, out, err);
}
