// SPDX-License-Identifier: MIT
#include "pgtestcluster.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <stdexcept>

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

} // namespace

QString adminUri()
{
    const QString given = qEnvironmentVariable("VEN111_PG_URI");
    if (!given.isEmpty())
        return given;
    static std::unique_ptr<PrivateCluster> own; // stopped when the process ends
    if (!own)
        own = std::make_unique<PrivateCluster>();
    return own->uri();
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
}

PrivateCluster::~PrivateCluster()
{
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
}

StandbyCluster::~StandbyCluster()
{
    QProcess::execute(script, {QStringLiteral("stop"), m_dir});
}

void StandbyCluster::waitForReplay(const QString &primaryUri) const
{
    // The end of what the primary's sessions have logged, not pg_current_wal_lsn(): the test
    // clusters commit asynchronously (synchronous_commit = off), so the write position can
    // stand before the commit of the last transaction, which then reaches the standby only
    // when the WAL writer next flushes. A wait for the write position could end before the
    // standby has the last change (a role just granted, as tst_standby's report needs).
    const QString written = db::postgres::PgConnection::open(primaryUri)
                                ->execute(QStringLiteral("SELECT pg_current_wal_insert_lsn()::text"))
                                .rows.value(0)
                                .value(0)
                                .toString();
    auto standby = db::postgres::PgConnection::open(m_uri);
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

} // namespace pgtest
