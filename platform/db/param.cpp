// SPDX-License-Identifier: MIT
#include "param.h"

#include "core/valuekind.h"
#include "db/databaseerror.h"

#include <limits>

namespace db {

void Param::setAsFloat(double v)
{
    m_type = FieldType::Float;
    m_value = v;
}

void Param::setAsInteger(int v)
{
    m_type = FieldType::Integer;
    m_value = v;
}

void Param::setAsDate(QDate v)
{
    setAsDateTime(QDateTime(v, QTime(0, 0)));
}

void Param::setAsDateTime(const QDateTime &v)
{
    m_type = FieldType::DateTime;
    m_value = v.isValid() ? QVariant(v) : QVariant();
}

void Param::setAsString(const QString &v)
{
    // The server knows no empty text: it stores and compares '' as NULL.
    m_type = FieldType::String;
    m_value = v.isEmpty() ? QVariant() : QVariant(v);
}

void Param::setValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull()) {
        clear();
        return;
    }
    const int typeId = v.metaType().id();
    switch (core::valueKind(typeId)) {
    case core::ValueKind::Decimal:
        setAsFloat(v.toDouble());
        return;
    case core::ValueKind::Bool:
        setAsInteger(v.toBool() ? 1 : 0);
        return;
    case core::ValueKind::Integer: {
        // Wider whole numbers go as Integer when they fit, as Float otherwise, so that no
        // digit is cut off.
        if (!core::isWideInteger(typeId)) {
            setAsInteger(v.toInt());
            return;
        }
        bool ok = false;
        qint64 n = 0;
        if (core::isUnsignedInteger(typeId)) {
            const quint64 u = v.toULongLong(&ok);
            ok = ok && u <= quint64(std::numeric_limits<int>::max());
            n = qint64(u);
        } else {
            n = v.toLongLong(&ok);
            ok = ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max();
        }
        if (ok)
            setAsInteger(int(n));
        else
            setAsFloat(v.toDouble());
        return;
    }
    case core::ValueKind::Date:
        setAsDate(v.toDate());
        return;
    case core::ValueKind::DateTime:
        setAsDateTime(v.toDateTime());
        return;
    case core::ValueKind::Text:
        setAsString(v.toString());
        return;
    case core::ValueKind::Bytes:
        m_type = FieldType::Blob;
        m_value = v.toByteArray();
        return;
    default:
        throw DatabaseError(QStringLiteral("Parameter '%1' cannot take a value of type %2")
                                .arg(m_name, QString::fromLatin1(v.metaType().name())));
    }
}

void Param::clear()
{
    m_value = QVariant();
}

} // namespace db
