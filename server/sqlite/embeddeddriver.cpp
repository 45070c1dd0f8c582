// SPDX-License-Identifier: MIT
#include "embeddeddriver.h"

#include "embeddedconnection.h"

namespace server {

std::unique_ptr<db::Connection> EmbeddedDriver::connect(const db::ParamList &params)
{
    return EmbeddedConnection::open(db::paramValue(params, QStringLiteral("SERVER NAME")),
                                    db::paramValue(params, QStringLiteral("USER NAME")));
}

bool EmbeddedDriver::opens(const QString &serverName) const
{
    return !serverName.trimmed().isEmpty() && !serverName.contains(QLatin1String("://"));
}

void EmbeddedDriver::install()
{
    if (!db::DriverRegistry::find(QStringLiteral("EMBEDDED")))
        db::DriverRegistry::add(std::make_shared<EmbeddedDriver>());
    db::DriverRegistry::setAlias(QStringLiteral("ORACLE"), QStringLiteral("EMBEDDED"));
}

} // namespace server
