// SPDX-License-Identifier: MIT
#pragma once

#include "db/fieldtype.h"

#include <QByteArray>
#include <QVariant>

namespace db::postgres {

// PostgreSQL's type numbers (pg_type.oid) that the client knows by name.
namespace oid {
constexpr unsigned Unknown = 0; // the server infers the type from where the parameter stands
constexpr unsigned Bool = 16;
constexpr unsigned Bytea = 17;
constexpr unsigned Int8 = 20;
constexpr unsigned Int2 = 21;
constexpr unsigned Int4 = 23;
constexpr unsigned Text = 25;
constexpr unsigned Float4 = 700;
constexpr unsigned Float8 = 701;
constexpr unsigned Bpchar = 1042;
constexpr unsigned Varchar = 1043;
constexpr unsigned Date = 1082;
constexpr unsigned Timestamp = 1114;
constexpr unsigned TimestampTz = 1184;
constexpr unsigned Numeric = 1700;
} // namespace oid

// A parameter value as it goes over the wire, with the type it is declared with.
struct WireParam
{
    unsigned type = oid::Unknown;
    QByteArray data; // text form, or bytes when binary
    bool null = true;
    bool binary = false;
};

// The server's form of a client value. Numbers of any C++ type go as numeric (the ERP's key
// columns are numeric, and a parameter of another type would keep their indexes out of use);
// dates and date-times as timestamp without time zone holding the client's wall-clock time
// (the session's TimeZone is the client's); text as text, where the empty text is a Null of
// type text, as Oracle holds '' to be Null; bytes as bytea. A Null of a known type keeps the
// type; a value of no type at all is a Null the server types from where it stands.
WireParam wireParam(const QVariant &value);

// The same value written into the statement's text as a literal of the type wireParam gives
// it: '1.5'::numeric, '2026-11-01 00:00:00'::timestamp, 'it''s'::text, decode('00ff', 'hex'),
// NULL::numeric for a typed Null, and a bare quoted text or NULL for a value of no type.
// Quotes are doubled, which is all a literal needs with standard_conforming_strings on.
QString typedLiteral(const QVariant &value);

// `text` between single quotes, each quote in it doubled.
QString quotedText(const QString &text);

// How a result column of this type reaches the data layer.
FieldType fieldTypeFor(unsigned type, bool exactNumeric);

// A result value from its text form. numeric becomes a double (as the platform delivers
// figures) or, when exact, the decimal's text (FieldType::Bcd); timestamps become local
// QDateTimes; the empty text is Null, as in Oracle.
QVariant clientValue(unsigned type, const char *text, int length, bool exactNumeric);

} // namespace db::postgres
