// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"
#include "db/driver.h"

#include <QString>

class QSqlError;
struct pg_cancel;
struct sqlite3;

namespace db {

// One connection of the Qt SQL driver. Statements go to the server as they are; named
// parameters are bound by the spelling the statement uses, each name once for all its
// occurrences. On PostgreSQL the values are written into the statement as typed literals
// instead, and the statement runs unprepared (see qtsqlpostgres.h).
class QtSqlConnection : public Connection
{
public:
    QtSqlConnection(const QString &connectionName, const QString &userName);
    ~QtSqlConnection() override;

    ResultSet execute(const QString &sql, const ParamValues &params) override;
    QString userName() const override { return m_userName; }
    // The server's own cancel where Qt's driver hands over its native connection: PostgreSQL's
    // cancel request (QPSQL), sqlite3_interrupt (QSQLITE); nothing on other servers.
    void cancel() noexcept override;
    // A QSqlDatabase serves only the thread that opened it.
    bool runsOnAnyThread() const override { return false; }

protected:
    // A transaction of the server's: REPEATABLE READ READ ONLY on PostgreSQL, a read
    // transaction on SQLite, SET TRANSACTION READ ONLY on Oracle, and a plain transaction on
    // other servers that have transactions (each statement on its own on those that have none).
    void startReadSnapshot() override;
    void finishReadSnapshot() override;

private:
    void exec(const QString &sql);
    // The error of a failed statement; a statement the server stopped on cancel() is ORA-01013.
    DatabaseError failure(const QSqlError &error) const;
    QString m_connectionName;
    QString m_userName;
    bool m_typedLiterals = false;
    QString m_driverName;
    // The native means of cancel(), taken while the connection is made (on its own thread).
    ::pg_cancel *m_pgCancel = nullptr;
    ::sqlite3 *m_sqlite = nullptr;
    // How the open snapshot was begun: not at all, by statements of ours, or by the driver.
    enum class Snapshot { None, Statements, Driver } m_snapshot = Snapshot::None;
};

} // namespace db
