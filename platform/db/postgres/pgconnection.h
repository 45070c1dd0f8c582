// SPDX-License-Identifier: MIT
#pragma once

#include "db/driver.h"
#include "pgvalue.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

struct pg_conn;
struct pg_result;
struct pg_cancel;

namespace db::postgres {

// True for a libpq connection URI ("postgresql://..." or "postgres://..."); anything else
// names a database file of the embedded server.
bool isConnectionUri(const QString &text);

// One session on a PostgreSQL server, through libpq. Statements are PostgreSQL SQL with
// positional parameters $1, $2, ... taking the values given, in order, each with an explicit
// type (see wireParam in pgvalue.h). Queries and DML are prepared once per connection and kept;
// anything else runs unprepared. Failures raise db::DatabaseError with Oracle's code and text
// (see pgerror.h). One thread at a time may use a connection; cancel() may come from any.
class PgConnection
{
public:
    // Opens a session on the server and database a libpq connection string names (URI or
    // "key=value" form). A non-empty `userName` wins over a user in the string. The password
    // comes from `password` when not empty (a password prompt), otherwise from libpq's own
    // sources (PGPASSWORD, ~/.pgpass); a connection string that carries a password is refused,
    // since it would be seen wherever the string is. The session is set up for the ERP's
    // statements: plan_cache_mode = force_custom_plan, TimeZone the client's, DateStyle ISO.
    static std::unique_ptr<PgConnection> open(const QString &connectionString, const QString &userName = {},
                                              const QString &password = {});
    ~PgConnection();

    PgConnection(const PgConnection &) = delete;
    PgConnection &operator=(const PgConnection &) = delete;

    // Runs one statement. Queries (SELECT, WITH, VALUES, TABLE) and DML (INSERT, UPDATE,
    // DELETE, MERGE, CALL) are prepared on first use and the prepared statement is kept for
    // the text and its parameters' types; other statements run unprepared.
    ResultSet execute(const QString &sql, const QList<QVariant> &params = {});

    // Runs one statement without preparing it, and keeps nothing of it: for statements that
    // cannot be prepared or must not be kept (SET ROLE, a text that carries a secret).
    ResultSet executeUnprepared(const QString &sql, const QList<QVariant> &params = {});

    // Runs a script of statements separated by semicolons, without parameters, in one round
    // trip; the server runs them as one transaction unless the script says otherwise.
    void executeScript(const QString &sql);

    // Transactions. beginReadSnapshot() opens a REPEATABLE READ READ ONLY transaction and
    // takes its snapshot at once: every statement until commit() or rollback() reads the
    // database as it stood then, writes to anything but temporary tables fail (ORA-01456), and
    // no writer waits for it. commit() and rollback() end the transaction open; rollback()
    // raises nothing (a lost connection ended the transaction already). inTransaction() is
    // true from BEGIN until the transaction ends, also after a statement in it failed.
    void beginReadSnapshot();
    void commit();
    void rollback() noexcept;
    bool inTransaction() const;

    // numeric columns read as double (the default, as the platform delivers figures) or as
    // the exact decimal text (FieldType::Bcd).
    void setExactNumeric(bool exact) { m_exactNumeric = exact; }
    bool exactNumeric() const { return m_exactNumeric; }

    // The login role of the session, as the server spells it.
    QString userName() const { return m_userName; }
    // The server process serving this session (pg_backend_pid()).
    int backendPid() const;
    // False once the connection was lost; every statement then fails with ORA-03114.
    bool isConnected() const;

    // Prepared statements kept, and dropping them all (after DDL that changes what a kept
    // statement returns; the server replans by itself for everything else).
    int preparedCount() const { return int(m_prepared.size()); }
    void clearPrepared();

    // Asks the server to stop the statement running now on this connection; it then fails
    // with ORA-01013. Safe from any thread; does nothing when nothing runs.
    void cancel();

    // The libpq connection, for what this class does not offer (COPY, notifications).
    pg_conn *nativeHandle() const { return m_conn; }

private:
    explicit PgConnection(pg_conn *conn);
    void setUpSession();
    ResultSet run(const QString &sql, const QList<QVariant> &params, bool prepare);
    // The kept statement's name for the text and parameter types, preparing it when new.
    QByteArray preparedName(const QByteArray &sql, QList<unsigned> types);
    void forget(const QByteArray &key);
    ResultSet resultSet(::pg_result *result);
    [[noreturn]] void fail(::pg_result *result);

    pg_conn *m_conn = nullptr;
    ::pg_cancel *m_cancel = nullptr;
    QString m_userName;
    bool m_exactNumeric = false;
    QHash<QByteArray, QByteArray> m_prepared; // statement name by text and parameter types
    QList<QByteArray> m_preparedOrder;        // keys, oldest first, for eviction
    QByteArray m_statement;                   // the text last sent, for the names its errors point at
    int m_nextStatement = 0;
};

} // namespace db::postgres
