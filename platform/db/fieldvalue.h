// SPDX-License-Identifier: MIT
#pragma once

#include "dbexport.h"

#include "db/fieldtype.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Conversions between the values a query caches and what fields read and write. Values are
// looked at by what the variant holds, so that a driver that hands over a neighbouring type
// (a qlonglong for an Integer column) still reads right; the field type only matters for
// Bcd text, which is an exact decimal written with '.'. Text typed by people is parsed with
// the process's format settings. Failures raise DatabaseError with the platform's wording.
namespace db::fieldvalue {

VEN111_DB_EXPORT bool isNull(const QVariant &value);

VEN111_DB_EXPORT QString toString(const QVariant &value, FieldType type); // Null -> ""
VEN111_DB_EXPORT double toFloat(const QVariant &value, FieldType type);   // Null -> 0
VEN111_DB_EXPORT int toInteger(const QVariant &value, FieldType type);    // Null -> 0; fractions truncated
VEN111_DB_EXPORT QDateTime toDateTime(const QVariant &value, FieldType type); // Null -> invalid
VEN111_DB_EXPORT QByteArray toBytes(const QVariant &value, FieldType type);   // Null -> empty

// The value to store in a cached column of `type` for an edit; the canonical variant type
// of that column (see fieldtype.h), or a null QVariant for Null.
VEN111_DB_EXPORT QVariant toFieldValue(const QVariant &value, FieldType type);

} // namespace db::fieldvalue
