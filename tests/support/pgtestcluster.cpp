// SPDX-License-Identifier: MIT
#include "pgtestcluster.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace pgtest {
namespace {

const QString script = QStringLiteral(VEN111_SOURCE_DIR "/scripts/pg-cluster.sh");

// Runs the cluster script; its standard output, or the reason it failed.
QString runScript(const QStringList &arguments)
{
    QProcess process;
    process.start(script, arguments);
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        throw std::runtime_error(QStringLiteral("%1 %2 failed: %3")
                                     .arg(script, arguments.join(QLatin1Char(' ')),
                                          QString::fromLocal8Bit(process.readAllStandardError()).trimmed())
                                     .toStdString());
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

QString newFolder()
{
    QTemporaryDir dir(QStringLiteral("/tmp/ven111-pg.XXXXXX"));
    if (!dir.isValid())
        throw std::runtime_error("cannot make a folder for a PostgreSQL cluster under /tmp");
    dir.setAutoRemove(false);
    return dir.path();
}

// Every cluster this process started and has not stopped, the newest last. A test that ends
// in std::terminate (an exception nothing caught) runs no destructor: the terminate handler
// stops them then, standbys before their primaries, so that no server outlives the test.
std::mutex liveMutex;
std::vector<QString> liveFolders;
std::terminate_handler previousTerminate = nullptr;

void stopLiveClusters()
{
    std::vector<QString> folders;
    {
        const std::lock_guard lock(liveMutex);
        folders.swap(liveFolders);
    }
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        QProcess::execute(script, {QStringLiteral("stop"), *folder});
}

void track(const QString &folder)
{
    const std::lock_guard lock(liveMutex);
    static const bool installed = [] {
        previousTerminate = std::set_terminate([] {
            stopLiveClusters();
            if (previousTerminate)
                previousTerminate();
            std::abort();
        });
        return true;
    }();
    Q_UNUSED(installed);
    liveFolders.push_back(folder);
}

void untrack(const QString &folder)
{
    const std::lock_guard lock(liveMutex);
    liveFolders.erase(std::remove(liveFolders.begin(), liveFolders.end(), folder), liveFolders.end());
}

} // namespace

namespace {

// The cluster of a run without VEN111_PG_URI or on a standby, and the standby; both stopped
// when the process ends (the standby first).
std::unique_ptr<PrivateCluster> ownCluster;
std::unique_ptr<StandbyCluster> ownStandby;

bool standbyRun()
{
    return qEnvironmentVariable("VEN111_TEST_BACKEND")
               .compare(QLatin1String("standby"), Qt::CaseInsensitive) == 0;
}

QString hostOf(const QString &uri)
{
    static const QRegularExpression host(QStringLiteral(R"([?&]host=([^&]*))"));
    return host.match(uri).captured(1);
}

} // namespace

QString adminUri()
{
    const QString given = qEnvironmentVariable("VEN111_PG_URI");
    if (!given.isEmpty() && !standbyRun())
        return given;
    if (!ownCluster)
        ownCluster = std::make_unique<PrivateCluster>();
    return ownCluster->uri();
}

QString standbyAdminUri()
{
    if (!standbyRun())
        throw std::runtime_error("a standby is started only for a run with VEN111_TEST_BACKEND=standby");
    adminUri();
    if (!ownStandby)
        ownStandby = std::make_unique<StandbyCluster>(*ownCluster);
    return ownStandby->uri();
}

QString onStandby(const QString &uri)
{
    const QString primaryHost = hostOf(uri);
    const QString standbyHost = hostOf(standbyAdminUri());
    if (primaryHost.isEmpty() || standbyHost.isEmpty())
        throw std::runtime_error("not a URI of the test cluster (no host=): " + uri.toStdString());
    QString moved = uri;
    return moved.replace(QStringLiteral("host=") + primaryHost, QStringLiteral("host=") + standbyHost);
}

void waitForReplay(const QString &primaryUri, const QString &standbyUri)
{
    // The test clusters commit without waiting for the log (synchronous_commit = off), so the
    // last commits may not be written yet. A transaction that writes to the log and waits
    // for it flushes every change before it too (one that only takes an id writes nothing
    // and waits for nothing), and the position written then covers them all.
    auto primary = db::postgres::PgConnection::open(primaryUri);
    primary->executeUnprepared(QStringLiteral("BEGIN"));
    primary->executeUnprepared(QStringLiteral("SET LOCAL synchronous_commit = on"));
    primary->executeUnprepared(QStringLiteral("SELECT pg_logical_emit_message(true, 'ven111', 'replay')"));
    primary->executeUnprepared(QStringLiteral("COMMIT"));
    const QString written = primary->execute(QStringLiteral("SELECT pg_current_wal_lsn()::text"))
                                .rows.value(0)
                                .value(0)
                                .toString();
    auto standby = db::postgres::PgConnection::open(standbyUri);
    for (int i = 0; i < 600; ++i) {
        if (standby
                ->execute(QStringLiteral(
                              "SELECT CASE WHEN pg_last_wal_replay_lsn() >= $1::pg_lsn THEN 1 ELSE 0 END"),
                          {written})
                .rows.value(0)
                .value(0)
                .toInt() == 1)
            return;
        QThread::msleep(100);
    }
    throw std::runtime_error("the standby did not replay the primary's changes within a minute");
}

QString withDatabase(const QString &uri, const QString &name)
{
    static const QRegularExpression parts(QStringLiteral(R"(^(postgres(?:ql)?://[^/?]*)(/[^?]*)?(\?.*)?$)"));
    const auto m = parts.match(uri);
    if (!m.hasMatch())
        throw std::runtime_error("not a PostgreSQL URI: " + uri.toStdString());
    return m.captured(1) + QLatin1Char('/') + name + m.captured(3);
}

QString withUser(const QString &uri, const QString &name)
{
    static const QRegularExpression parts(QStringLiteral(R"(^(postgres(?:ql)?://)(?:[^@/?]*@)?(.*)$)"));
    const auto m = parts.match(uri);
    if (!m.hasMatch())
        throw std::runtime_error("not a PostgreSQL URI: " + uri.toStdString());
    return m.captured(1) + name + QLatin1Char('@') + m.captured(2);
}

QString createDatabase(const QString &prefix)
{
    static int counter = 0;
    const QString name = QStringLiteral("%1_%2_%3")
                             .arg(prefix.toLower())
                             .arg(QCoreApplication::applicationPid())
                             .arg(++counter);
    const QString admin = adminUri();
    try {
        auto connection = db::postgres::PgConnection::open(admin);
        connection->executeUnprepared(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
        connection->executeUnprepared(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    } catch (const db::DatabaseError &e) {
        throw std::runtime_error(
            QString(u"cannot create the test database " + name + u": " + e.message()).toStdString());
    }
    return withDatabase(admin, name);
}

PrivateCluster::PrivateCluster() : m_dir(newFolder())
{
    try {
        m_uri = runScript({QStringLiteral("start"), m_dir});
    } catch (...) {
        QProcess::execute(script, {QStringLiteral("stop"), m_dir});
        throw;
    }
    track(m_dir);
}

PrivateCluster::~PrivateCluster()
{
    untrack(m_dir);
    QProcess::execute(script, {QStringLiteral("stop"), m_dir});
}

void PrivateCluster::halt(const QString &mode)
{
    runScript({QStringLiteral("halt"), m_dir, mode});
}

void PrivateCluster::start()
{
    m_uri = runScript({QStringLiteral("start"), m_dir});
}

StandbyCluster::StandbyCluster(const PrivateCluster &primary) : m_dir(newFolder())
{
    try {
        m_uri = runScript({QStringLiteral("standby"), primary.folder(), m_dir});
    } catch (...) {
        QProcess::execute(script, {QStringLiteral("stop"), m_dir});
        throw;
    }
    track(m_dir);
}

StandbyCluster::~StandbyCluster()
{
    untrack(m_dir);
    QProcess::execute(script, {QStringLiteral("stop"), m_dir});
}

void StandbyCluster::waitForReplay(const QString &primaryUri) const
{
    pgtest::waitForReplay(primaryUri, m_uri);
}

} // namespace pgtest
