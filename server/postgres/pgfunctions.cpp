// SPDX-License-Identifier: MIT
// Oracle's built-in functions that PostgreSQL spells or behaves otherwise, as functions of
// the schema "ora" (the dialect calls them by their qualified names). Simple ones are SQL
// functions the planner inlines; none has an EXCEPTION block (that would make queries using
// it run without parallel workers), and none that raises is IMMUTABLE (the planner would fold
// a constant call and raise while planning, before the row that needs it).
#include "pgfunctions.h"

#include "pgschema.h"

#include <QRegularExpression>

namespace server::postgres {
namespace {

// The date format element that starts at position f of fmt into el, the first of `elements`
// that matches (they list the longer of two that share a beginning first); ORA-01821 for
// anything else. TO_DATE and TO_CHAR of dates read their format this way, on a line of its own
// that says %FORMAT_ELEMENT% (spliced in at that line's indentation).
const char *const formatElement = R"(found := false;
FOREACH el IN ARRAY elements LOOP
    IF substr(fmt, f, length(el)) = el THEN
        found := true;
        EXIT;
    END IF;
END LOOP;
IF NOT found THEN
    RAISE EXCEPTION 'ORA-01821: date format not recognized';
END IF;)";

// `sql` with each line that says %FORMAT_ELEMENT% replaced by formatElement, indented as it.
QString withFormatElement(QString sql)
{
    static const QRegularExpression placeholder(QStringLiteral("^( *)%FORMAT_ELEMENT%$"),
                                                QRegularExpression::MultilineOption);
    const QStringList lines = QString::fromLatin1(formatElement).split(QLatin1Char('\n'));
    for (QRegularExpressionMatch m = placeholder.match(sql); m.hasMatch(); m = placeholder.match(sql)) {
        const QString indent = m.captured(1);
        sql.replace(m.capturedStart(), m.capturedLength(), indent + lines.join(QLatin1Char('\n') + indent));
    }
    return sql;
}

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

    // TO_CHAR(number, model, 'NLS_NUMERIC_CHARACTERS = ''.,''') and TO_NUMBER(text, model, ...):
    // the decimal and group characters the third argument names (ORA-12702 for another).
    R"(CREATE FUNCTION ora.nls_numeric_argument(text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE WHEN m IS NULL OR substr(m[1], 1, 1) = substr(m[1], 2, 1)
                   THEN ora.raise_text('ORA-12702: invalid NLS parameter string used in SQL function')
                   ELSE m[1] END
         FROM (SELECT regexp_match($1, '^\s*NLS_NUMERIC_CHARACTERS\s*=\s*''(..)''\s*$', 'i') AS m) a
       $$)",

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
    // (blanks around, a sign, an exponent), anything else is ORA-01722; 1E126 or more is beyond
    // NUMBER's range (ORA-01426), which a client would otherwise read as infinity.
    R"(CREATE FUNCTION ora.to_number(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT $1 $$)",
    R"(CREATE FUNCTION ora.to_number(text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE
                WHEN $1 IS NULL THEN NULL
                WHEN btrim($1) ~ ('^[+-]?([0-9]+([' || substr(ora.nls_numeric_characters(), 1, 1)
                                  || '][0-9]*)?|[' || substr(ora.nls_numeric_characters(), 1, 1)
                                  || '][0-9]+)([eE][+-]?[0-9]+)?$')
                  THEN (SELECT CASE WHEN abs(v) >= 1e126 THEN ora.raise_numeric('ORA-01426: numeric overflow')
                                    ELSE v END
                          FROM (SELECT replace(btrim($1), substr(ora.nls_numeric_characters(), 1, 1), '.')::numeric v) n)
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
    R"(CREATE FUNCTION ora.to_number(text, text, text) RETURNS numeric LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE
                WHEN $1 IS NULL OR $2 IS NULL THEN NULL
                WHEN upper($2) ~ '[DG]'
                  THEN ora.to_number(translate(replace($1, substr(n, 2, 1), ''), substr(n, 1, 1),
                                               substr(ora.nls_numeric_characters(), 1, 1)))
                ELSE ora.to_number($1, $2)
              END
         FROM (SELECT ora.nls_numeric_argument($3) AS n) a
       $$)",

    // TO_DATE: dates pass through; text is read with the format model (the session's date
    // format when none is given) as Oracle reads it without FX: punctuation matches any
    // punctuation or none, digits may be fewer than the element is wide, a four-digit year fits
    // YY and RR, RR puts two digits in the century nearest today, and the fields left out take
    // the current year and month, day 1, midnight. Oracle's errors for what does not fit:
    // ORA-01821 (an element Oracle does not know), ORA-01830 (text left over), ORA-01843,
    // ORA-01847, ORA-01839, ORA-01850 and the like (a field out of range), ORA-01858 and
    // ORA-01861 (text where digits or the model's literal belong).
    R"(CREATE FUNCTION ora.to_date(timestamp) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT date_trunc('second', $1) $$)",
    R"(CREATE FUNCTION ora.to_date(text, text) RETURNS timestamp(0) LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
       DECLARE
           txt text := $1;
           fmt text := upper($2);
           p integer := 1;          -- position in the text
           f integer := 1;          -- position in the format
           n integer := length($1);
           el text;
           width integer;
           digits text;
           v integer;
           word text;
           yr integer; mon integer; dy integer; ddd integer;
           h24 integer; h12 integer; mi integer; ss integer; sssss integer;
           pm boolean := false;
           today date := current_date;
           century integer := (extract(year FROM current_date)::integer / 100) * 100;
           months text[] := ARRAY['JANUARY','FEBRUARY','MARCH','APRIL','MAY','JUNE','JULY','AUGUST',
                                  'SEPTEMBER','OCTOBER','NOVEMBER','DECEMBER'];
           days text[] := ARRAY['SUNDAY','MONDAY','TUESDAY','WEDNESDAY','THURSDAY','FRIDAY','SATURDAY'];
           elements text[] := ARRAY['SYYYY','YYYY','RRRR','YYY','YY','RR','Y','MONTH','MON','MM','DDD','DD','DAY',
                                    'DY','D','HH24','HH12','HH','MI','SSSSS','SS','A.M.','P.M.','AM','PM','FM','FX'];
           q integer;
           found boolean;
           before_literal boolean;
       BEGIN
           IF $1 IS NULL OR $2 IS NULL THEN
               RETURN NULL;
           END IF;
           WHILE p <= n AND substr(txt, p, 1) = ' ' LOOP p := p + 1; END LOOP;
           WHILE f <= length(fmt) AND p <= n LOOP
               -- "quoted text" must be in the text as it stands
               IF substr(fmt, f, 1) = '"' THEN
                   q := strpos(substr(fmt, f + 1), '"');
                   IF q = 0 THEN
                       RAISE EXCEPTION 'ORA-01821: date format not recognized';
                   END IF;
                   el := substr($2, f + 1, q - 1);
                   IF upper(substr(txt, p, length(el))) <> upper(el) THEN
                       RAISE EXCEPTION 'ORA-01861: literal does not match format string';
                   END IF;
                   p := p + length(el);
                   f := f + q + 1;
                   CONTINUE;
               END IF;
               -- punctuation in the format matches any run of punctuation in the text, or none
               IF substr(fmt, f, 1) !~ '[A-Z0-9]' THEN
                   WHILE f <= length(fmt) AND substr(fmt, f, 1) !~ '[A-Z0-9"]' LOOP f := f + 1; END LOOP;
                   WHILE p <= n AND substr(txt, p, 1) !~ '[[:alnum:]]' LOOP p := p + 1; END LOOP;
                   CONTINUE;
               END IF;
               %FORMAT_ELEMENT%
               f := f + length(el);
               IF el IN ('FM', 'FX') THEN
                   CONTINUE;
               END IF;
               before_literal := f > length(fmt) OR substr(fmt, f, 1) !~ '[A-Z0-9]';
               IF el IN ('MONTH', 'MON', 'MM') AND substr(txt, p, 1) ~ '[[:alpha:]]' THEN
                   word := upper(substring(substr(txt, p) FROM '^[[:alpha:]]+'));
                   mon := NULL;
                   FOR i IN 1..12 LOOP
                       IF word = months[i] OR word = substr(months[i], 1, 3) THEN
                           mon := i;
                       END IF;
                   END LOOP;
                   IF mon IS NULL THEN
                       RAISE EXCEPTION 'ORA-01843: not a valid month';
                   END IF;
                   p := p + length(word);
                   CONTINUE;
               END IF;
               IF el IN ('DAY', 'DY') THEN
                   word := upper(coalesce(substring(substr(txt, p) FROM '^[[:alpha:]]+'), ''));
                   found := false;
                   FOR i IN 1..7 LOOP
                       IF word = days[i] OR word = substr(days[i], 1, 3) THEN
                           found := true;
                       END IF;
                   END LOOP;
                   IF NOT found THEN
                       RAISE EXCEPTION 'ORA-01846: not a valid day of the week';
                   END IF;
                   p := p + length(word);
                   CONTINUE;
               END IF;
               IF el IN ('AM', 'PM', 'A.M.', 'P.M.') THEN
                   word := upper(coalesce(substring(substr(txt, p) FROM '^[[:alpha:].]+'), ''));
                   IF word IN ('PM', 'P.M.') THEN
                       pm := true;
                   ELSIF word NOT IN ('AM', 'A.M.') THEN
                       RAISE EXCEPTION 'ORA-01855: AM/A.M. or PM/P.M. required';
                   END IF;
                   p := p + length(word);
                   CONTINUE;
               END IF;
               width := CASE el WHEN 'SYYYY' THEN 4 WHEN 'YYYY' THEN 4 WHEN 'RRRR' THEN 4 WHEN 'YYY' THEN 3
                                WHEN 'DDD' THEN 3 WHEN 'Y' THEN 1 WHEN 'D' THEN 1 WHEN 'SSSSS' THEN 5
                                WHEN 'YY' THEN CASE WHEN before_literal THEN 4 ELSE 2 END
                                WHEN 'RR' THEN CASE WHEN before_literal THEN 4 ELSE 2 END
                                ELSE 2 END;
               digits := substring(substr(txt, p, width) FROM '^[0-9]+');
               IF digits IS NULL THEN
                   IF substr(txt, p, 1) ~ '[[:alpha:]]' THEN
                       RAISE EXCEPTION 'ORA-01858: a non-numeric character was found where a numeric was expected';
                   END IF;
                   RAISE EXCEPTION 'ORA-01861: literal does not match format string';
               END IF;
               p := p + length(digits);
               v := digits::integer;
               CASE el
                   WHEN 'SYYYY', 'YYYY' THEN yr := v;
                   WHEN 'YYY' THEN yr := CASE WHEN length(digits) > 3 THEN v
                                              ELSE extract(year FROM today)::integer / 1000 * 1000 + v END;
                   WHEN 'Y' THEN yr := extract(year FROM today)::integer / 10 * 10 + v;
                   WHEN 'YY' THEN yr := CASE WHEN length(digits) > 2 THEN v ELSE century + v END;
                   WHEN 'RR', 'RRRR' THEN
                       IF length(digits) > 2 THEN
                           yr := v;
                       ELSE
                           -- RR: 00-49 and 50-99 fall in the century that keeps them nearest today
                           yr := century + v;
                           IF v < 50 AND extract(year FROM today)::integer % 100 >= 50 THEN
                               yr := yr + 100;
                           ELSIF v >= 50 AND extract(year FROM today)::integer % 100 < 50 THEN
                               yr := yr - 100;
                           END IF;
                       END IF;
                   WHEN 'MONTH', 'MON', 'MM' THEN
                       IF v < 1 OR v > 12 THEN
                           RAISE EXCEPTION 'ORA-01843: not a valid month';
                       END IF;
                       mon := v;
                   WHEN 'DD' THEN
                       IF v < 1 OR v > 31 THEN
                           RAISE EXCEPTION 'ORA-01847: day of month must be between 1 and last day of month';
                       END IF;
                       dy := v;
                   WHEN 'DDD' THEN ddd := v;
                   WHEN 'D' THEN
                       IF v < 1 OR v > 7 THEN
                           RAISE EXCEPTION 'ORA-01846: not a valid day of the week';
                       END IF;
                   WHEN 'HH24' THEN
                       IF v > 23 THEN
                           RAISE EXCEPTION 'ORA-01850: hour must be between 0 and 23';
                       END IF;
                       h24 := v;
                   WHEN 'HH', 'HH12' THEN
                       IF v < 1 OR v > 12 THEN
                           RAISE EXCEPTION 'ORA-01849: hour must be between 1 and 12';
                       END IF;
                       h12 := v;
                   WHEN 'MI' THEN
                       IF v > 59 THEN
                           RAISE EXCEPTION 'ORA-01851: minutes must be between 0 and 59';
                       END IF;
                       mi := v;
                   WHEN 'SS' THEN
                       IF v > 59 THEN
                           RAISE EXCEPTION 'ORA-01852: seconds must be between 0 and 59';
                       END IF;
                       ss := v;
                   WHEN 'SSSSS' THEN
                       IF v > 86399 THEN
                           RAISE EXCEPTION 'ORA-01853: seconds in day must be between 0 and 86399';
                       END IF;
                       sssss := v;
               END CASE;
           END LOOP;
           -- a format model that names an element Oracle does not know is refused even when the text ended
           WHILE f <= length(fmt) LOOP
               IF substr(fmt, f, 1) = '"' THEN
                   q := strpos(substr(fmt, f + 1), '"');
                   EXIT WHEN q = 0;
                   f := f + q + 1;
               ELSIF substr(fmt, f, 1) !~ '[A-Z0-9]' THEN
                   f := f + 1;
               ELSE
                   %FORMAT_ELEMENT%
                   f := f + length(el);
               END IF;
           END LOOP;
           WHILE p <= n AND substr(txt, p, 1) = ' ' LOOP p := p + 1; END LOOP;
           IF p <= n THEN
               RAISE EXCEPTION 'ORA-01830: date format picture ends before converting entire input string';
           END IF;
           yr := coalesce(yr, extract(year FROM today)::integer);
           IF yr = 0 OR yr > 9999 THEN
               RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0';
           END IF;
           IF ddd IS NOT NULL THEN
               IF ddd < 1 OR ddd > extract(doy FROM make_date(yr, 12, 31))::integer THEN
                   RAISE EXCEPTION 'ORA-01848: day of year must be between 1 and 365 (366 for leap year)';
               END IF;
               RETURN make_date(yr, 1, 1) + (ddd - 1)
                      + make_interval(secs => coalesce(sssss, coalesce(h24, coalesce(h12, 0) % 12 + CASE WHEN pm THEN 12 ELSE 0 END) * 3600 + coalesce(mi, 0) * 60 + coalesce(ss, 0)));
           END IF;
           mon := coalesce(mon, extract(month FROM today)::integer);
           dy := coalesce(dy, 1);
           IF dy > extract(day FROM make_date(yr, mon, 1) + interval '1 month' - interval '1 day') THEN
               RAISE EXCEPTION 'ORA-01839: date not valid for month specified';
           END IF;
           RETURN make_date(yr, mon, dy)
                  + make_interval(secs => coalesce(sssss, coalesce(h24, coalesce(h12, 0) % 12 + CASE WHEN pm THEN 12 ELSE 0 END) * 3600 + coalesce(mi, 0) * 60 + coalesce(ss, 0)));
       END $$)",
    R"(CREATE FUNCTION ora.to_date(text) RETURNS timestamp(0) LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.to_date($1, ora.nls_date_format()) $$)",

    // TO_CHAR. Numbers with a format model ('FM00000', '09', '999G990D00'): PostgreSQL's
    // models are Oracle's; D and G are the session's characters. Dates with a date model.
    // Text is a number (for a number model) or a date (for a date model) first.
    R"(CREATE FUNCTION ora.to_char(numeric) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.text($1) $$)",
    // A number with a model, with the decimal and group characters `chars` (',.'); a number
    // too wide for the model is '#' over the whole width, as Oracle writes it.
    R"(CREATE FUNCTION ora.number_text(numeric, text, text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE WHEN t LIKE '%#%' THEN repeat('#', length(t)) ELSE t END
         FROM (SELECT CASE
                        WHEN upper($2) ~ '[DG]' THEN translate(to_char($1, $2), '.,', $3)
                        ELSE to_char($1, $2)
                      END AS t) f
       $$)",
    R"(CREATE FUNCTION ora.to_char(numeric, text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.number_text($1, $2, ora.nls_numeric_characters()) $$)",
    R"(CREATE FUNCTION ora.to_char(numeric, text, text) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.number_text($1, $2, ora.nls_numeric_argument($3)) $$)",
    R"(CREATE FUNCTION ora.to_char(timestamp) RETURNS text LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT ora.text($1) $$)",
    // Dates with Oracle's date model, element by element (PostgreSQL's elements write the same
    // text): FM toggles fill mode for all the elements after it, "quoted text" and punctuation
    // are written as they stand, an element Oracle does not know is ORA-01821.
    R"(CREATE FUNCTION ora.to_char(timestamp, text) RETURNS text LANGUAGE plpgsql STABLE PARALLEL SAFE AS $$
       DECLARE
           fmt text := upper($2);
           out text := '';
           f integer := 1;
           q integer;
           el text;
           pg text;
           fill boolean := false;
           found boolean;
           elements text[] := ARRAY['Y,YYY','SYYYY','YYYY','IYYY','RRRR','YYY','IYY','YY','IY','RR','Y','IW','I','MONTH','MON','MM',
                                    'DDD','DD','DAY','DY','D','HH24','HH12','HH','MI','SSSSS','SS','A.M.','P.M.','AM','PM',
                                    'J','Q','WW','W','CC','SCC','FM','FX'];
       BEGIN
           IF $1 IS NULL OR $2 IS NULL THEN
               RETURN NULL;
           END IF;
           WHILE f <= length(fmt) LOOP
               IF substr(fmt, f, 1) = '"' THEN
                   q := strpos(substr(fmt, f + 1), '"');
                   IF q = 0 THEN
                       q := length(fmt) - f + 1;
                   END IF;
                   out := out || substr($2, f + 1, q - 1);
                   f := f + q + 1;
                   CONTINUE;
               END IF;
               IF substr(fmt, f, 1) !~ '[A-Z0-9]' THEN
                   out := out || substr($2, f, 1);
                   f := f + 1;
                   CONTINUE;
               END IF;
               %FORMAT_ELEMENT%
               -- the element as written, for the letter case of names ('Month', 'mon')
               pg := substr($2, f, length(el));
               f := f + length(el);
               IF el = 'FM' THEN
                   fill := NOT fill;
                   CONTINUE;
               ELSIF el = 'FX' THEN
                   CONTINUE;
               ELSIF el IN ('RRRR', 'SYYYY') THEN
                   pg := 'YYYY';
               ELSIF el = 'RR' THEN
                   pg := 'YY';
               ELSIF el = 'SCC' THEN
                   pg := 'CC';
               ELSIF el = 'SSSSS' THEN
                   pg := 'SSSS';
               END IF;
               out := out || to_char($1, CASE WHEN fill THEN 'FM' ELSE '' END || pg);
           END LOOP;
           RETURN nullif(out, '');
       END $$)",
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
                WHEN 'CC' THEN 'cc' WHEN 'SCC' THEN 'cc'
                WHEN 'SYYYY' THEN 'year' WHEN 'YYYY' THEN 'year' WHEN 'YEAR' THEN 'year' WHEN 'SYEAR' THEN 'year'
                WHEN 'YYY' THEN 'year' WHEN 'YY' THEN 'year' WHEN 'Y' THEN 'year'
                WHEN 'IYYY' THEN 'iyear' WHEN 'IYY' THEN 'iyear' WHEN 'IY' THEN 'iyear' WHEN 'I' THEN 'iyear'
                WHEN 'Q' THEN 'quarter'
                WHEN 'MONTH' THEN 'month' WHEN 'MON' THEN 'month' WHEN 'MM' THEN 'month' WHEN 'RM' THEN 'month'
                WHEN 'WW' THEN 'ww' WHEN 'IW' THEN 'iw' WHEN 'W' THEN 'w'
                WHEN 'DDD' THEN 'day' WHEN 'DD' THEN 'day' WHEN 'J' THEN 'day'
                WHEN 'DAY' THEN 'dow' WHEN 'DY' THEN 'dow' WHEN 'D' THEN 'dow'
                WHEN 'HH' THEN 'hour' WHEN 'HH12' THEN 'hour' WHEN 'HH24' THEN 'hour'
                WHEN 'MI' THEN 'minute'
              END$$)",
    // TRUNC(date, unit): the start of the unit the date lies in; ORA-01821 for a unit Oracle does not know.
    R"(CREATE FUNCTION ora.trunc(timestamp, text DEFAULT 'DD') RETURNS timestamp(0) LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE ora.date_unit($2)
                WHEN 'cc' THEN make_timestamp(((extract(year FROM $1)::integer - 1) / 100) * 100 + 1, 1, 1, 0, 0, 0)
                WHEN 'year' THEN date_trunc('year', $1)
                WHEN 'iyear' THEN date_trunc('week', make_timestamp(extract(isoyear FROM $1)::integer, 1, 4, 0, 0, 0))
                WHEN 'quarter' THEN date_trunc('quarter', $1)
                WHEN 'month' THEN date_trunc('month', $1)
                WHEN 'ww' THEN date_trunc('year', $1) + ((extract(doy FROM $1)::integer - 1) / 7) * interval '7 days'
                WHEN 'iw' THEN date_trunc('week', $1)
                WHEN 'w' THEN date_trunc('month', $1) + ((extract(day FROM $1)::integer - 1) / 7) * interval '7 days'
                WHEN 'day' THEN date_trunc('day', $1)
                WHEN 'dow' THEN date_trunc('day', $1) - extract(dow FROM $1)::integer * interval '1 day'
                WHEN 'hour' THEN date_trunc('hour', $1)
                WHEN 'minute' THEN date_trunc('minute', $1)
                ELSE CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL
                          ELSE ora.raise_timestamp('ORA-01821: date format not recognized') END
              END$$)",
    // ROUND(date, unit): the nearest start of a unit, as Oracle rounds: half a day at noon, a month on
    // the 16th, a quarter on the 16th of its second month, a year on the 1st of July, a century in
    // its year 51, the week units at the middle of the week.
    R"(CREATE FUNCTION ora.round(timestamp, text DEFAULT 'DD') RETURNS timestamp(0) LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE ora.date_unit($2)
                WHEN 'cc' THEN ora.trunc($1 + CASE WHEN extract(year FROM $1)::integer % 100 >= 51
                                                      OR extract(year FROM $1)::integer % 100 = 0
                                                   THEN interval '50 years' ELSE interval '0' END, 'CC')
                WHEN 'year' THEN date_trunc('year', $1)
                                 + CASE WHEN extract(month FROM $1) >= 7 THEN interval '1 year' ELSE interval '0' END
                WHEN 'iyear' THEN CASE WHEN $1 - ora.trunc($1, 'IYYY')
                                            >= ora.trunc(ora.trunc($1, 'IYYY') + interval '371 days', 'IYYY') - $1
                                       THEN ora.trunc(ora.trunc($1, 'IYYY') + interval '371 days', 'IYYY')
                                       ELSE ora.trunc($1, 'IYYY') END
                WHEN 'quarter' THEN date_trunc('quarter', $1)
                                    + CASE WHEN $1 >= date_trunc('quarter', $1) + interval '1 month 15 days'
                                           THEN interval '3 months' ELSE interval '0' END
                WHEN 'month' THEN date_trunc('month', $1)
                                  + CASE WHEN extract(day FROM $1) >= 16 THEN interval '1 month' ELSE interval '0' END
                WHEN 'ww' THEN ora.trunc($1 + interval '3 days 12 hours', 'WW')
                WHEN 'iw' THEN ora.trunc($1 + interval '3 days 12 hours', 'IW')
                WHEN 'w' THEN ora.trunc($1 + interval '3 days 12 hours', 'W')
                WHEN 'day' THEN date_trunc('day', $1 + interval '12 hours')
                WHEN 'dow' THEN ora.trunc($1 + interval '3 days 12 hours', 'D')
                WHEN 'hour' THEN date_trunc('hour', $1 + interval '30 minutes')
                WHEN 'minute' THEN date_trunc('minute', $1 + interval '30 seconds')
                ELSE ora.trunc($1, $2)
              END$$)",

    // MONTHS_BETWEEN(D1, D2): whole months when both dates fall on the same day of their months
    // or on the last days of their months, else with the days and the time between them as a
    // fraction of a 31-day month.
    R"(CREATE FUNCTION ora.months_between(timestamp, timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
       SELECT ((extract(year FROM $1) - extract(year FROM $2)) * 12 + extract(month FROM $1) - extract(month FROM $2))::numeric
              + CASE WHEN extract(day FROM $1) = extract(day FROM $2)
                          OR ($1::date = (date_trunc('month', $1) + interval '1 month - 1 day')::date
                              AND $2::date = (date_trunc('month', $2) + interval '1 month - 1 day')::date)
                     THEN 0
                     ELSE (extract(epoch FROM $1 - date_trunc('month', $1))
                           - extract(epoch FROM $2 - date_trunc('month', $2)))::numeric / (31 * 86400)
                END
       $$)",
    // NEXT_DAY(D, DAY): the first date after D on the named day of the week (English names and
    // abbreviations), at D's time of day; ORA-01846 for a name that is no day.
    R"(CREATE FUNCTION ora.next_day(timestamp, text) RETURNS timestamp(0) LANGUAGE sql STABLE PARALLEL SAFE AS $$
       SELECT CASE WHEN $1 IS NULL OR $2 IS NULL THEN NULL
                   WHEN w.d IS NULL THEN ora.raise_timestamp('ORA-01846: not a valid day of the week')
                   ELSE $1 + ((w.d - extract(dow FROM $1)::integer + 6) % 7 + 1) * interval '1 day'
              END
         FROM (SELECT coalesce(array_position(ARRAY['SUNDAY', 'MONDAY', 'TUESDAY', 'WEDNESDAY', 'THURSDAY',
                                                    'FRIDAY', 'SATURDAY'], upper(btrim($2))),
                               array_position(ARRAY['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'],
                                              upper(btrim($2)))) - 1 AS d) w
       $$)",
    // REMAINDER(N2, N1): N2 - N1 * N, N the whole number nearest N2 / N1, the even one of two
    // as near (ORA-01476 when N1 is 0).
    R"(CREATE FUNCTION ora.remainder(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
       SELECT $1 - $2 * CASE WHEN abs($1 / $2 - trunc($1 / $2)) = 0.5 THEN 2 * round($1 / $2 / 2)
                             ELSE round($1 / $2) END
       $$)",
    // TRANSLATE(S, FROM, TO): as PostgreSQL's, with Oracle's Null for a result of no characters.
    R"(CREATE FUNCTION ora.translate(text, text, text) RETURNS text LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT nullif(translate($1, $2, $3), '') $$)",

    // MOD(A, B): the sign follows A; MOD(A, 0) is A.
    R"(CREATE FUNCTION ora.mod(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE
       AS $$ SELECT CASE WHEN $2 = 0 THEN $1 ELSE mod($1, $2) END $$)",

    // Text functions: characters, not bytes; a result of '' is Null.
    // SUBSTR(text, position [, length]); a length given as Null is a Null result.
    R"(CREATE FUNCTION ora.substr(text, numeric, numeric) RETURNS text
       LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
       DECLARE
           p integer := trunc($2);
           n integer := char_length($1);
       BEGIN
           IF $1 IS NULL OR $2 IS NULL OR $3 IS NULL THEN RETURN NULL; END IF;
           IF p = 0 THEN p := 1; END IF;
           IF p < 0 THEN p := n + p + 1; END IF;
           IF p < 1 OR p > n THEN RETURN NULL; END IF;
           IF trunc($3) < 1 THEN RETURN NULL; END IF;
           RETURN nullif(substr($1, p, trunc($3)::integer), '');
       END $$)",
    R"(CREATE FUNCTION ora.substr(text, numeric) RETURNS text
       LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
       DECLARE
           p integer := trunc($2);
           n integer := char_length($1);
       BEGIN
           IF $1 IS NULL OR $2 IS NULL THEN RETURN NULL; END IF;
           IF p = 0 THEN p := 1; END IF;
           IF p < 0 THEN p := n + p + 1; END IF;
           IF p < 1 OR p > n THEN RETURN NULL; END IF;
           RETURN nullif(substr($1, p), '');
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
        out << withFormatElement(
            QString::fromUtf8(sql).replace(QLatin1String("%VERSION%"), QString::number(schemaVersion)));
    return out + arithmeticStatements() + comparisonStatements();
}

} // namespace server::postgres
