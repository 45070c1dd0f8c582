// SPDX-License-Identifier: MIT
// The commission report's statement on PostgreSQL against the same statement on the embedded
// server, on the same demo data, through the module's data layer; then eight sessions running
// it on PostgreSQL at once against one session alone. Beside wall time it counts CPU time: on
// the embedded server this process's own, on PostgreSQL this process's and the server's (its
// backends and parallel workers, read from /proc when the cluster runs on this machine).
#include "benchsupport.h"
#include "front/groupbykeys.h"

#include "postgres/postgresconnection.h"
#include "postgres/postgresdriver.h"
#include "sqlite/embeddeddriver.h"
#include "ven111statements.h"

#include "db/database.h"
#include "db/databaseerror.h"
#include "db/query.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <vector>

namespace {

constexpr int runs = 5;
constexpr int sessions = 8;

// The CPU time in ms that the PostgreSQL server behind `uri` has used so far: its postmaster,
// every process it started and still has (backends, parallel workers, background processes)
// and the ones it has reaped, whose time the kernel adds to the postmaster's children's time.
// The postmaster is found from the lock file beside the unix socket of the URI's host; -1
// when the server is elsewhere or cannot be read.
class ServerCpu
{
public:
    explicit ServerCpu(const QString &uri)
    {
        const QUrlQuery query(QUrl(uri).query());
        const QString host = query.queryItemValue(QStringLiteral("host"));
        const QString port = query.hasQueryItem(QStringLiteral("port"))
                                 ? query.queryItemValue(QStringLiteral("port"))
                                 : QStringLiteral("5432");
        QFile lock(host + QStringLiteral("/.s.PGSQL.") + port + QStringLiteral(".lock"));
        if (host.startsWith(QLatin1Char('/')) && lock.open(QIODevice::ReadOnly))
            m_postmaster = QString::fromLatin1(lock.readLine()).trimmed().toLongLong();
    }

    double ms() const
    {
        if (m_postmaster <= 0)
            return -1;
        const double tick = 1000.0 / double(sysconf(_SC_CLK_TCK));
        double total = 0;
        bool found = false;
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &pid : pids) {
            bool number = false;
            const qint64 id = pid.toLongLong(&number);
            if (!number)
                continue;
            QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            // after "pid (name) ": state ppid ... utime(14) stime(15) cutime(16) cstime(17)
            const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (fields.size() < 15)
                continue;
            const qint64 parent = fields[1].toLongLong();
            if (id != m_postmaster && parent != m_postmaster)
                continue;
            found = found || id == m_postmaster;
            for (int f = 11; f <= 14; ++f)
                total += fields[f].toDouble() * tick;
        }
        return found ? total : -1;
    }

private:
    qint64 m_postmaster = 0;
};

struct Period
{
    QDate first, last;
};

// What a run returned, to be sure both servers did the same work.
struct Outcome
{
    int rows = 0;
    double invoiced = 0, received = 0;
    bool operator==(const Outcome &o) const
    {
        return rows == o.rows && qRound64(invoiced * 100) == qRound64(o.invoiced * 100) &&
               qRound64(received * 100) == qRound64(o.received * 100);
    }
};

db::ParamValues reportParams(const Period &period)
{
    return {{QStringLiteral("CODIGO_EMPRESA"), 1.0},
            {QStringLiteral("CODIGO_REPRESENTANTE"), 0.0},
            {QStringLiteral("DATA_INICIAL"), period.first},
            {QStringLiteral("DATA_FINAL"), period.last},
            {QStringLiteral("FILTRAR_EQUIPE"), 0}};
}

// A session as the host prepares its own: the application role, the national-language
// settings and the current company.
void prepareSession(db::Connection &connection)
{
    connection.execute(QStringLiteral("SET ROLE KAVRA_USER"), {});
    connection.execute(QStringLiteral("BEGIN KAVRA.SET_NLS_PARAMETERS; END;"), {});
    connection.execute(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(:empresa); END;"),
                       {{QStringLiteral("EMPRESA"), 1.0}});
}

class Server
{
public:
    Server(const QString &driver, const QString &database, const QString &name = {})
    {
        m_database.setDatabaseName(QStringLiteral("Bench_") + driver + name);
        m_database.setDriverName(driver);
        m_database.setParams({QStringLiteral("SERVER NAME=") + database, QStringLiteral("USER NAME=DEMO")});
        m_query.setDatabaseName(m_database.databaseName());
        prepareSession(m_database.connection());
    }

    // The last `months` months of invoicing.
    Period lastMonths(int months = 1)
    {
        m_query.close();
        m_query.setSql(QStringLiteral("select max(data_faturamento) from kavra_ven.pedido"));
        m_query.open();
        const QDate last = m_query.field(0).asDateTime().date();
        return {last.addMonths(-months), last};
    }

    // The report's detail statement as the report window opens it; its wall time in ms, and
    // in *cpuMs the CPU time of this process and of `server` (when it can be read).
    double run(const Period &period, Outcome *outcome, double *cpuMs = nullptr,
               const ServerCpu *server = nullptr)
    {
        m_query.close();
        m_query.setSql(ven111::qRelatorioSql());
        const db::ParamValues params = reportParams(period);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            m_query.paramByName(it.key()).setValue(it.value());
        const double serverBefore = server ? server->ms() : -1;
        const double cpuBefore = bench::cpuSeconds();
        QElapsedTimer timer;
        timer.start();
        m_query.open();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (cpuMs) {
            *cpuMs = (bench::cpuSeconds() - cpuBefore) * 1000;
            const double serverAfter = server ? server->ms() : -1;
            if (server && (serverBefore < 0 || serverAfter < 0))
                *cpuMs = -1;
            else if (server)
                *cpuMs += serverAfter - serverBefore;
        }
        *outcome = {};
        for (; !m_query.eof(); m_query.next()) {
            ++outcome->rows;
            outcome->invoiced += m_query.fieldByName(QStringLiteral("VALOR_FATURADO")).asFloat();
            outcome->received += m_query.fieldByName(QStringLiteral("VALOR_RECEBIDO")).asFloat();
        }
        return ms;
    }

private:
    db::Database m_database;
    db::Query m_query;
};

// `count` sessions of their own on PostgreSQL run the statement once each, all released at
// the same moment; the wall time until the last one has its rows, in ms.
double together(const QString &uri, const Period &period, int count, const Outcome &expected)
{
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    int ready = 0;
    std::condition_variable allReady;
    std::vector<std::future<Outcome>> runs;
    for (int i = 0; i < count; ++i) {
        runs.push_back(std::async(std::launch::async, [&]() {
            auto session = server::postgres::PostgresConnection::open(uri, QStringLiteral("DEMO"));
            prepareSession(*session);
            {
                std::unique_lock lock(mutex);
                ++ready;
                allReady.notify_one();
                released.wait(lock, [&] { return go; });
            }
            const db::ResultSet result =
                session->execute(ven111::qRelatorioSql().join(QLatin1Char('\n')), reportParams(period));
            Outcome outcome;
            outcome.rows = int(result.rows.size());
            return outcome;
        }));
    }
    QElapsedTimer timer;
    {
        std::unique_lock lock(mutex);
        allReady.wait(lock, [&] { return ready == count; });
        go = true;
        timer.start();
    }
    released.notify_all();
    for (auto &run : runs) {
        if (run.get().rows != expected.rows)
            throw db::DatabaseError(QStringLiteral("a concurrent session got other rows than one alone"));
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int months = 1;
    if (args.size() > 2 && args[0] == QLatin1String("--months")) {
        months = std::clamp(args[1].toInt(), 1, 36);
        args = args.mid(2);
    }
    if (args.isEmpty() || args.size() % 2 != 0) {
        std::fputs(
            "Usage: bench_ven111postgres [--months N] FILE URI [FILE URI]...\n"
            "Each FILE (embedded server) and URI (PostgreSQL) hold the same demo data. Runs the VEN111\n"
            "detail statement for user DEMO, company 1, the last month of data on both, then eight\n"
            "PostgreSQL sessions at once against one; with --months, the last N months, and no\n"
            "sessions at once.\n",
            stderr);
        return 2;
    }
    server::EmbeddedDriver::install();
    server::postgres::PostgresDriver::install();

    std::printf("%-16s %8s %12s %12s %7s %12s %12s %7s %12s %14s %7s\n", "database", "rows", "embedded ms",
                "postgres ms", "ratio", "emb. CPU ms", "pg CPU ms", "ratio", "1 session ms", "8 sessions ms",
                "ratio");
    struct Result
    {
        QString name;
        double embedded, postgres, embeddedCpu, postgresCpu, one, eight, written;
    };
    std::vector<Result> results;
    try {
        for (int i = 0; i < args.size(); i += 2) {
            const QString file = args[i], uri = args[i + 1];
            if (!QFileInfo::exists(file)) {
                std::fprintf(stderr, "%s: no such database\n", qPrintable(file));
                return 1;
            }
            Server embedded(QStringLiteral("EMBEDDED"), file);
            Server postgres(QStringLiteral("POSTGRES"), uri);
            const ServerCpu serverCpu(uri);
            const Period period = embedded.lastMonths(months);
            if (postgres.lastMonths().last != period.last) {
                std::fprintf(stderr,
                             "%s and its PostgreSQL copy hold different data (last invoice %s and %s)\n",
                             qPrintable(file), qPrintable(period.last.toString(Qt::ISODate)),
                             qPrintable(postgres.lastMonths().last.toString(Qt::ISODate)));
                return 1;
            }
            Outcome onFile, onServer;
            embedded.run(period, &onFile); // first runs warm the caches and the kept statements
            postgres.run(period, &onServer);
            if (!(onFile == onServer)) {
                std::fprintf(stderr,
                             "%s: the embedded server gave %d rows (%.2f invoiced, %.2f received), "
                             "PostgreSQL %d rows (%.2f, %.2f)\n",
                             qPrintable(file), onFile.rows, onFile.invoiced, onFile.received, onServer.rows,
                             onServer.invoiced, onServer.received);
                return 1;
            }
            std::vector<double> fileMs, serverMs, fileCpu, serverCpuMs;
            for (int r = 0; r < runs; ++r) {
                double cpu = 0;
                fileMs.push_back(embedded.run(period, &onFile, &cpu));
                fileCpu.push_back(cpu);
                serverMs.push_back(postgres.run(period, &onServer, &cpu, &serverCpu));
                serverCpuMs.push_back(cpu);
            }
            // The statement as written, without grouping on keys (the switch counts where a
            // session translates it), in a session of its own.
            server::setGroupByOnKeys(false);
            Server asWritten(QStringLiteral("POSTGRES"), uri, QStringLiteral("_Como_Escrito"));
            std::vector<double> writtenMs;
            Outcome warm;
            asWritten.run(period, &warm); // as above: the first run warms the kept statement
            for (int r = 0; r < 3; ++r) {
                Outcome outcome;
                writtenMs.push_back(asWritten.run(period, &outcome));
                if (!(outcome == onServer)) {
                    std::fprintf(stderr,
                                 "%s: PostgreSQL gave other rows or totals (invoiced, received) without "
                                 "grouping on keys\n",
                                 qPrintable(uri));
                    return 1;
                }
            }
            server::setGroupByOnKeys(true);
            std::vector<double> oneMs;
            double eightMs = -1;
            if (months == 1) { // a year's report is a controller's, not eight users' at once
                for (int r = 0; r < 3; ++r)
                    oneMs.push_back(together(uri, period, 1, onServer));
                eightMs = together(uri, period, sessions, onServer);
            }

            const Result result{QFileInfo(file).completeBaseName() +
                                    (months > 1 ? QStringLiteral(", %1 months").arg(months) : QString()),
                                bench::median(fileMs),
                                bench::median(serverMs),
                                bench::median(fileCpu),
                                bench::median(serverCpuMs),
                                oneMs.empty() ? -1 : bench::median(oneMs),
                                eightMs,
                                bench::median(writtenMs)};
            std::printf("%-16s %8d %12.1f %12.1f %6.2fx %12.1f %12.1f %6.2fx %12.1f %14.1f %6.2fx\n",
                        qPrintable(result.name), onServer.rows, result.embedded, result.postgres,
                        result.postgres / result.embedded, result.embeddedCpu, result.postgresCpu,
                        result.postgresCpu / result.embeddedCpu, result.one, result.eight,
                        result.eight / result.one);
            std::printf(
                "%-16s without grouping on keys: %.1f ms on PostgreSQL (%.2fx the time with it); rows, "
                "invoiced and received totals equal\n",
                "", result.written, result.postgres / result.written);
            results.push_back(result);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_ven111postgres: %s\n", e.what());
        return 1;
    }
    std::printf(
        "(medians of %d runs through the data layer, wall time; CPU: this process's user and system "
        "time, on PostgreSQL with the server's processes' (its parallel workers included; negative when "
        "the server's processes cannot be read); one session: median of 3 runs on a session of its own; "
        "%d sessions: wall time until the last has its rows, on %d CPUs)\n",
        runs, sessions, QThread::idealThreadCount());
    for (const Result &r : results) {
        std::printf("SUMMARY|PostgreSQL statement, %s|%.0f ms|%.0f ms (embedded server)|%.2fx|~1x to 1.5x\n",
                    qPrintable(r.name), r.postgres, r.embedded, r.postgres / r.embedded);
        if (r.postgresCpu >= 0)
            std::printf(
                "SUMMARY|PostgreSQL statement on CPU (server and workers), %s|%.0f ms|%.0f ms (embedded "
                "server)|%.2fx|~1x to 1.5x\n",
                qPrintable(r.name), r.postgresCpu, r.embeddedCpu, r.postgresCpu / r.embeddedCpu);
        std::printf("SUMMARY|Grouping on keys on PostgreSQL, %s (medians of %d and 3; rows, invoiced and "
                    "received totals "
                    "equal)|%.0f ms with|%.0f ms "
                    "without|%.2fx|-\n",
                    qPrintable(r.name), runs, r.postgres, r.written, r.postgres / r.written);
        if (r.eight >= 0)
            std::printf(
                "SUMMARY|PostgreSQL, %d sessions at once, %s|%.0f ms in all|%.0f ms (one session)|%.2fx|-\n",
                sessions, qPrintable(r.name), r.eight, r.one, r.eight / r.one);
    }
    return 0;
}
