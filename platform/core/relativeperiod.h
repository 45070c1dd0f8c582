// SPDX-License-Identifier: MIT
#pragma once

#include "coreexport.h"

#include <QDate>
#include <QString>

#include <optional>

namespace core {

// A period named relative to a day ("mes-anterior", "ultimos-30-dias"), as scheduled runs and
// the report window's period menu name them. The day is the server's: the report's dates are
// the server's dates.
struct VEN111_CORE_EXPORT RelativePeriod
{
    enum Kind { MesAnterior, MesAtual, TrimestreAnterior, AnoAtual, UltimosDias };

    Kind kind = MesAnterior;
    int days = 0; // UltimosDias only: how many days, today included

    // The name of the period on the command line.
    QString name() const;

    // The first and the last day of the period that `today` lies in or follows:
    // MesAnterior, the first to the last day of the month before; MesAtual, the first day of
    // the month to today; TrimestreAnterior, the calendar quarter before; AnoAtual, the first
    // of January to today; UltimosDias, the `days` days ending today.
    QDate first(const QDate &today) const;
    QDate last(const QDate &today) const;

    // The period a name gives: one of the four fixed names, or "ultimos-N-dias" with N from 1
    // to 3660; none for anything else (other letter case and blanks included).
    static std::optional<RelativePeriod> fromName(const QString &name);
    // The names fromName() accepts, for messages ("ultimos-N-dias" for the last).
    static QString acceptedNames();
};

} // namespace core
