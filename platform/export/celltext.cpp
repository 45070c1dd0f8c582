// SPDX-License-Identifier: MIT
#include "celltext.h"

#include "core/dateformat.h"
#include "core/floatformat.h"
#include "db/field.h"

namespace exporting {

QString fieldDisplayText(const db::Field &field, const QString &displayFormat)
{
    if (displayFormat.isEmpty() || field.isNull())
        return field.asString();
    switch (field.type()) {
    case db::FieldType::Float:
    case db::FieldType::Integer:
    case db::FieldType::Bcd:
        return core::formatFloat(displayFormat, field.asFloat());
    case db::FieldType::DateTime:
        return core::formatDateTime(displayFormat, field.asDateTime());
    default:
        return field.asString();
    }
}

} // namespace exporting
