// SPDX-License-Identifier: MIT
#pragma once

#include "coreexport.h"

#include <QVariant>

namespace core {

// What a variant's type holds, for code that treats values by kind rather than by C++ type:
// drivers binding parameters, fields reading values, devices writing them, formats showing
// them. Every integer type of any width or sign is an Integer, char types included (they
// are numbers in a variant, as in C++); QChar is Text.
enum class ValueKind {
    Null,     // no type, or std::nullptr_t
    Bool,     // bool
    Integer,  // char, signed char, unsigned char, short, int, long, long long and unsigned ones
    Decimal,  // a number with a fraction: double, float
    Text,     // QString, QChar
    Bytes,    // QByteArray
    Date,     // QDate
    DateTime, // QDateTime
    Time,     // QTime
    Other,    // anything else (lists, maps, user types)
};

VEN111_CORE_EXPORT ValueKind valueKind(int typeId);
// The kind of the value's type; Null for an invalid or null variant whatever its type.
VEN111_CORE_EXPORT ValueKind valueKind(const QVariant &value);

// Integer types whose values may not fit in 32 signed bits (unsigned int, long, long long and
// their unsigned types): readers that keep 32 bits take them another way.
VEN111_CORE_EXPORT bool isWideInteger(int typeId);
// Unsigned integer types (unsigned char, ..., unsigned long long): their values above the
// signed range are read with toULongLong().
VEN111_CORE_EXPORT bool isUnsignedInteger(int typeId);

// Integer and Decimal.
inline bool isNumberKind(ValueKind kind)
{
    return kind == ValueKind::Integer || kind == ValueKind::Decimal;
}

} // namespace core
