// SPDX-License-Identifier: MIT
// erp-host: the ERP desktop host's stand-in. It opens the user's session on the embedded ERP
// database and runs the VEN111 module in a window or in batch.
#include "erphost.h"
#include "hostoptions.h"

#include "postgres/postgresdriver.h"
#include "sqlite/embeddeddriver.h"

#include <QApplication>
#include <QProcessEnvironment>
#include <QTextStream>

#include <vector>

namespace {

QtMessageHandler qtHandler = nullptr;

// A batch run under cron or a systemd timer has no session folder (XDG_RUNTIME_DIR), and Qt
// says so on every run, although it then makes a private one of its own: that line alone is
// left out, so that what the scheduler mails is only what went wrong.
void batchMessages(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    qtHandler(type, context, message);
}

} // namespace

int main(int argc, char *argv[])
{
    // The servers the host can open, registered with platform/db: the host reaches them only
    // through the driver interface (HostConnection asks the registry which opens --db).
    server::EmbeddedDriver::install();
    server::postgres::PostgresDriver::install();
    // The command line is read before Qt starts: the help, the version and a batch run need
    // no display, and Qt's window-system plug-in would abort without one.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const host::HostOptionsResult parsed = host::parseHostOptions(arguments);
    if (parsed.help) {
        out << host::hostUsage();
        return 0;
    }
    if (parsed.version) {
        out << host::hostVersion() << Qt::endl;
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        err << "erp-host: " << parsed.error << Qt::endl << host::hostUsage();
        return 2;
    }

    // A batch run shows nothing: it draws off the screen, whatever display there is.
    char platformOption[] = "-platform";
    char offscreen[] = "offscreen";
    std::vector<char *> qtArguments{argv[0]};
    if (parsed.options.mode == host::HostOptions::Batch) {
        qtArguments.push_back(platformOption);
        qtArguments.push_back(offscreen);
        qtHandler = qInstallMessageHandler(batchMessages);
    } else if (const QString refusal = host::windowDisplayRefusal(QProcessEnvironment::systemEnvironment());
               !refusal.isEmpty()) {
        err << "erp-host: " << refusal << Qt::endl;
        return 1;
    }
    int qtArgc = int(qtArguments.size());
    qtArguments.push_back(nullptr);
    QApplication app(qtArgc, qtArguments.data());
    QApplication::setApplicationName(QStringLiteral("erp-host"));
    return host::runHost(parsed.options, out, err);
}
