// SPDX-License-Identifier: MIT
#include "qtsqlpostgres.h"

#include "qtsqlerror.h"

#include "db/sqlparams.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimeZone>

#include <cmath>

namespace db {
namespace {

QString quoted(const QString &text)
{
    QString literal = text;
    literal.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + literal + QLatin1Char('\'');
}

QString typedNull(int metaType)
{
    switch (metaType) {
    case QMetaType::QString:
    case QMetaType::QChar:
        return QStringLiteral("NULL::text");
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return QStringLiteral("NULL::timestamp");
    case QMetaType::QByteArray:
        return QStringLiteral("NULL::bytea");
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        return QStringLiteral("NULL::numeric");
    default:
        return QStringLiteral("NULL");
    }
}

QString timestampLiteral(const QDateTime &value)
{
    const QDateTime local = value.timeSpec() == Qt::LocalTime ? value : value.toLocalTime();
    const QString format = local.time().msec() != 0 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")
                                                    : QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return quoted(local.toString(format)) + QLatin1String("::timestamp");
}

QString literal(const QVariant &value)
{
    if (!value.isValid())
        return QStringLiteral("NULL");
    if (value.isNull())
        return typedNull(value.typeId());
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QChar: {
        const QString text = value.toString();
        return text.isEmpty() ? typedNull(QMetaType::QString) : quoted(text) + QLatin1String("::text");
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            return quoted(std::isnan(number) ? QStringLiteral("NaN")
                          : number > 0       ? QStringLiteral("Infinity")
                                             : QStringLiteral("-Infinity")) +
                   QLatin1String("::numeric");
        return quoted(QString::number(number, 'g', QLocale::FloatingPointShortest)) +
               QLatin1String("::numeric");
    }
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
        return quoted(value.toString()) + QLatin1String("::numeric");
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("'1'::numeric") : QStringLiteral("'0'::numeric");
    case QMetaType::QDate:
        return timestampLiteral(value.toDate().startOfDay());
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        return dateTime.isValid() ? timestampLiteral(dateTime) : typedNull(QMetaType::QDateTime);
    }
    case QMetaType::QByteArray:
        return QStringLiteral("decode('%1', 'hex')").arg(QString::fromLatin1(value.toByteArray().toHex()));
    default:
        // Of no type the server knows: the server reads the text for the place it stands in.
        return value.canConvert<QString>() ? quoted(value.toString()) : QStringLiteral("NULL");
    }
}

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
        text.replace(it->position, it->length, literal(params.value(it->name.toUpper())));
    return text;
}

void setUpPostgresSession(QSqlDatabase &database)
{
    run(database, QStringLiteral("SET standard_conforming_strings = on"));
    run(database, QStringLiteral("SET DateStyle = 'ISO, YMD'"));
    QSqlQuery zone(database);
    if (zone.exec(QStringLiteral("SET TimeZone = ") +
                  quoted(QString::fromUtf8(QTimeZone::systemTimeZoneId()))))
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
