// SPDX-License-Identifier: MIT
#include "postgresdriver.h"

#include "postgresconnection.h"

#include "db/postgres/pgconnection.h"

namespace server::postgres {

std::unique_ptr<db::Connection> PostgresDriver::connect(const db::ParamList &params)
{
    return PostgresConnection::open(db::paramValue(params, QStringLiteral("SERVER NAME")),
                                    db::paramValue(params, QStringLiteral("USER NAME")),
                                    db::paramValue(params, QStringLiteral("PASSWORD")));
}

bool PostgresDriver::opens(const QString &serverName) const
{
    return db::postgres::isConnectionUri(serverName);
}

void PostgresDriver::install()
{
    if (!db::DriverRegistry::find(QStringLiteral("POSTGRES")))
        db::DriverRegistry::add(std::make_shared<PostgresDriver>());
}

} // namespace server::postgres
