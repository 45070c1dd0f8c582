// SPDX-License-Identifier: MIT
// What opening a session costs, and what the integrity checks cost, on one database file.
//
//   bench_sessionopen DATABASE [RUNS]
//
// Opening: the server's session (file checks, the lock wait, the version, the session tables
// and functions) against SQLite's own open and first read of the same file, median of RUNS
// (default 50). Checking: SQLite's quick check, which a session runs first on a file whose
// last program died, and the thorough check of erpdb check, against reading the file's bytes
// once from start to end. Nothing is written to the file.
#include "benchsupport.h"

#include "sqlite/databasefile.h"
#include "sqlite/embeddedconnection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

double medianMs(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return bench::median(times);
}

double seconds(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

void sqliteOpenAndRead(const QByteArray &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA user_version", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

void readThrough(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (f.read(buffer.data(), buffer.size()) > 0) {
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: bench_sessionopen DATABASE [RUNS]\n");
        return 2;
    }
    const QString file = args.at(1);
    const int runs = args.size() > 2 ? args.at(2).toInt() : 50;
    if (!QFileInfo(file).isFile()) {
        std::fprintf(stderr,
                     "bench_sessionopen: no such database (make it with erpdb init FILE --demo --scale N)\n");
        return 1;
    }
    const QByteArray name = QFile::encodeName(file);
    const double sizeMb = QFileInfo(file).size() / 1048576.0;

    // A first pass of each warms the page cache, so that both sides read from memory.
    sqliteOpenAndRead(name);
    server::EmbeddedConnection::open(file, QStringLiteral("DEMO"));
    const double baseline = medianMs(runs, [&] { sqliteOpenAndRead(name); });
    const double session =
        medianMs(runs, [&] { server::EmbeddedConnection::open(file, QStringLiteral("DEMO")); });
    // The file checks of an open, with another session holding the file (then its log is
    // there, and the clean-close test reads the kernel's list of locks).
    const auto holder = server::EmbeddedConnection::open(file, QStringLiteral("DEMO"));
    const double fileChecks = medianMs(runs, [&] {
        server::databasefile::checkShape(file);
        server::databasefile::closedCleanly(file);
    });
    std::printf("open: session %.2f ms, SQLite open and first read %.2f ms, ratio %.2fx; its file checks "
                "%.3f ms\n",
                session, baseline, session / baseline, fileChecks);
    std::printf("SUMMARY|Session open, %.0f MB file (median of %d)|%.2f ms|%.2f ms (sqlite3_open_v2 + first "
                "read)|%.2fx||\n",
                sizeMb, runs, session, baseline, session / baseline);

    readThrough(file);
    const double read = seconds([&] { readThrough(file); });
    auto admin = server::EmbeddedConnection::openAdministrator(file);
    QString quickFault, thoroughFault;
    const double quick =
        seconds([&] { quickFault = server::databasefile::integrityFault(admin->sqliteHandle(), false); });
    const double thorough =
        seconds([&] { thoroughFault = server::databasefile::integrityFault(admin->sqliteHandle(), true); });
    std::printf("checks: quick %.2f s (%s), thorough %.2f s (%s), reading the file once %.2f s\n", quick,
                quickFault.isEmpty() ? "ok" : qPrintable(quickFault), thorough,
                thoroughFault.isEmpty() ? "ok" : qPrintable(thoroughFault), read);
    std::printf(
        "SUMMARY|Quick check after a crash, %.0f MB file|%.2f s|%.2f s (reading the file once)|%.1fx||\n",
        sizeMb, quick, read, quick / read);
    std::printf(
        "SUMMARY|Thorough check (erpdb check), %.0f MB file|%.2f s|%.2f s (reading the file once)|%.1fx||\n",
        sizeMb, thorough, read, thorough / read);
    return 0;
}
