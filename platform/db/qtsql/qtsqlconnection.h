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

private:
    QString m_connectionName;
    QString m_userName;
    bool m_typedLiterals = false;
};

} // namespace db
