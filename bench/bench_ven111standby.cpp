// SPDX-License-Identifier: MIT
// Sixteen users' commission reports at once against one PostgreSQL primary, and against the
// same primary with two hot standbys that the users reach with target_session_attrs=
// prefer-standby: reports a second in both, measured in the same run, and their ratio. The
// clusters are throwaway ones of scripts/pg-cluster.sh (private sockets, no TCP), stopped
// and removed however the run ends.
#include "benchsupport.h"

#include "postgres/postgresconnection.h"
#include "ven111statements.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace {

// One call of throughput thus times 16 x 4 = 64 reports. The count is also what the start gate
// waits for, so exactly this many threads must report ready.
constexpr int users = 16;
constexpr int reportsEach = 4;

const QString script = QStringLiteral(VEN111_SOURCE_DIR "/scripts/pg-cluster.sh");

// Runs a program to its end and hands back its output. A failed start, a timeout, a crash and a
// nonzero exit code all become one exception that carries the command line and its error output.
QString runProgram(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    // The limit is in milliseconds, 30 minutes, since Qt's default of 30 seconds could cut off
    // loading the demo data at a large scale.
    if (!process.waitForFinished(1800000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(QString(program + u' ' + args.join(u' ') + u": " +
                                         QString::fromLocal8Bit(process.readAllStandardError()))
                                     .toStdString());
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString newFolder()
{
    QTemporaryDir dir(QStringLiteral("/tmp/ven111-pg.XXXXXX"));
    if (!dir.isValid())
        throw std::runtime_error("cannot make a folder under /tmp");
    // The QTemporaryDir object dies on return and would take the folder with it. From here on the
    // folder is the caller's, which main lists in folders for the stop at the end.
    dir.setAutoRemove(false);
    return dir.path();
}

// Takes the socket folder out of the query part of the URI the script prints; a URI without a host
// item gives an empty string.
QString socketOf(const QString &uri)
{
    return QUrlQuery(QUrl(uri).query()).queryItemValue(QStringLiteral("host"));
}

// libpq pairs the host and port lists by position, so each socket gets its own port entry: /a and
// /b give host=/a,/b&port=5432,5432.
QString erpUri(const QStringList &sockets, bool preferStandby)
{
    QStringList ports;
    for (qsizetype i = 0; i < sockets.size(); ++i)
        ports << QStringLiteral("5432");
    // The arguments go in as one call, so a percent sign inside a socket path is not taken for a
    // later placeholder.
    return QStringLiteral("postgresql://postgres@/erp?host=%1&port=%2%3")
        .arg(sockets.join(u','), ports.join(u','),
             preferStandby ? QStringLiteral("&target_session_attrs=prefer-standby") : QString());
}

db::ParamValues reportParams(const QDate &first, const QDate &last)
{
    return {{QStringLiteral("CODIGO_EMPRESA"), 1.0},
            {QStringLiteral("CODIGO_REPRESENTANTE"), 0.0},
            {QStringLiteral("DATA_INICIAL"), first},
            {QStringLiteral("DATA_FINAL"), last},
            {QStringLiteral("FILTRAR_EQUIPE"), 0}};
}

// The users' sessions, opened and prepared as the host prepares its own, then all released
// at once; each runs the report's statement reportsEach times. Reports a second, and whether
// every report had the expected rows. `uriOf(i)` is user i's URI.
double throughput(const std::function<QString(int)> &uriOf, const QDate &first, const QDate &last,
                  int expected, int *standbySessions)
{
    // Guards go and ready. These locals must stay declared before runs: a future from std::async
    // waits for its thread when destroyed, and the threads use them by reference.
    std::mutex mutex;
    std::condition_variable released, allReady;
    bool go = false;
    int ready = 0;
    std::vector<std::future<std::pair<bool, bool>>> runs; // (rows right, on a standby)
    for (int i = 0; i < users; ++i) {
        // The async policy is required: a deferred task would start only at get(), and the wait
        // for all users to be ready would never end. The index is copied because the loop changes
        // it.
        runs.push_back(std::async(std::launch::async, [&, i]() {
            auto session = server::postgres::PostgresConnection::open(uriOf(i), QStringLiteral("DEMO"));
            session->execute(QStringLiteral("SET ROLE KAVRA_USER"), {});
            session->execute(QStringLiteral("BEGIN KAVRA.SET_NLS_PARAMETERS; END;"), {});
            session->execute(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(:empresa); END;"),
                             {{QStringLiteral("EMPRESA"), 1.0}});
            {
                std::unique_lock lock(mutex);
                ++ready;
                allReady.notify_one();
                // Waiting gives the mutex back, which lets the other users count themselves in.
                // The predicate keeps a spurious wakeup from starting a user early.
                released.wait(lock, [&] { return go; });
            }
            bool right = true;
            // After a wrong row count the remaining reports are skipped; that cannot flatter the
            // figure, as the caller throws on it.
            for (int r = 0; r < reportsEach; ++r)
                right = right && session->execute(ven111::qRelatorioSql().join(QLatin1Char('\n')),
                                                  reportParams(first, last))
                                         .rows.size() == expected;
            return std::pair{right, session->isHotStandby()};
        }));
    }
    QElapsedTimer timer;
    {
        // The clock starts while the mutex is held, so no user can pass the gate before it runs,
        // and connecting and session setup stay outside the time.
        std::unique_lock lock(mutex);
        allReady.wait(lock, [&] { return ready == users; });
        go = true;
        timer.start();
    }
    released.notify_all();
    *standbySessions = 0;
    // get() blocks until that user is done and rethrows what its thread threw, so the loop ends
    // with the slowest user.
    for (auto &run : runs) {
        const auto [right, standby] = run.get();
        if (!right)
            throw std::runtime_error("a report got other rows than the report alone");
        *standbySessions += standby ? 1 : 0;
    }
    // Dividing by the double 1e9 keeps fractions of a second: 64 reports in 8 s give 8.0.
    return users * reportsEach / (timer.nsecsElapsed() / 1e9);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is no number, so "abc", "0" and "-3" all end in the usage text
    // and exit code 2.
    const int scale = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    if (scale <= 0) {
        std::fputs("Usage: bench_ven111standby [SCALE]\n"
                   "Makes a PostgreSQL primary with the demo data of SCALE (10 when not given) and two hot\n"
                   "standbys of it, then runs 16 users' reports at once on the primary alone and on the\n"
                   "standbys (prefer-standby), and prints both throughputs and their ratio.\n",
                   stderr);
        return 2;
    }
    QStringList folders;
    // Declared outside the try block, so it runs after the connections made there are gone, on
    // success and after a caught exception alike. Going backwards stops the standbys before their
    // primary.
    const auto stopAll = qScopeGuard([&] {
        for (auto it = folders.crbegin(); it != folders.crend(); ++it)
            QProcess::execute(script, {QStringLiteral("stop"), *it});
    });
    try {
        // Listed before the start, so that a cluster whose start fails halfway is stopped too. The
        // primary's folder must remain the first, as the standbys are made from it.
        folders << newFolder();
        const QString primary = socketOf(runProgram(script, {QStringLiteral("start"), folders.last()}));
        QStringList standbys;
        for (int i = 0; i < 2; ++i) {
            folders << newFolder();
            standbys << socketOf(
                runProgram(script, {QStringLiteral("standby"), folders.first(), folders.last()}));
        }
        const QString primaryUri = erpUri({primary}, false);
        // The fixed seed and date keep the demo data the same from one run to the next at a given
        // scale.
        runProgram(QStringLiteral(ERPDB_FILE),
                   {QStringLiteral("init"), primaryUri, QStringLiteral("--demo"), QStringLiteral("--scale"),
                    QString::number(scale), QStringLiteral("--seed"), QStringLiteral("1"),
                    QStringLiteral("--today"), QStringLiteral("2026-12-15")});
        auto admin = db::postgres::PgConnection::open(primaryUri);
        // On a standby the role is its members' only (see the README).
        admin->execute(QStringLiteral("GRANT \"KAVRA_USER\" TO \"DEMO\""));
        // The end of the log, the grant's commit included: the cluster commits asynchronously,
        // and the write position can stand before it.
        const QString written = admin->execute(QStringLiteral("SELECT pg_current_wal_insert_lsn()::text"))
                                    .rows.value(0)
                                    .value(0)
                                    .toString();
        // Each standby is asked through a URI of its own with a single host, so the answer cannot
        // come from another server.
        for (const QString &standby : standbys) {
            auto s = db::postgres::PgConnection::open(erpUri({standby}, false));
            for (int i = 0;; ++i) {
                // A null replay position falls to the ELSE branch and counts as not there yet.
                if (s->execute(
                         QStringLiteral("SELECT CASE WHEN pg_last_wal_replay_lsn() >= $1::pg_lsn THEN 1 "
                                        "ELSE 0 END"),
                         {written})
                        .rows.value(0)
                        .value(0)
                        .toInt() == 1)
                    break;
                // About five minutes of 100 ms pauses per standby.
                if (i > 3000)
                    throw std::runtime_error("a standby did not replay the primary's changes");
                QThread::msleep(100);
            }
        }
        const QDate last = admin
                               ->execute(QStringLiteral("SELECT max(\"DATA_FATURAMENTO\")::date::text FROM "
                                                        "\"KAVRA_VEN\".\"PEDIDO\""))
                               .rows.value(0)
                               .value(0)
                               .toDate();
        // The report covers the month up to the latest invoice date. addMonths stays within the
        // month's length: 31 March goes back to 28 or 29 February.
        const QDate first = last.addMonths(-1);
        int expected = 0;
        {
            // One session with the users' own setup and parameters sets the row count that every
            // timed report must match. It closes with this block, before the timing begins.
            auto alone = server::postgres::PostgresConnection::open(primaryUri, QStringLiteral("DEMO"));
            alone->execute(QStringLiteral("SET ROLE KAVRA_USER"), {});
            alone->execute(QStringLiteral("BEGIN KAVRA.SET_NLS_PARAMETERS; END;"), {});
            alone->execute(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(:empresa); END;"),
                           {{QStringLiteral("EMPRESA"), 1.0}});
            expected =
                int(alone->execute(ven111::qRelatorioSql().join(QLatin1Char('\n')), reportParams(first, last))
                        .rows.size());
        }
        // libpq 15 takes the first standby of the list: each user's list starts at another
        // one, as a DBA hands out the addresses.
        const auto onPrimary = [&](int) { return primaryUri; };
        const auto onStandbys = [&](int i) {
            // User 0 gets standby 0, standby 1, primary; user 1 gets standby 1, standby 0,
            // primary. That puts eight users first on each standby, with the primary last.
            return erpUri({standbys[i % 2], standbys[(i + 1) % 2], primary}, true);
        };
        std::vector<double> one, three;
        int standbySessions = 0, primarySessionsOnStandby = 0;
        // The two setups take turns, so a slow drift of the machine touches both alike.
        for (int run = 0; run < bench::Runs; ++run) {
            one.push_back(throughput(onPrimary, first, last, expected, &primarySessionsOnStandby));
            three.push_back(throughput(onStandbys, first, last, expected, &standbySessions));
        }
        // throughput starts its count at zero on each call, so these are the counts of the last
        // pass: no session on a standby in the first setup, all 16 in the second.
        if (primarySessionsOnStandby != 0 || standbySessions != users)
            throw std::runtime_error("the sessions did not reach the servers they were meant for");
        const double a = bench::median(one), b = bench::median(three);
        std::printf("scale %d, %d rows a report, %d users x %d reports, medians of %d runs\n", scale,
                    expected, users, reportsEach, bench::Runs);
        std::printf("primary alone:               %.2f reports/s\n", a);
        std::printf("primary + 2 standbys (reads): %.2f reports/s\n", b);
        std::printf("ratio: %.2fx\n", b / a);
        // One line with fields split by bars. The standby figure comes first here, unlike above:
        // 10 alone and 25 with standbys print 25.00, 10.00 and 2.50x.
        std::printf(
            "SUMMARY|PostgreSQL, %d users' reports, 2 hot standbys vs. the primary alone, scale %d|%.2f "
            "reports/s|%.2f reports/s (primary alone)|%.2fx|-\n",
            users, scale, b, a, b / a);
    } catch (const db::DatabaseError &e) {
        std::fprintf(stderr, "bench_ven111standby: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_ven111standby: %s\n", e.what());
        return 1;
    }
    return 0;
}
