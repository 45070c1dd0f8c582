// SPDX-License-Identifier: MIT
#include "relativeperiod.h"

#include <QRegularExpression>

namespace core {

namespace {

constexpr int MaximoDias = 3660; // ten years: more is a typing error, not a period

QDate firstOfMonth(const QDate &day)
{
    return QDate(day.year(), day.month(), 1);
}

// The first day of the calendar quarter `day` lies in.
QDate firstOfQuarter(const QDate &day)
{
    return QDate(day.year(), (day.month() - 1) / 3 * 3 + 1, 1);
}

} // namespace

QString RelativePeriod::name() const
{
    switch (kind) {
    case MesAnterior:
        return QStringLiteral("mes-anterior");
    case MesAtual:
        return QStringLiteral("mes-atual");
    case TrimestreAnterior:
        return QStringLiteral("trimestre-anterior");
    case AnoAtual:
        return QStringLiteral("ano-atual");
    case UltimosDias:
        return QStringLiteral("ultimos-%1-dias").arg(days);
    }
    return {};
}

QDate RelativePeriod::first(const QDate &today) const
{
    switch (kind) {
    case MesAnterior:
        return firstOfMonth(today).addMonths(-1);
    case MesAtual:
        return firstOfMonth(today);
    case TrimestreAnterior:
        return firstOfQuarter(today).addMonths(-3);
    case AnoAtual:
        return QDate(today.year(), 1, 1);
    case UltimosDias:
        return today.addDays(1 - days);
    }
    return {};
}

QDate RelativePeriod::last(const QDate &today) const
{
    switch (kind) {
    case MesAnterior:
        return firstOfMonth(today).addDays(-1);
    case TrimestreAnterior:
        return firstOfQuarter(today).addDays(-1);
    case MesAtual:
    case AnoAtual:
    case UltimosDias:
        return today;
    }
    return {};
}

std::optional<RelativePeriod> RelativePeriod::fromName(const QString &name)
{
    for (Kind kind : {MesAnterior, MesAtual, TrimestreAnterior, AnoAtual}) {
        RelativePeriod period;
        period.kind = kind;
        if (name == period.name())
            return period;
    }
    static const QRegularExpression ultimos(QStringLiteral("^ultimos-([0-9]{1,4})-dias$"));
    const QRegularExpressionMatch match = ultimos.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    RelativePeriod period;
    period.kind = UltimosDias;
    period.days = match.captured(1).toInt();
    if (period.days < 1 || period.days > MaximoDias)
        return std::nullopt;
    return period;
}

QString RelativePeriod::acceptedNames()
{
    return QStringLiteral("mes-anterior, mes-atual, trimestre-anterior, ano-atual ou ultimos-N-dias "
                          "(N de 1 a %1)")
        .arg(MaximoDias);
}

} // namespace core
