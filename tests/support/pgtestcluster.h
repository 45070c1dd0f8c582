// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// PostgreSQL clusters for the tests. run-tests.sh starts one for the whole run and names it
// in VEN111_PG_URI; a test run without it (ctest alone) starts a private one for the process
// and removes it when the process ends. A cluster that cannot start raises
// std::runtime_error with the reason, so that the test fails rather than skips.
namespace pgtest {

// The administrator's URI of the test cluster. A run of the tests on a standby
// (VEN111_TEST_BACKEND=standby) has a primary and its hot standby of its own, started for the
// process whatever VEN111_PG_URI says: its logins become members of KAVRA_USER, which a
// standby needs, and logins are the whole cluster's.
QString adminUri();

// The administrator's URI of that standby.
QString standbyAdminUri();
// `uri` (a database on the test cluster) on its standby: the same database, user and
// parameters on the standby's host.
QString onStandby(const QString &uri);
// Waits until the server of `standbyUri` has replayed everything the server of `primaryUri`
// has written so far; std::runtime_error after a minute.
void waitForReplay(const QString &primaryUri, const QString &standbyUri);

// `uri` naming the database `name` instead of its own.
QString withDatabase(const QString &uri, const QString &name);
// `uri` with the user `name` instead of its own.
QString withUser(const QString &uri, const QString &name);

// Creates a database of its own for the calling test (its name begins with `prefix`, lower
// case) on the test cluster and returns its administrator's URI.
QString createDatabase(const QString &prefix);

// A cluster of the caller's own, for tests that stop the server under a session.
class PrivateCluster
{
public:
    PrivateCluster();  // starts it
    ~PrivateCluster(); // stops it and removes its folder

    PrivateCluster(const PrivateCluster &) = delete;
    PrivateCluster &operator=(const PrivateCluster &) = delete;

    QString uri() const { return m_uri; }
    QString folder() const { return m_dir; }
    // The server's log (its standard error).
    QString logFile() const { return m_dir + QStringLiteral("/server.log"); }
    // Stops the server: "immediate" as a crash would, "fast" as a shutdown that ends sessions.
    void halt(const QString &mode = QStringLiteral("immediate"));
    void start();

private:
    QString m_dir;
    QString m_uri;
};

// A hot standby of a running private cluster (pg_basebackup -R, streaming over the primary's
// socket), in a folder of its own, stopped and removed with the object.
class StandbyCluster
{
public:
    explicit StandbyCluster(const PrivateCluster &primary);
    ~StandbyCluster();

    StandbyCluster(const StandbyCluster &) = delete;
    StandbyCluster &operator=(const StandbyCluster &) = delete;

    QString uri() const { return m_uri; }
    // Waits until the standby has replayed everything the primary has logged so far, the
    // last commit included however the primary commits;
    // std::runtime_error after a minute.
    void waitForReplay(const QString &primaryUri) const;

private:
    QString m_dir;
    QString m_uri;
};

} // namespace pgtest
