// SPDX-License-Identifier: MIT
#pragma once

namespace db {

// Types of fields and parameters as the data layer exposes them. Values travel as QVariant:
// Float as double, Integer as int (32 bits), DateTime as QDateTime, String as QString,
// Blob as QByteArray, Bcd as QString holding an exact decimal ("1234.50").
enum class FieldType { Unknown, String, Float, Integer, DateTime, Blob, Bcd };

} // namespace db
