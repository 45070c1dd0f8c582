// SPDX-License-Identifier: MIT
#pragma once

#include "db/driver.h"

#include <QString>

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

protected:
    // A transaction of the server's: REPEATABLE READ READ ONLY on PostgreSQL, a read
    // transaction on SQLite, SET TRANSACTION READ ONLY on Oracle, and a plain transaction on
    // other servers that have transactions (each statement on its own on those that have none).
    void startReadSnapshot() override;
    void finishReadSnapshot() override;

private:
    void exec(const QString &sql);
    QString m_connectionName;
    QString m_userName;
    bool m_typedLiterals = false;
    // How the open snapshot was begun: not at all, by statements of ours, or by the driver.
    enum class Snapshot { None, Statements, Driver } m_snapshot = Snapshot::None;
};

} // namespace db
