// SPDX-License-Identifier: MIT
#include "param.h"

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
    switch (v.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        setAsFloat(v.toDouble());
        return;
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        setAsInteger(v.toInt());
        return;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        // Wider whole numbers go as Integer when they fit, as Float otherwise, so that no
        // digit is cut off.
        bool ok = false;
        const qlonglong n = v.toLongLong(&ok);
        if (ok && n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            setAsInteger(int(n));
        else
            setAsFloat(v.toDouble());
        return;
    }
    case QMetaType::QDate:
        setAsDate(v.toDate());
        return;
    case QMetaType::QDateTime:
        setAsDateTime(v.toDateTime());
        return;
    case QMetaType::QString:
    case QMetaType::QChar:
        setAsString(v.toString());
        return;
    case QMetaType::QByteArray:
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
