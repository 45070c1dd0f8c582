// SPDX-License-Identifier: MIT
#pragma once

#include "dbexport.h"

#include "db/fieldtype.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace db {

// A named parameter of a query. One Param stands for every occurrence of its name.
class VEN111_DB_EXPORT Param
{
public:
    Param() = default;
    explicit Param(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    FieldType type() const { return m_type; }
    const QVariant &value() const { return m_value; }
    bool isNull() const { return m_value.isNull(); }

    void setAsFloat(double v);
    void setAsInteger(int v);
    void setAsDate(QDate v);                // midnight of that day; an invalid date is Null
    void setAsDateTime(const QDateTime &v); // an invalid date-time is Null
    void setAsString(const QString &v);     // the empty string is sent as Null
    // Type taken from the variant: floating point -> Float; whole numbers and booleans ->
    // Integer (Float when too wide for 32 bits); QDate/QDateTime -> DateTime; QString ->
    // String; QByteArray -> Blob; a null variant -> clear(). Other types raise DatabaseError
    // and leave the parameter unchanged.
    void setValue(const QVariant &v);
    void clear(); // Null, type kept

private:
    friend class Query; // renames a kept parameter to the spelling of the new SQL
    QString m_name;
    FieldType m_type = FieldType::Unknown;
    QVariant m_value;
};

} // namespace db
