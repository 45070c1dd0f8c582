// SPDX-License-Identifier: MIT
#include "displayformat.h"

#include "core/dateformat.h"
#include "core/floatformat.h"
#include "core/valuekind.h"

#include <QDateTime>

namespace report {

QString DisplayFormat::apply(const QVariant &value) const
{
    const core::ValueKind kind = core::valueKind(value);
    if (kind == core::ValueKind::Null)
        return QString();
    if (core::isNumberKind(kind))
        return m_format.isEmpty() ? core::floatToStr(value.toDouble()) : m_number.apply(value.toDouble());
    if (kind == core::ValueKind::DateTime || kind == core::ValueKind::Date) {
        const QDateTime dt = value.toDateTime();
        return m_format.isEmpty() ? core::dateTimeToStr(dt) : core::formatDateTime(m_format, dt);
    }
    const QString text = value.toString();
    if (!m_format.isEmpty()) {
        // An exact decimal delivered as text still takes a number format.
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (ok)
            return m_number.apply(number);
    }
    return text;
}

double DisplayFormat::toNumber(const QVariant &value)
{
    const core::ValueKind kind = core::valueKind(value);
    if (kind == core::ValueKind::Null)
        return 0;
    if (core::isNumberKind(kind))
        return value.toDouble();
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return ok ? number : 0;
}

} // namespace report
