// SPDX-License-Identifier: MIT
#include "field.h"

#include "db/databaseerror.h"
#include "db/fieldvalue.h"
#include "db/query.h"

namespace db {

Field::Field(Query *query, int index, QString name, FieldType type, int size)
    : m_query(query), m_index(index), m_name(std::move(name)), m_type(type), m_size(size)
{
}

QVariant Field::value() const
{
    // A field of a query whose columns changed stays readable as an object, but it no
    // longer stands for any column.
    if (!m_query)
        throw DatabaseError(QStringLiteral("Field '%1' no longer belongs to its query").arg(m_name));
    if (!m_query->isActive())
        throw DatabaseError(QStringLiteral("Cannot read field '%1': the query is not open").arg(m_name));
    const int row = m_query->recNo() - 1;
    return row < 0 ? QVariant() : m_query->valueAt(row, m_index);
}

bool Field::isNull() const
{
    return fieldvalue::isNull(value());
}

QString Field::asString() const
{
    return fieldvalue::toString(value(), m_type);
}

double Field::asFloat() const
{
    return fieldvalue::toFloat(value(), m_type);
}

int Field::asInteger() const
{
    return fieldvalue::toInteger(value(), m_type);
}

QDateTime Field::asDateTime() const
{
    return fieldvalue::toDateTime(value(), m_type);
}

QByteArray Field::asBytes() const
{
    return fieldvalue::toBytes(value(), m_type);
}

void Field::setValue(const QVariant &value)
{
    if (!m_query)
        throw DatabaseError(QStringLiteral("Field '%1' no longer belongs to its query").arg(m_name));
    if (!m_query->isActive())
        throw DatabaseError(QStringLiteral("Cannot change field '%1': the query is not open").arg(m_name));
    if (m_query->isEmpty())
        throw DatabaseError(QStringLiteral("Cannot change field '%1': the query has no rows").arg(m_name));
    m_query->setValueAt(m_query->recNo() - 1, m_index, value);
}

} // namespace db
