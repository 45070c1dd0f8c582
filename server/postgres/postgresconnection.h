// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"
#include "db/driver.h"
#include "front/statementtranslator.h"

#include <QHash>
#include <QString>

#include <memory>

namespace db::postgres {
class PgConnection;
}

namespace server::postgres {

// One session of the ERP on a PostgreSQL server: the Oracle front with the PostgreSQL
// dialect in front of a libpq session. Statements arrive in Oracle SQL and answer as the
// embedded server answers them.
class PostgresConnection : public db::Connection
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

    db::ResultSet execute(const QString &sql, const db::ParamValues &params) override;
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

private:
    explicit PostgresConnection(std::unique_ptr<db::postgres::PgConnection> client);
    db::ResultSet run(const QString &sql, const QStringList &paramNames, const db::ParamValues &params);
    db::ResultSet runBlock(const Translation &block, const db::ParamValues &params);
    // A block's statements and, when one fails with an error a handler names, that handler's
    // statements instead of the rest; `handling` is the error a handler runs for (RAISE).
    // `guarded`: a handler around may catch a failure, so each statement runs in a savepoint
    // (without one, a failure ends the whole block and its transaction anyway).
    void runSteps(const std::vector<Translation::Step> &body,
                  const std::vector<Translation::Handler> &handlers, const db::ParamValues &params,
                  const db::DatabaseError *handling, bool guarded);
    void runStep(const Translation::Step &step, const db::ParamValues &params,
                 const db::DatabaseError *handling, bool guarded);
    void setRole(const QString &role, const QString &password);
    std::shared_ptr<const Translation> translation(const QString &sql);

    std::unique_ptr<db::postgres::PgConnection> m_client;
    // The session's translated statements, as Oracle keeps its cursors (and the client keeps
    // their prepared statements). Texts that fail to translate are not kept, nor SET ROLE.
    QHash<QString, std::shared_ptr<const Translation>> m_translations;
};

} // namespace server::postgres
