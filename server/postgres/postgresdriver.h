// SPDX-License-Identifier: MIT
#pragma once

#include "db/driver.h"

namespace server::postgres {

// The ERP on a PostgreSQL server as a platform/db driver named "POSTGRES". Its parameters:
// "SERVER NAME" is the database's libpq URI (postgresql://...), "USER NAME" the login role
// (it wins over a user in the URI), "PASSWORD" the role's password when the host asked for
// one; without it libpq's own sources apply (PGPASSWORD, ~/.pgpass).
class PostgresDriver : public db::Driver
{
public:
    QString name() const override { return QStringLiteral("POSTGRES"); }
    std::unique_ptr<db::Connection> connect(const db::ParamList &params) override;
    // A libpq URI: postgresql://... or postgres://...
    bool opens(const QString &serverName) const override;
    bool reachesServer() const override { return true; }

    // Registers the driver. Safe to call repeatedly.
    static void install();
};

} // namespace server::postgres
