// SPDX-License-Identifier: MIT
#pragma once

#include "front/oraclesession.h"

#include <QString>

#include <memory>

namespace db::postgres {
class PgConnection;
}

namespace server::postgres {

// One session of the ERP on a PostgreSQL server: the Oracle front with the PostgreSQL
// dialect in front of a libpq session. Statements arrive in Oracle SQL and answer as the
// embedded server answers them.
class PostgresConnection : public OracleSession
{
public:
    // Opens a session on the database a libpq URI names, as the login role `userName` (when
    // not empty; otherwise the URI's user), with `password` or libpq's own sources
    // (PGPASSWORD, ~/.pgpass). Makes the session's private tables. Raises db::DatabaseError:
    // ORA-01017 for a refused login, ORA-12541 when no server answers, ORA-12154 for a
    // database that is missing or holds no ERP schema of this version.
    static std::unique_ptr<PostgresConnection> open(const QString &uri, const QString &userName = {},
                                                    const QString &password = {});

    ~PostgresConnection() override;

    // The session's login role in upper case, as USER answers it.
    QString userName() const override;
    // PostgreSQL's cancel request, on a connection of its own.
    void cancel() noexcept override;

    // SET ROLE KAVRA_USER IDENTIFIED BY `password`, without the password in a statement's
    // text. Raises ORA-01979 for a wrong password.
    void enableRole(const QString &password) { setRole(QStringLiteral("KAVRA_USER"), password); }

    db::postgres::PgConnection &client() { return *m_client; }

    // Whether the server is a hot standby (read-only, replaying a primary's changes).
    bool isHotStandby() const;
    // pg_last_xact_replay_timestamp() on a hot standby.
    std::optional<QDateTime> standbyReplayTime() override;

protected:
    // One REPEATABLE READ READ ONLY transaction of the client's.
    void startReadSnapshot() override;
    void finishReadSnapshot() override;

    Translation translateStatement(QStringView oracleSql) const override;
    // Inside a read snapshot each statement runs in a savepoint of its own. A change of a
    // session table answers the rows it changed (pgsessionstate.h).
    db::ResultSet runStatement(const QString &sql, const QVariantList &values, bool query) override;
    // A block is a transaction (a savepoint inside the caller's); a statement a savepoint.
    void atomically(Unit unit, const std::function<void()> &work) override;
    void setRole(const QString &role, const QString &password) override;

private:
    explicit PostgresConnection(std::unique_ptr<db::postgres::PgConnection> client);
    db::ResultSet runInSnapshot(const QString &sql, const QVariantList &values);

    std::unique_ptr<db::postgres::PgConnection> m_client;
};

} // namespace server::postgres
