// SPDX-License-Identifier: MIT
#include "qtsqlpostgres.h"

#include "qtsqlerror.h"

#include "db/postgres/pgvalue.h"
#include "db/sqlparams.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>

namespace db {
namespace {

void run(QSqlDatabase &database, const QString &sql)
{
    QSqlQuery query(database);
    if (!query.exec(sql))
        throw fromQtSqlError(query.lastError());
}

} // namespace

QString withTypedLiterals(const QString &sql, const ParamValues &params)
{
    const QList<ParamMarker> markers = findParamMarkers(sql);
    QString text = sql;
    // From the last marker back, so that the positions of the earlier ones hold.
    for (auto it = markers.crbegin(); it != markers.crend(); ++it)
        text.replace(it->position, it->length, postgres::typedLiteral(params.value(it->name.toUpper())));
    return text;
}

void setUpPostgresSession(QSqlDatabase &database)
{
    run(database, QStringLiteral("SET standard_conforming_strings = on"));
    run(database, QStringLiteral("SET DateStyle = 'ISO, YMD'"));
    QSqlQuery zone(database);
    if (zone.exec(QStringLiteral("SET TimeZone = ") +
                  postgres::quotedText(QString::fromUtf8(QTimeZone::systemTimeZoneId()))))
        return;
    // A zone the server does not know by name: its offset now.
    const int seconds = QDateTime::currentDateTime().offsetFromUtc();
    const int minutes = qAbs(seconds) / 60;
    run(database, QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                      .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                      .arg(minutes % 60, 2, 10, QLatin1Char('0')));
}

} // namespace db
