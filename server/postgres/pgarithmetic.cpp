// SPDX-License-Identifier: MIT
// Oracle's arithmetic on PostgreSQL, as operators and functions of the schema "ora": the
// dialect writes every binary + - * / as OPERATOR(ora.x) (see rewriteOperators).
//   - NUMBER is numeric; a product or quotient of 1E126 or more is ORA-01426, as NUMBER's range
//     ends there; integers never divide as integers;
//   - a date plus or minus a number adds days, fractions being hours, minutes and seconds; a
//     date minus a date is the number of days between them; a date plus a date is ORA-00975;
//   - text meeting a number is converted to a number with the session's decimal character,
//     ORA-01722 when it is none;
//   - ADD_MONTHS and LAST_DAY, CAST to NUMBER(p, s) and to VARCHAR2(n) or CHAR(n).
// Functions that raise are STABLE, never IMMUTABLE: the planner would fold a constant call
// and raise while planning, before the row that needs it (or when no row does).
#include "pgfunctions.h"

namespace server::postgres {
namespace {

const char *const statements[] = {
    // NUMBER's range: magnitudes below 1E126.
    R"(CREATE FUNCTION ora.number_in_range(numeric) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE WHEN abs($1) >= 1e126 THEN ora.raise_numeric('ORA-01426: numeric overflow') ELSE $1 END
       $$)",

    // Numbers. Sums and differences stay within the range as long as their operands do, up
    // to a factor of two that no figure of the ERP comes near; they stay plain, so that the
    // planner inlines them into the built-in operators.
    R"(CREATE FUNCTION ora.add(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT $1 + $2 $$)",
    R"(CREATE FUNCTION ora.sub(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT $1 - $2 $$)",
    R"(CREATE FUNCTION ora.mul(numeric, numeric) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.number_in_range($1 * $2) $$)",
    R"(CREATE FUNCTION ora.div(numeric, numeric) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.number_in_range($1 / $2) $$)",

    // Dates: days, to the second.
    R"(CREATE FUNCTION ora.add(timestamp, numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT ($1 + round($2 * 86400) * interval '1 second')::timestamp(0) $$)",
    R"(CREATE FUNCTION ora.add(numeric, timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT ($2 + round($1 * 86400) * interval '1 second')::timestamp(0) $$)",
    R"(CREATE FUNCTION ora.sub(timestamp, numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT ($1 - round($2 * 86400) * interval '1 second')::timestamp(0) $$)",
    R"(CREATE FUNCTION ora.sub(timestamp, timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT trim_scale(extract(epoch FROM $1 - $2) / 86400) $$)",
    R"(CREATE FUNCTION ora.add(timestamp, timestamp) RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.raise_timestamp('ORA-00975: date + date not allowed') $$)",
    // A date where a number is due (n - date, date * n, date / n).
    R"(CREATE FUNCTION ora.number_expected(timestamp, numeric) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.raise_numeric('ORA-00932: inconsistent datatypes: expected NUMBER got DATE') $$)",
    R"(CREATE FUNCTION ora.number_expected(numeric, timestamp) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.raise_numeric('ORA-00932: inconsistent datatypes: expected NUMBER got DATE') $$)",
    R"(CREATE FUNCTION ora.number_expected(timestamp, timestamp) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.raise_numeric('ORA-00932: inconsistent datatypes: expected NUMBER got DATE') $$)",

    // Text meeting a number or a date in arithmetic is a number.
    R"(CREATE FUNCTION ora.add(text, numeric) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.to_number($1) + $2 $$)",
    R"(CREATE FUNCTION ora.add(numeric, text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT $1 + ora.to_number($2) $$)",
    R"(CREATE FUNCTION ora.add(text, text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.to_number($1) + ora.to_number($2) $$)",
    R"(CREATE FUNCTION ora.add(timestamp, text) RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.add($1, ora.to_number($2)) $$)",
    R"(CREATE FUNCTION ora.add(text, timestamp) RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.add(ora.to_number($1), $2) $$)",
    R"(CREATE FUNCTION ora.sub(text, numeric) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.to_number($1) - $2 $$)",
    R"(CREATE FUNCTION ora.sub(numeric, text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT $1 - ora.to_number($2) $$)",
    R"(CREATE FUNCTION ora.sub(text, text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.to_number($1) - ora.to_number($2) $$)",
    R"(CREATE FUNCTION ora.sub(timestamp, text) RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.sub($1, ora.to_number($2)) $$)",
    R"(CREATE FUNCTION ora.mul(text, numeric) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.mul(ora.to_number($1), $2) $$)",
    R"(CREATE FUNCTION ora.mul(numeric, text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.mul($1, ora.to_number($2)) $$)",
    R"(CREATE FUNCTION ora.mul(text, text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.mul(ora.to_number($1), ora.to_number($2)) $$)",
    R"(CREATE FUNCTION ora.div(text, numeric) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.div(ora.to_number($1), $2) $$)",
    R"(CREATE FUNCTION ora.div(numeric, text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.div($1, ora.to_number($2)) $$)",
    R"(CREATE FUNCTION ora.div(text, text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.div(ora.to_number($1), ora.to_number($2)) $$)",

    // ADD_MONTHS(D, N): the same day N months on (N truncated), or the month's last day when D
    // is the last day of its month or the new month is shorter; the time of day stays.
    R"(CREATE FUNCTION ora.add_months(timestamp, numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
       SELECT (CASE
                 WHEN date_trunc('day', $1) = date_trunc('month', $1) + interval '1 month' - interval '1 day'
                   THEN date_trunc('month', $1) + (trunc($2) + 1) * interval '1 month' - interval '1 day'
                        + ($1 - date_trunc('day', $1))
                 ELSE $1 + trunc($2) * interval '1 month'
               END)::timestamp(0)
       $$)",
    R"(CREATE FUNCTION ora.add_months(text, numeric) RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.add_months(ora.to_date($1), $2) $$)",
    // LAST_DAY(D): the last day of D's month, at D's time of day.
    R"(CREATE FUNCTION ora.last_day(timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
       SELECT (date_trunc('month', $1) + interval '1 month' - interval '1 day'
               + ($1 - date_trunc('day', $1)))::timestamp(0)
       $$)",
    R"(CREATE FUNCTION ora.last_day(text) RETURNS timestamp LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.last_day(ora.to_date($1)) $$)",

    // CAST(X AS NUMBER(P, S)): rounded to S decimals; ORA-01438 when more than P - S digits
    // are left before the point. Text is read as TO_NUMBER reads it (ORA-01722).
    R"(CREATE FUNCTION ora.cast_number(numeric, numeric DEFAULT NULL, numeric DEFAULT 0) RETURNS numeric
       LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE
                WHEN $2 IS NULL THEN $1
                WHEN abs(round($1, trunc($3)::integer)) >= power(10::numeric, $2 - trunc($3))
                  THEN ora.raise_numeric('ORA-01438: value larger than specified precision allowed for this column')
                ELSE round($1, trunc($3)::integer)
              END
       $$)",
    R"(CREATE FUNCTION ora.cast_number(text, numeric DEFAULT NULL, numeric DEFAULT 0) RETURNS numeric
       LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT ora.cast_number(ora.to_number($1), $2, $3) $$)",
    // CAST(X AS VARCHAR2(N)), or CHAR(N) when BLANK_PADDED is 1 (blanks up to N bytes):
    // ORA-25137 when the text is longer than N bytes.
    R"(CREATE FUNCTION ora.cast_text(text, numeric, numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE
                WHEN octet_length($1) > $2 THEN ora.raise_text('ORA-25137: Data value out of range')
                WHEN $3 = 1 THEN $1 || repeat(' ', ($2 - octet_length($1))::integer)
                ELSE $1
              END
       $$)",
};

// The operators the dialect writes as OPERATOR(ora.x), one per pair of operand types.
QStringList operatorStatements()
{
    struct Operator
    {
        const char *symbol;
        const char *function;
        const char *left;
        const char *right;
    };
    static const Operator operators[] = {
        {"+", "add", "numeric", "numeric"},
        {"+", "add", "timestamp", "numeric"},
        {"+", "add", "numeric", "timestamp"},
        {"+", "add", "timestamp", "timestamp"},
        {"+", "add", "text", "numeric"},
        {"+", "add", "numeric", "text"},
        {"+", "add", "text", "text"},
        {"+", "add", "timestamp", "text"},
        {"+", "add", "text", "timestamp"},
        {"-", "sub", "numeric", "numeric"},
        {"-", "sub", "timestamp", "numeric"},
        {"-", "sub", "timestamp", "timestamp"},
        {"-", "sub", "text", "numeric"},
        {"-", "sub", "numeric", "text"},
        {"-", "sub", "text", "text"},
        {"-", "sub", "timestamp", "text"},
        {"*", "mul", "numeric", "numeric"},
        {"*", "mul", "text", "numeric"},
        {"*", "mul", "numeric", "text"},
        {"*", "mul", "text", "text"},
        {"/", "div", "numeric", "numeric"},
        {"/", "div", "text", "numeric"},
        {"/", "div", "numeric", "text"},
        {"/", "div", "text", "text"},
        // a date where a number is due
        {"-", "number_expected", "numeric", "timestamp"},
        {"*", "number_expected", "timestamp", "numeric"},
        {"*", "number_expected", "numeric", "timestamp"},
        {"*", "number_expected", "timestamp", "timestamp"},
        {"/", "number_expected", "timestamp", "numeric"},
        {"/", "number_expected", "numeric", "timestamp"},
        {"/", "number_expected", "timestamp", "timestamp"},
    };
    QStringList out;
    for (const Operator &o : operators)
        out << QStringLiteral("CREATE OPERATOR ora.%1 (LEFTARG = %3, RIGHTARG = %4, FUNCTION = ora.%2)")
                   .arg(QLatin1String(o.symbol), QLatin1String(o.function), QLatin1String(o.left),
                        QLatin1String(o.right));
    return out;
}

} // namespace

QStringList arithmeticStatements()
{
    QStringList out;
    for (const char *sql : statements)
        out << QString::fromUtf8(sql);
    return out + operatorStatements();
}

} // namespace server::postgres
