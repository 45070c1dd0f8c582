// SPDX-License-Identifier: MIT
#pragma once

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

bool isNull(const QVariant &value);

QString toString(const QVariant &value, FieldType type);     // Null -> ""
double toFloat(const QVariant &value, FieldType type);       // Null -> 0
int toInteger(const QVariant &value, FieldType type);        // Null -> 0; fractions truncated
QDateTime toDateTime(const QVariant &value, FieldType type); // Null -> invalid
QByteArray toBytes(const QVariant &value, FieldType type);   // Null -> empty

// The value to store in a cached column of `type` for an edit; the canonical variant type
// of that column (see fieldtype.h), or a null QVariant for Null.
QVariant toFieldValue(const QVariant &value, FieldType type);

} // namespace db::fieldvalue
