// SPDX-License-Identifier: MIT
// Start-up through the host's own code: open the host's session and write its parameters,
// load the module, DBSync, and open the report window until its FormShow has filled the
// company list. Every run is a fresh process, as a user's start is.
//
//   bench_startup DATABASE [RUNS] [MODULE]   MODULE defaults to ../host/ven111 from this program
//   bench_startup --case DATABASE MODULE
#include "benchsupport.h"

#include "hostconnection.h"
#include "modulelibrary.h"
#include "sqlite/embeddeddriver.h"

#include "ui/messagedialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace {

// The report window's company list, once it has rows.
QComboBox *filledCompanyList()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        auto *combo = top->findChild<QComboBox *>(QStringLiteral("cmbEmpresa"));
        if (combo && combo->count() > 0)
            return combo;
    }
    return nullptr;
}

int runCase(QElapsedTimer &sinceMain, const QString &database, const QString &modulePath)
{
    ui::MessageDialog::setNonInteractive(true);
    const double app = sinceMain.nsecsElapsed() / 1e6;
    server::EmbeddedDriver::install(); // as erp-host's main() does
    host::HostConnection::Settings settings;
    settings.databaseFile = database;
    settings.user = QStringLiteral("DEMO");
    settings.company = 1;
    host::HostConnection connection(settings);
    connection.writeSessionParameters(host::HostConnection::sessionParameters(settings, 1));
    const double connected = sinceMain.nsecsElapsed() / 1e6;

    host::ModuleLibrary module(modulePath);
    module.load();
    const double loaded = sinceMain.nsecsElapsed() / 1e6;
    module.dbSync(connection.handle());
    const double synced = sinceMain.nsecsElapsed() / 1e6;
    module.showReport(false);
    QComboBox *companies = nullptr;
    QElapsedTimer waiting;
    waiting.start();
    while (!(companies = filledCompanyList()) && waiting.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const double shown = sinceMain.nsecsElapsed() / 1e6;
    if (!companies) {
        std::fputs("bench_startup: the report window did not show a filled company list\n", stderr);
        return 1;
    }
    std::printf("app_ms=%.1f connected_ms=%.1f loaded_ms=%.1f dbsync_ms=%.1f shown_ms=%.1f companies=%d\n",
                app, connected, loaded, synced, shown, companies->count());
    std::fflush(stdout);
    module.libExit();
    module.unload();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("--case"))
        return runCase(sinceMain, args[2], args[3]);
    if (args.size() < 2 || args.size() > 4) {
        std::fputs("Usage: bench_startup DATABASE [RUNS] [MODULE]\n", stderr);
        return 2;
    }
    const QString database = QFileInfo(args[1]).absoluteFilePath();
    const int runs = args.size() >= 3 ? std::max(1, args[2].toInt()) : 7;
    const QString modulePath =
        args.size() == 4
            ? args[3]
            : QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../host/ven111"));
    const QString self = QFileInfo(args[0]).absoluteFilePath();

    std::vector<double> process, app_, connected, loaded, synced, shown;
    long peakKb = 0;
    for (int i = 0; i < runs; ++i) {
        const bench::ChildRun run = bench::runChild(self, {QStringLiteral("--case"), database, modulePath});
        if (run.exitCode != 0) {
            std::fprintf(stderr, "bench_startup: run %d failed (exit %d)\n", i + 1, run.exitCode);
            return 1;
        }
        const auto f = bench::parseFigures(run.output);
        process.push_back(run.wallSeconds * 1000);
        app_.push_back(f.value(QStringLiteral("app_ms")).toDouble());
        connected.push_back(f.value(QStringLiteral("connected_ms")).toDouble());
        loaded.push_back(f.value(QStringLiteral("loaded_ms")).toDouble());
        synced.push_back(f.value(QStringLiteral("dbsync_ms")).toDouble());
        shown.push_back(f.value(QStringLiteral("shown_ms")).toDouble());
        peakKb = std::max(peakKb, run.peakRssKb);
    }
    const double m = bench::median(shown), fromLoad = m - bench::median(connected);
    std::printf(
        "median of %d fresh processes, ms from main(): application %.0f, host session %.0f, module loaded "
        "%.0f, DBSync done %.0f, window with companies %.0f; whole process with unload %.0f; peak %.0f MB\n",
        runs, bench::median(app_), bench::median(connected), bench::median(loaded), bench::median(synced), m,
        bench::median(process), peakKb / 1024.0);
    std::printf("load + DBSync + window: %.0f ms\n", fromLoad);
    std::printf("SUMMARY|Start-up to filled window (median of %d)|%.0f ms from main(), %.0f ms from module "
                "load|-|-|<300 ms\n",
                runs, m, fromLoad);
    return 0;
}
