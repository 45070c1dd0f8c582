// SPDX-License-Identifier: MIT
// Oracle's built-in functions that PostgreSQL spells or behaves otherwise, as functions of
// the schema "ora" (the dialect calls them by their qualified names). Simple ones are SQL
// functions the planner inlines; none has an EXCEPTION block (that would make queries using
// it run without parallel workers), and none that raises is IMMUTABLE (the planner would fold
// a constant call and raise while planning, before the row that needs it).
#include "pgfunctions.h"

#include "pgschema.h"

namespace server::postgres {
namespace {

const char *const statements[] = {
    R"(CREATE SCHEMA ora)",
    R"(GRANT USAGE ON SCHEMA ora TO PUBLIC)",

    // FROM DUAL.
    R"(CREATE TABLE ora."DUAL" ("DUMMY" varchar(1)))",
    R"(INSERT INTO ora."DUAL" VALUES ('X'))",
    R"(GRANT SELECT ON ora."DUAL" TO PUBLIC)",

    // The schema's version, which a connection checks.
    R"(CREATE FUNCTION ora.schema_version() RETURNS integer LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT %VERSION% $$)",

    // The session's national-language settings, as KAVRA.SET_NLS_PARAMETERS sets them:
    // decimal character then group separator, and the date format.
    R"(CREATE FUNCTION ora.nls_numeric_characters() RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT coalesce(nullif(current_setting('ven111.nls_numeric_characters', true), ''), ',.') $$)",
    R"(CREATE FUNCTION ora.nls_date_format() RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT coalesce(nullif(current_setting('ven111.nls_date_format', true), ''), 'DD/MM/YYYY') $$)",

    // ORA-01722, raised where a text is not a number. STABLE, so that a constant call is
    // not evaluated while planning.
    R"(CREATE FUNCTION ora.invalid_number() RETURNS numeric LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
       BEGIN
           RAISE EXCEPTION USING ERRCODE = 'invalid_text_representation', MESSAGE = 'invalid number';
       END $$)",

    // Oracle's errors ("ORA-01426: numeric overflow"), raised where an expression needs a
    // value of each type.
    R"(CREATE FUNCTION ora.raise_numeric(text) RETURNS numeric LANGUAGE plpgsql STABLE PARALLEL SAFE
       AS $$ BEGIN RAISE EXCEPTION '%', $1; END $$)",
    R"(CREATE FUNCTION ora.raise_text(text) RETURNS text LANGUAGE plpgsql STABLE PARALLEL SAFE
       AS $$ BEGIN RAISE EXCEPTION '%', $1; END $$)",
    R"(CREATE FUNCTION ora.raise_timestamp(text) RETURNS timestamp LANGUAGE plpgsql STABLE PARALLEL SAFE
       AS $$ BEGIN RAISE EXCEPTION '%', $1; END $$)",

    // USER: the session's user, in upper case. After SET ROLE, current_user is the role.
    R"(CREATE FUNCTION ora.user_name() RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT upper(session_user::text) $$)",

    // SYSDATE: the session's local time to the second (the client sets the session's time
    // zone to its own), shifted by the server parameter AJUSTE_RELOGIO_SEGUNDOS, which tests
    // use to try clients whose clock differs from the server's. A definer function: no
    // session needs to read the parameters to know the time.
    R"(CREATE FUNCTION ora.sysdate() RETURNS timestamp(0) LANGUAGE sql STABLE PARALLEL SAFE
       SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
       SELECT date_trunc('second', localtimestamp)
              + coalesce((SELECT p."VALOR" FROM "KAVRA"."PARAMETRO_SERVIDOR" p
                           WHERE p."NOME" = 'AJUSTE_RELOGIO_SEGUNDOS'), '0')::numeric * interval '1 second'
       $$)",

    // Oracle's implicit conversion to text (TO_CHAR without a format): numbers without a
    // leading zero before the decimal character (",5"), without trailing zeros, with the
    // session's decimal character; dates in the session's date format.
    R"(CREATE FUNCTION ora.text(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT $1 $$)",
    R"(CREATE FUNCTION ora.text(numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT replace(regexp_replace(trim_scale($1)::text, '^(-?)0\.', '\1.'), '.',
                      substr(ora.nls_numeric_characters(), 1, 1))
       $$)",
    R"(CREATE FUNCTION ora.text(timestamp) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT to_char($1, ora.nls_date_format()) $$)",

    // TO_NUMBER: numbers pass through; text is read with the session's decimal character
    // (blanks around, a sign, an exponent), anything else is ORA-01722.
    R"(CREATE FUNCTION ora.to_number(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT $1 $$)",
    R"(CREATE FUNCTION ora.to_number(text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE
                WHEN $1 IS NULL THEN NULL
                WHEN btrim($1) ~ ('^[+-]?([0-9]+([' || substr(ora.nls_numeric_characters(), 1, 1)
                                  || '][0-9]*)?|[' || substr(ora.nls_numeric_characters(), 1, 1)
                                  || '][0-9]+)([eE][+-]?[0-9]+)?$')
                  THEN replace(btrim($1), substr(ora.nls_numeric_characters(), 1, 1), '.')::numeric
                ELSE ora.invalid_number()
              END
       $$)",
    // With a format: group separators (G, or ',' with '.' as decimal point) are dropped and D
    // is the session's decimal character.
    R"(CREATE FUNCTION ora.to_number(text, text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE
                WHEN $1 IS NULL OR $2 IS NULL THEN NULL
                WHEN upper($2) ~ '[DG]'
                  THEN ora.to_number(replace($1, substr(ora.nls_numeric_characters(), 2, 1), ''))
                ELSE ora.to_number(replace(replace($1, ',', ''), '.', substr(ora.nls_numeric_characters(), 1, 1)))
              END
       $$)",

    // TO_DATE: dates pass through; text is read with the format (the session's date format
    // when none is given). Read in UTC, so that no local time-zone gap moves a date.
    R"(CREATE FUNCTION ora.to_date(timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT date_trunc('second', $1) $$)",
    R"(CREATE FUNCTION ora.to_date(text, text) RETURNS timestamp(0) LANGUAGE sql STABLE PARALLEL SAFE
       SET TimeZone = 'UTC' AS $$
       SELECT (to_timestamp($1, $2) AT TIME ZONE 'UTC')::timestamp(0)
       $$)",
    R"(CREATE FUNCTION ora.to_date(text) RETURNS timestamp(0) LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.to_date($1, ora.nls_date_format()) $$)",

    // TO_CHAR. Numbers with a format model ('FM00000', '09', '999G990D00'): PostgreSQL's
    // models are Oracle's; D and G are the session's characters. Dates with a date model.
    // Text is a number (for a number model) or a date (for a date model) first.
    R"(CREATE FUNCTION ora.to_char(numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.text($1) $$)",
    R"(CREATE FUNCTION ora.to_char(numeric, text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE
                WHEN upper($2) ~ '[DG]'
                  THEN translate(to_char($1, $2), '.,', ora.nls_numeric_characters())
                ELSE to_char($1, $2)
              END
       $$)",
    R"(CREATE FUNCTION ora.to_char(timestamp) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.text($1) $$)",
    R"(CREATE FUNCTION ora.to_char(timestamp, text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT to_char($1, $2) $$)",
    R"(CREATE FUNCTION ora.to_char(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT $1 $$)",
    R"(CREATE FUNCTION ora.to_char(text, text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE
                WHEN upper($2) ~ '^(FM)?[-+0-9,.$BCDGLMIPRSUVX]+(EEEE)?$'
                  THEN ora.to_char(ora.to_number($1), $2)
                ELSE ora.to_char(ora.to_date($1), $2)
              END
       $$)",

    // TRUNC and ROUND of numbers (toward zero / half away from zero, at N places) and of
    // dates (to the unit, 'DD' by default; 'D' is the week's first day, a Sunday).
    R"(CREATE FUNCTION ora.trunc(numeric, numeric DEFAULT 0) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT trunc($1, trunc($2)::integer) $$)",
    R"(CREATE FUNCTION ora.round(numeric, numeric DEFAULT 0) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT round($1, trunc($2)::integer) $$)",
    R"(CREATE FUNCTION ora.date_unit(text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
       SELECT CASE upper($1)
                WHEN 'DD' THEN 'day' WHEN 'DDD' THEN 'day' WHEN 'J' THEN 'day'
                WHEN 'MM' THEN 'month' WHEN 'MON' THEN 'month' WHEN 'MONTH' THEN 'month' WHEN 'RM' THEN 'month'
                WHEN 'YYYY' THEN 'year' WHEN 'YYY' THEN 'year' WHEN 'YY' THEN 'year' WHEN 'Y' THEN 'year'
                WHEN 'YEAR' THEN 'year' WHEN 'SYYYY' THEN 'year' WHEN 'RRRR' THEN 'year' WHEN 'RR' THEN 'year'
                WHEN 'Q' THEN 'quarter'
                WHEN 'HH' THEN 'hour' WHEN 'HH12' THEN 'hour' WHEN 'HH24' THEN 'hour'
                WHEN 'MI' THEN 'minute'
                WHEN 'IW' THEN 'week'
                WHEN 'D' THEN 'sunday' WHEN 'DY' THEN 'sunday' WHEN 'DAY' THEN 'sunday'
              END
       $$)",
    R"(CREATE FUNCTION ora.trunc(timestamp, text DEFAULT 'DD') RETURNS timestamp(0) LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE ora.date_unit($2)
                WHEN 'sunday' THEN date_trunc('day', $1) - extract(dow FROM $1)::integer * interval '1 day'
                ELSE date_trunc(ora.date_unit($2), $1)
              END
       $$)",
    R"(CREATE FUNCTION ora.round(timestamp, text DEFAULT 'DD') RETURNS timestamp(0) LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE ora.date_unit($2)
                WHEN 'day' THEN date_trunc('day', $1 + interval '12 hours')
                WHEN 'hour' THEN date_trunc('hour', $1 + interval '30 minutes')
                WHEN 'minute' THEN date_trunc('minute', $1 + interval '30 seconds')
                WHEN 'month' THEN date_trunc('month', $1)
                                  + CASE WHEN extract(day FROM $1) >= 16 THEN interval '1 month' ELSE interval '0' END
                WHEN 'year' THEN date_trunc('year', $1)
                                 + CASE WHEN extract(month FROM $1) >= 7 THEN interval '1 year' ELSE interval '0' END
                ELSE ora.trunc($1, $2)
              END
       $$)",

    // MOD(A, B): the sign follows A; MOD(A, 0) is A.
    R"(CREATE FUNCTION ora.mod(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT CASE WHEN $2 = 0 THEN $1 ELSE mod($1, $2) END $$)",

    // Text functions: characters, not bytes; a result of '' is Null.
    R"(CREATE FUNCTION ora.substr(text, numeric, numeric DEFAULT NULL) RETURNS text
       LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
       DECLARE
           p integer := trunc($2);
           n integer := char_length($1);
       BEGIN
           IF $1 IS NULL OR $2 IS NULL THEN RETURN NULL; END IF;
           IF p = 0 THEN p := 1; END IF;
           IF p < 0 THEN p := n + p + 1; END IF;
           IF p < 1 OR p > n THEN RETURN NULL; END IF;
           IF $3 IS NULL THEN RETURN nullif(substr($1, p), ''); END IF;
           IF trunc($3) < 1 THEN RETURN NULL; END IF;
           RETURN nullif(substr($1, p, trunc($3)::integer), '');
       END $$)",
    R"(CREATE FUNCTION ora.instr(text, text, numeric DEFAULT 1, numeric DEFAULT 1) RETURNS numeric
       LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
       DECLARE
           n integer := char_length($1);
           m integer := char_length($2);
           p integer := trunc($3);
           k integer := trunc($4);
           found integer := 0;
       BEGIN
           IF $1 IS NULL OR $2 IS NULL OR $3 IS NULL OR $4 IS NULL THEN RETURN NULL; END IF;
           IF p = 0 OR k < 1 THEN RETURN 0; END IF;
           IF p > 0 THEN
               FOR i IN p .. n - m + 1 LOOP
                   IF substr($1, i, m) = $2 THEN
                       found := found + 1;
                       IF found = k THEN RETURN i; END IF;
                   END IF;
               END LOOP;
           ELSE
               FOR i IN REVERSE least(n + p + 1, n - m + 1) .. 1 LOOP
                   IF substr($1, i, m) = $2 THEN
                       found := found + 1;
                       IF found = k THEN RETURN i; END IF;
                   END IF;
               END LOOP;
           END IF;
           RETURN 0;
       END $$)",
    R"(CREATE FUNCTION ora.length(text) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT nullif(char_length($1), 0) $$)",
    // VARCHAR2 results hold at most 4,000 bytes: a pad is cut there (between characters), a
    // concatenation or replacement that would be longer is ORA-01489.
    R"(CREATE FUNCTION ora.varchar2(text) RETURNS text LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
       DECLARE
           bytes bytea;
           n integer := 4000;
       BEGIN
           IF octet_length($1) <= n THEN RETURN $1; END IF;
           bytes := convert_to($1, 'UTF8');
           WHILE n > 0 AND (get_byte(bytes, n) & 192) = 128 LOOP n := n - 1; END LOOP;
           RETURN convert_from(substring(bytes FROM 1 FOR n), 'UTF8');
       END $$)",
    R"(CREATE FUNCTION ora.concatenated(text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE WHEN octet_length($1) > 4000
                     THEN ora.raise_text('ORA-01489: result of string concatenation is too long')
                   ELSE $1 END
       $$)",
    // ||: Null operands count as '', and a result of '' is Null.
    R"(CREATE FUNCTION ora.concat(VARIADIC text[]) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.concatenated(nullif(array_to_string($1, ''), '')) $$)",
    R"(CREATE FUNCTION ora.lpad(text, numeric, text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT nullif(ora.varchar2(lpad($1, least(greatest(trunc($2), 0), 4000)::integer, $3)), '') $$)",
    R"(CREATE FUNCTION ora.rpad(text, numeric, text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT nullif(ora.varchar2(rpad($1, least(greatest(trunc($2), 0), 4000)::integer, $3)), '') $$)",
    // The replacement's length is known before it is made: (occurrences) x (growth).
    R"(CREATE FUNCTION ora.replace(text, text, text DEFAULT NULL) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE
                WHEN $2 IS NULL THEN $1
                WHEN octet_length($1) + (octet_length($1) - octet_length(replace($1, $2, ''))) / octet_length($2)
                       * (coalesce(octet_length($3), 0) - octet_length($2)) > 4000
                  THEN ora.raise_text('ORA-01489: result of string concatenation is too long')
                ELSE nullif(replace($1, $2, coalesce($3, '')), '')
              END
       $$)",
    // TRIM(LEADING | TRAILING | BOTH c FROM s): WHERE is 'L', 'T' or 'B'.
    R"(CREATE FUNCTION ora.trim(text, text, text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE
                WHEN char_length($2) <> 1
                  THEN ora.raise_text('ORA-30001: trim set should have only one character')
                WHEN $3 = 'L' THEN nullif(ltrim($1, $2), '')
                WHEN $3 = 'T' THEN nullif(rtrim($1, $2), '')
                ELSE nullif(btrim($1, $2), '')
              END
       $$)",
    // A value given to a VARCHAR2(n) or CHAR(n) column: n bytes at most (ORA-12899 naming the
    // column, as Oracle words it).
    R"(CREATE FUNCTION ora.sized_text(text, integer, text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE
                WHEN octet_length($1) > $2
                  THEN ora.raise_text(format('ORA-12899: value too large for column %s (actual: %s, maximum: %s)',
                                             $3, octet_length($1), $2))
                ELSE $1
              END
       $$)",
    R"(CREATE FUNCTION ora.trim(text, text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT nullif(btrim($1, $2), '') $$)",
    R"(CREATE FUNCTION ora.ltrim(text, text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT nullif(ltrim($1, $2), '') $$)",
    R"(CREATE FUNCTION ora.rtrim(text, text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT nullif(rtrim($1, $2), '') $$)",
};

// Oracle compares a number or a date with a text by converting the text (a search value
// typed in a lookup, say): ORA-01722 when it is no number. PostgreSQL has no such operators;
// these live in "ora", which the ERP's sessions have on their search path. A literal still
// meets the built-in operator, since the server takes an untyped literal to be of the other
// side's type, so the indexes keep serving the statements.
QStringList comparisonStatements()
{
    struct Operator
    {
        const char *symbol;
        const char *name;
        const char *commutator;
        const char *negator;
    };
    static const Operator operators[] = {
        {"=", "eq", "=", "<>"},  {"<>", "ne", "<>", "="}, {"<", "lt", ">", ">="},
        {"<=", "le", ">=", ">"}, {">", "gt", "<", "<="},  {">=", "ge", "<=", "<"},
    };
    struct Pair
    {
        const char *type;
        const char *convert;
    };
    static const Pair pairs[] = {{"numeric", "ora.to_number"}, {"timestamp", "ora.to_date"}};
    QStringList out;
    for (const Pair &pair : pairs) {
        const QString type = QString::fromLatin1(pair.type);
        const QString convert = QString::fromLatin1(pair.convert);
        for (const Operator &o : operators) {
            const QString symbol = QString::fromLatin1(o.symbol);
            const QString name = QString::fromLatin1(o.name);
            out << QStringLiteral(
                       "CREATE FUNCTION ora.%1_%2_text(%1, text) RETURNS boolean LANGUAGE sql STABLE "
                       "PARALLEL SAFE AS $$ SELECT $1 %3 %4($2) $$")
                       .arg(type, name, symbol, convert)
                << QStringLiteral(
                       "CREATE FUNCTION ora.text_%2_%1(text, %1) RETURNS boolean LANGUAGE sql STABLE "
                       "PARALLEL SAFE AS $$ SELECT %4($1) %3 $2 $$")
                       .arg(type, name, symbol, convert);
        }
        for (const Operator &o : operators) {
            const QString symbol = QString::fromLatin1(o.symbol);
            const QString name = QString::fromLatin1(o.name);
            out << QStringLiteral(
                       "CREATE OPERATOR ora.%3 (LEFTARG = %1, RIGHTARG = text, FUNCTION = ora.%1_%2_text, "
                       "COMMUTATOR = OPERATOR(ora.%4), NEGATOR = OPERATOR(ora.%5))")
                       .arg(type, name, symbol, QString::fromLatin1(o.commutator),
                            QString::fromLatin1(o.negator))
                << QStringLiteral(
                       "CREATE OPERATOR ora.%3 (LEFTARG = text, RIGHTARG = %1, FUNCTION = ora.text_%2_%1, "
                       "COMMUTATOR = OPERATOR(ora.%4), NEGATOR = OPERATOR(ora.%5))")
                       .arg(type, name, symbol, QString::fromLatin1(o.commutator),
                            QString::fromLatin1(o.negator));
        }
    }
    return out;
}

} // namespace

QStringList oracleFunctionStatements()
{
    QStringList out;
    for (const char *sql : statements)
        out << QString::fromUtf8(sql).replace(QLatin1String("%VERSION%"), QString::number(schemaVersion));
    return out + arithmeticStatements() + comparisonStatements();
}

} // namespace server::postgres
