// SPDX-License-Identifier: MIT
#include "displayformat.h"

#include "core/dateformat.h"
#include "core/floatformat.h"

#include <QDateTime>

namespace report {

namespace {

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

QString DisplayFormat::apply(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (isNumber(value))
        return m_format.isEmpty() ? core::floatToStr(value.toDouble()) : m_number.apply(value.toDouble());
    if (value.typeId() == QMetaType::QDateTime || value.typeId() == QMetaType::QDate) {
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
    if (!value.isValid() || value.isNull())
        return 0;
    if (isNumber(value))
        return value.toDouble();
    bool ok = false;
    const double number = value.toString().toDouble(&ok);
    return ok ? number : 0;
}

} // namespace report
