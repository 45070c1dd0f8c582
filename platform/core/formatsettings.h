// SPDX-License-Identifier: MIT
#pragma once

#include "coreexport.h"

#include <QChar>
#include <QString>
#include <QStringList>

namespace core {

// Process-wide number and date settings, the equivalent of the desktop platform's global
// format settings. Every formatting and parsing routine of core reads them unless it is given
// a FormatSettings of its own. Defaults are Brazilian: ',' decimal, '.' thousands,
// "dd/mm/yyyy" dates and "hh:nn:ss" times, Portuguese month and day names.
// Fields beyond the first six feed the less common date tokens ("t", "mmm", "dddd"...).
struct VEN111_CORE_EXPORT FormatSettings
{
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy"); // platform tokens, see dateformat.h
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    // Names written by the "mmm", "mmmm", "ddd" and "dddd" date tokens; months from January,
    // days from Sunday.
    QStringList shortMonthNames = {QStringLiteral("jan"), QStringLiteral("fev"), QStringLiteral("mar"),
                                   QStringLiteral("abr"), QStringLiteral("mai"), QStringLiteral("jun"),
                                   QStringLiteral("jul"), QStringLiteral("ago"), QStringLiteral("set"),
                                   QStringLiteral("out"), QStringLiteral("nov"), QStringLiteral("dez")};
    QStringList longMonthNames = {
        QStringLiteral("janeiro"), QStringLiteral("fevereiro"), QStringLiteral("março"),
        QStringLiteral("abril"),   QStringLiteral("maio"),      QStringLiteral("junho"),
        QStringLiteral("julho"),   QStringLiteral("agosto"),    QStringLiteral("setembro"),
        QStringLiteral("outubro"), QStringLiteral("novembro"),  QStringLiteral("dezembro")};
    QStringList shortDayNames = {QStringLiteral("dom"), QStringLiteral("seg"), QStringLiteral("ter"),
                                 QStringLiteral("qua"), QStringLiteral("qui"), QStringLiteral("sex"),
                                 QStringLiteral("sáb")};
    QStringList longDayNames = {QStringLiteral("domingo"),      QStringLiteral("segunda-feira"),
                                QStringLiteral("terça-feira"),  QStringLiteral("quarta-feira"),
                                QStringLiteral("quinta-feira"), QStringLiteral("sexta-feira"),
                                QStringLiteral("sábado")};
};

// The process's settings; changes apply to every later call. Like the platform's globals they
// belong to the user-interface thread: change them at start-up, not while other threads format.
VEN111_CORE_EXPORT FormatSettings &formatSettings();

} // namespace core
