// SPDX-License-Identifier: MIT
#include "benchsession.h"

#include "db/database.h"
#include "db/query.h"

#include <QFileInfo>

#include <cstdio>

namespace bench {

std::optional<Target> target(const QString &database)
{
    if (database.startsWith(QLatin1String("postgresql:")))
        return Target{QStringLiteral("POSTGRES"),
                      QStringLiteral("postgres:") +
                          database.section(QLatin1Char('/'), 3).section(QLatin1Char('?'), 0, 0)};
    if (!QFileInfo::exists(database)) {
        std::fprintf(stderr, "%s: no such database\n", qPrintable(database));
        return std::nullopt;
    }
    return Target{QStringLiteral("EMBEDDED"), QFileInfo(database).completeBaseName()};
}

void openReportSession(db::Database &session, const QString &driver, const QString &database)
{
    session.setDatabaseName(QStringLiteral("Bench_") + driver);
    session.setDriverName(driver);
    session.setParams({QStringLiteral("SERVER NAME=") + database, QStringLiteral("USER NAME=DEMO")});
    db::Connection &c = session.connection();
    if (driver == QLatin1String("POSTGRES"))
        c.execute(QStringLiteral("SET ROLE KAVRA_USER"), {});
    c.execute(QStringLiteral("BEGIN KAVRA.SET_NLS_PARAMETERS; END;"), {});
    c.execute(QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(1); END;"), {});
}

QDate lastInvoiceDate(const QString &databaseName)
{
    db::Query ultimo;
    ultimo.setDatabaseName(databaseName);
    ultimo.setSql(QStringLiteral("select max(data_faturamento) from kavra_ven.pedido"));
    ultimo.open();
    return ultimo.field(0).asDateTime().date();
}

void setReportParams(db::Query &query, QDate inicio, QDate fim)
{
    query.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
    query.paramByName(QStringLiteral("CODIGO_REPRESENTANTE")).setAsFloat(0);
    query.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(inicio);
    query.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(fim);
    query.paramByName(QStringLiteral("FILTRAR_EQUIPE")).setAsInteger(0);
}

} // namespace bench
