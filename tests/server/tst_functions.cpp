// SPDX-License-Identifier: MIT
#include "sqlite/datetext.h"
#include "sqlite/functions.h"
#include "sqlite/sessionstate.h"

#include <QDateTime>
#include <QTest>

#include <sqlite3.h>

// The Oracle functions of the embedded server, called through SQLite as the translated
// statements call them. Results are written as SQLite's quote() would: 5 is an INTEGER, 5.0
// a REAL, '5' a TEXT, NULL; a failure reads as its error text.
class tst_Functions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test function and again before every data row, so no row
    // sees tables or session settings left by another.
    void init();
    // Called after every row, also when the row failed, so the connection opened by init() is
    // closed each time.
    void cleanup();

    void nulls_data();
    void nulls();
    void decode_data();
    void decode();
    void toNumber_data();
    void toNumber();
    void toCharNumber_data();
    void toCharNumber();
    void toCharDate_data();
    void toCharDate();
    void toDate_data();
    void toDate();
    void toDateDefaultsMissingFieldsToThisMonth();
    void truncRound_data();
    void truncRound();
    void text_data();
    void text();
    void letterCase_data();
    void letterCase();
    void like_data();
    void like();
    void concat_data();
    void concat();
    void numbers_data();
    void numbers();
    void arithmetic_data();
    void arithmetic();
    void session();
    void followsSessionNumericCharacters();
    void sessionFunctionsAllowedInUntrustedSchema();
    void sumDoesNotDrift();
    void sum_data();
    void sum();
    void sumWindowFrames();
    void avg_data();
    void avg();

private:
    // This and column() stand outside the slots section, since Qt Test would run a private slot
    // without parameters as a test and these are helpers.
    QString eval(const QString &expression);
    QStringList column(const QString &sql);

    // Open only between init() and cleanup(); closing a null pointer is harmless in SQLite, so
    // cleanup() also copes with an open that gave no connection.
    sqlite3 *m_db = nullptr;
    // The registered functions hold a pointer to this member, so it has to live as long as the
    // connection, and a test can change a setting here without registering again.
    server::SessionState m_state;
};

namespace {

// The value of a column the way SQLite's quote() writes it, so that the type shows.
QString render(sqlite3_stmt *st, int col)
{
    // The storage class decides the form, since many rows differ only in type: 5 and 5.0 are equal
    // as numbers but show whether a function gave an integer or a real.
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_column_int64(st, col));
    case SQLITE_FLOAT: {
        // The shortest digits that read back as the same double are written, so binary noise in a
        // result shows up: a sum of 0.30000000000000004 would not pass for 0.3.
        QString t = QString::number(sqlite3_column_double(st, col), 'g', QLocale::FloatingPointShortest);
        // A whole real has neither point nor exponent and would look like an integer. So 5.0 first
        // reads "5" and becomes "5.0", and 2 to the power 63 reads 9223372036854776000.0.
        if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')))
            t += QLatin1String(".0");
        return t;
    }
    case SQLITE_TEXT:
        // The byte count is passed, so text is taken in full even past a zero byte. Quotes inside
        // the text are not doubled.
        return QLatin1Char('\'') +
               QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, col)),
                                 sqlite3_column_bytes(st, col)) +
               QLatin1Char('\'');
    case SQLITE_NULL:
        return QStringLiteral("NULL");
    default:
        return QStringLiteral("BLOB");
    }
}

// The strings are taken as UTF-8, which the rows with accented letters need for both the
// expression and the expected text.
void row(const char *name, const char *expression, const char *expected)
{
    QTest::newRow(name) << QString::fromUtf8(expression) << QString::fromUtf8(expected);
}

// Must run before the first row() of a data function: Qt Test matches the values of a row to
// columns already declared, here two texts in this order.
void columns()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("expected");
}

} // namespace

// The session state is reset in place and only then handed over with the connection. Resetting it
// matters because followsSessionNumericCharacters() changes its separators and date format.
void tst_Functions::init()
{
    QCOMPARE(sqlite3_open(":memory:", &m_db), SQLITE_OK);
    m_state = server::SessionState();
    m_state.userName = QStringLiteral("DEMO");
    server::registerOracleFunctions(m_db, &m_state);
}

void tst_Functions::cleanup()
{
    sqlite3_close(m_db);
    m_db = nullptr;
}

// Returns the first column of every row, or the error text alone as a single entry, so a test can
// compare a failure in the same way as a value.
QStringList tst_Functions::column(const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    // Statements can fail already here, before any row is read, and SQLite then leaves no
    // statement to finalize.
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        return {QString::fromUtf8(sqlite3_errmsg(m_db))};
    QStringList values;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        values << render(st, 0);
    // An error in the middle of the rows discards those already read. The message is copied before
    // the statement is finalized, while it still belongs to the failed step.
    if (rc != SQLITE_DONE)
        values = {QString::fromUtf8(sqlite3_errmsg(m_db))};
    sqlite3_finalize(st);
    return values;
}

// Most tests go through here with one expression that gives one row. More rows would be joined by
// a bar, so an unexpected second row makes the comparison fail instead of going unnoticed.
QString tst_Functions::eval(const QString &expression)
{
    return column(QLatin1String("SELECT ") + expression).join(QLatin1String(" | "));
}

void tst_Functions::nulls_data()
{
    columns();
    row("NVL of Null gives the second", "NVL(NULL, 5)", "5");
    row("NVL keeps a value and its type", "NVL(1.5, 2)", "1.5");
    row("NVL keeps text", "NVL('a', 2)", "'a'");
    // Empty text counts as Null here as in Oracle, while SQLite itself keeps the two apart. Many
    // rows further down depend on the same rule.
    row("NVL takes '' for Null", "NVL('', 'x')", "'x'");
    row("NVL of two Nulls", "NVL(NULL, NULL)", "NULL");
    row("NVL2 of Null gives the third", "NVL2(NULL, 1, 2)", "2");
    row("NVL2 of a value gives the second", "NVL2('x', 1, 2)", "1");
}

// The pattern of most tests here: the expression is evaluated on the fresh connection and its
// rendered form, type and error text included, must equal the expected text.
void tst_Functions::nulls()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

// Two conversions are tested apart from each other. The first search value decides whether the
// comparisons are numeric or textual, and the first result decides the type of whatever is
// returned, the default included.
void tst_Functions::decode_data()
{
    columns();
    row("Null matches Null", "DECODE(NULL, NULL, 'null', 'other')", "'null'");
    row("Null expression takes the default", "DECODE(NULL, 1, 'a', 'd')", "'d'");
    row("numbers compare by value", "DECODE(1, 1.0, 'one')", "'one'");
    row("later pair", "DECODE(3, 1, 'a', 2, 'b', 3, 'c', 'z')", "'c'");
    row("no match and no default is Null", "DECODE(2, 1, 'one')", "NULL");
    row("no match takes the default", "DECODE(2, 1, 'one', 'other')", "'other'");
    row("text expression read as number for a numeric search", "DECODE('10', 10, 'ten')", "'ten'");
    // The first search, 5, makes the comparison numeric. 7 does not match it, so the next search
    // 'x' has to become a number and fails.
    row("text search after a numeric one must be a number", "DECODE(7, 5, 'five', 'x', 'bad')",
        "ORA-01722: invalid number");
    // Here 5 matches at once, so 'x' is never converted. An error can depend on how far the search
    // gets, which rules out converting all arguments up front.
    row("searches after the match are not converted", "DECODE(5, 5, 'five', 'x', 'never')", "'five'");
    row("number written as text for a text search", "DECODE(10, '10', 'ten')", "'ten'");
    // For a text search the number is written out first, and 1.5 becomes '1,5' with the session's
    // comma; '1.5' would not match.
    row("text comparison uses the session decimal", "DECODE(1.5, '1,5', 'yes')", "'yes'");
    row("text comparison does not raise", "DECODE(1, 'x', 'a', 'b')", "'b'");
    row("numeric result", "DECODE('U', 'U', 2, 3)", "2");
    // The default 5 is returned, but the first result 'a' is text, so it comes back as '5'. The
    // next row is the mirror case: '20' becomes the number 20 because the first result is 10.
    row("result takes the first result's type: text", "DECODE(2, 1, 'a', 5)", "'5'");
    row("result takes the first result's type: number", "DECODE(2, 1, 10, '20')", "20");
    row("result that cannot be a number", "DECODE(2, 1, 10, 'abc')", "ORA-01722: invalid number");
    // The count is checked when the function runs or is prepared, and either way column() returns
    // the message as the result.
    row("too few arguments", "DECODE(1, 1)", "ORA-00938: not enough arguments for function");
}

void tst_Functions::decode()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

// Without a model only the session's decimal character is accepted, and a comma is the decimal
// here. A whole value must come back as an integer even when decimals were written, so '1,0' gives
// 1 and not 1.0.
void tst_Functions::toNumber_data()
{
    columns();
    row("session decimal comma", "TO_NUMBER('1,5')", "1.5");
    row("blanks and sign", "TO_NUMBER(' -12 ')", "-12");
    row("plus sign", "TO_NUMBER('+7')", "7");
    row("no integer digits", "TO_NUMBER(',5')", "0.5");
    row("whole value is an integer", "TO_NUMBER('1,0')", "1");
    row("exponent", "TO_NUMBER('1E3')", "1000");
    // A value too large for a 64-bit integer becomes a real instead of failing, and then keeps
    // only the precision of a double, hence the zeros at the end.
    row("beyond 64 bits is real", "TO_NUMBER('12345678901234567890')", "12345678901234567000.0");
    row("period is not the session decimal", "TO_NUMBER('1.5')", "ORA-01722: invalid number");
    row("letters", "TO_NUMBER('ABC')", "ORA-01722: invalid number");
    // The period is the group separator of this session, yet it is refused unless a model asks for
    // it; reading '1.234' as 1.234 would be wrong by a factor of a thousand.
    row("group separator without a model", "TO_NUMBER('1.234')", "ORA-01722: invalid number");
    row("empty text is Null", "TO_NUMBER('')", "NULL");
    row("Null", "TO_NUMBER(NULL)", "NULL");
    row("integer passes", "TO_NUMBER(42)", "42");
    row("real passes", "TO_NUMBER(2.5)", "2.5");
    // G and D stand for the session's separators, so this text uses a period for groups and a
    // comma for decimals. In the next row the model spells out comma and period, which then keep
    // their literal meaning whatever the session says.
    row("model with G and D", "TO_NUMBER('1.234,56', '9G999D99')", "1234.56");
    row("model with comma and period", "TO_NUMBER('1,234.56', '9,999.99')", "1234.56");
    row("trailing minus", "TO_NUMBER('12-', '99MI')", "-12");
    // The model limits the number of digits: three digits do not fit two nines, and the value is
    // refused, not cut.
    row("more digits than the model", "TO_NUMBER('123', '99')", "ORA-01722: invalid number");
    row("not a number model", "TO_NUMBER('12', 'DD/MM')", "ORA-01481: invalid number format model");
}

void tst_Functions::toNumber()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

// Without a model the shortest decimal form is written with the session's comma and no zero before
// it. With a model the result has a fixed width, usually one sign position plus the model, and FM
// takes the padding away.
void tst_Functions::toCharNumber_data()
{
    columns();
    row("no leading zero", "TO_CHAR(0.5)", "',5'");
    row("negative without leading zero", "TO_CHAR(-0.5)", "'-,5'");
    row("session decimal", "TO_CHAR(1.5)", "'1,5'");
    row("integer", "TO_CHAR(100)", "'100'");
    // The binary sum is 0.30000000000000004; the text has to be that of the decimal value 0.3.
    row("binary noise not shown", "TO_CHAR(0.1 + 0.2)", "',3'");
    row("large", "TO_CHAR(1e20)", "'100000000000000000000'");
    // The blank is the place of the sign, which the negative value in the next row fills with a
    // minus. Both results are three characters wide.
    row("09 has a sign position", "TO_CHAR(1, '09')", "' 01'");
    row("09 negative", "TO_CHAR(-1, '09')", "'-01'");
    row("FM00000", "TO_CHAR(7, 'FM00000')", "'00007'");
    row("9s pad with blanks", "TO_CHAR(12, '9999')", "'   12'");
    row("zero shows one zero", "TO_CHAR(0, '9999')", "'    0'");
    // The 0 in the model forces a digit before the point, so zero reads 0.00. With 99.99 further
    // down, 0.5 has no such digit and reads .50, padded to the same six characters.
    row("zero with 90.99", "TO_CHAR(0, '90.99')", "'  0.00'");
    row("negative with 90.99", "TO_CHAR(-0.2, '90.99')", "' -0.20'");
    row("no integer digit with 99.99", "TO_CHAR(0.5, '99.99')", "'   .50'");
    row("positive 999.999", "TO_CHAR(123.456, '999.999')", "' 123.456'");
    row("negative 999.999", "TO_CHAR(-123.456, '999.999')", "'-123.456'");
    // Under FM a 9 after the last 0 shows only a significant digit. The model gives 123.450 and
    // the final zero goes, leaving 123.45, while 123 in the next row keeps the two places that the
    // zeros demand.
    row("FM keeps zeros up to the last 0", "TO_CHAR(123.45, 'FM999.009')", "'123.45'");
    row("FM pads to the last 0", "TO_CHAR(123, 'FM999.009')", "'123.00'");
    row("FM leaves the point", "TO_CHAR(1, 'FM99.99')", "'1.'");
    row("FM without integer digit", "TO_CHAR(0.25, 'FM99.99')", "'.25'");
    row("FM negative", "TO_CHAR(-5, 'FM9999')", "'-5'");
    row("overflow", "TO_CHAR(123, '99')", "'###'");
    // The value is rounded before its width is checked: 9.96 becomes 10.0, which needs two integer
    // digits where the model has one. The result is filled with # over the full width, the sign
    // position plus three characters.
    row("overflow after rounding", "TO_CHAR(9.96, '9D9')", "'####'");
    row("G and D are the session's", "TO_CHAR(1234567.891, '9G999G990D00')", "' 1.234.567,89'");
    row("FM with G and D", "TO_CHAR(1234.5, 'FM9G999D00')", "'1.234,50'");
    row("comma and period are literal", "TO_CHAR(1234.5, '9,999.00')", "' 1,234.50'");
    // The comma is a blank too as long as no digit comes before it, so five blanks stand before
    // the 5 and the width stays six.
    row("group blank before the first digit", "TO_CHAR(5, '9,999')", "'     5'");
    row("leading S", "TO_CHAR(5, 'S99')", "' +5'");
    // With MI the sign has its own place at the end, so no position is kept in front: -5 gives '
    // 5-' and 5 gives ' 5 ', both three wide.
    row("trailing MI negative", "TO_CHAR(-5, '99MI')", "' 5-'");
    row("trailing MI positive", "TO_CHAR(5, '99MI')", "' 5 '");
    // The double nearest to 2.675 lies slightly below it, so rounding the binary value would give
    // 2.67. The expected 2.68 needs rounding on the decimal digits.
    row("rounds half away on the decimal value", "TO_CHAR(2.675, 'FM0.00')", "'2.68'");
    row("rounds negative half away", "TO_CHAR(-2.5, 'FM9')", "'-3'");
    row("lower-case model", "TO_CHAR(1.5, 'fm0d00')", "'1,50'");
    // With a numeric model, text is first read as a number by the session's rules, so '12,5' is
    // accepted. The row below it fails for the same reason.
    row("text through TO_NUMBER", "TO_CHAR('12,5', 'FM990D00')", "'12,50'");
    row("text that is not a number", "TO_CHAR('ABC', '999')", "ORA-01722: invalid number");
    row("date model on a number", "TO_CHAR(5, 'DD/MM/YYYY')", "ORA-01481: invalid number format model");
    row("Null", "TO_CHAR(NULL, '09')", "NULL");
    row("Null model", "TO_CHAR(5, NULL)", "NULL");
    row("text without model", "TO_CHAR('abc')", "'abc'");
}

void tst_Functions::toCharNumber()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

// A date is handed over as text in the stored layout, and TO_CHAR has to recognize it by that
// layout. Names of days and months come out in English.
void tst_Functions::toCharDate_data()
{
    columns();
    // 2024-01-05 is a Friday.
    row("session format", "TO_CHAR('2024-01-05 13:07:09')", "'05/01/2024'");
    row("date and time", "TO_CHAR('2024-01-05 13:07:09', 'DD/MM/YYYY HH24:MI:SS')", "'05/01/2024 13:07:09'");
    row("ISO date", "TO_CHAR('2024-01-05 13:07:09', 'YYYY-MM-DD')", "'2024-01-05'");
    row("twelve-hour clock", "TO_CHAR('2024-01-05 13:07:09', 'HH:MI AM')", "'01:07 PM'");
    // On the twelve-hour clock the hour 0 is written 12, and the dotted model A.M. gives a dotted
    // mark.
    row("midnight is 12", "TO_CHAR('2024-01-05 00:07:09', 'HH12 A.M.')", "'12 A.M.'");
    row("two-digit years", "TO_CHAR('2024-01-05 13:07:09', 'YY RR')", "'24 24'");
    row("abbreviations", "TO_CHAR('2024-01-05 13:07:09', 'DY MON')", "'FRI JAN'");
    row("abbreviations capitalized", "TO_CHAR('2024-01-05 13:07:09', 'Dy Mon')", "'Fri Jan'");
    // Month names are padded to nine characters, the length of SEPTEMBER, so JANUARY gets two
    // blanks. FM in the next row removes them.
    row("month padded", "TO_CHAR('2024-01-05 13:07:09', 'MONTH')", "'JANUARY  '");
    row("FM month", "TO_CHAR('2024-01-05 13:07:09', 'FMMonth')", "'January'");
    row("FM numbers", "TO_CHAR('2024-01-05 13:07:09', 'FMDD/MM/YYYY')", "'5/1/2024'");
    // Each FM switches the mode over: the first drops the zero of the day, the second turns
    // padding on again for the month.
    row("FM toggles", "TO_CHAR('2024-01-05 13:07:09', 'FMDD/FMMM')", "'5/01'");
    // Sunday counts as 1, so this Friday is 6.
    row("day of week from Sunday", "TO_CHAR('2024-01-05 13:07:09', 'D')", "'6'");
    row("day of year and quarter", "TO_CHAR('2024-01-05 13:07:09', 'DDD Q')", "'005 1'");
    row("quoted literal", "TO_CHAR('2024-01-05 13:07:09', 'DD \"de\" MM')", "'05 de 01'");
    row("unknown element", "TO_CHAR('2024-01-05 13:07:09', 'XX')", "ORA-01821: date format not recognized");
}

void tst_Functions::toCharDate()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

// Results are in the stored layout, with midnight where the text has no time. Every failure has
// its own Oracle message, so the rows also fix which error is raised for which bad field.
void tst_Functions::toDate_data()
{
    columns();
    row("session format", "TO_DATE('05/01/2024')", "'2024-01-05 00:00:00'");
    row("fewer digits", "TO_DATE('5/1/2024')", "'2024-01-05 00:00:00'");
    row("ISO model", "TO_DATE('2024-01-05', 'YYYY-MM-DD')", "'2024-01-05 00:00:00'");
    row("with time", "TO_DATE('05/01/2024 13:07:09', 'DD/MM/YYYY HH24:MI:SS')", "'2024-01-05 13:07:09'");
    // The text may end before the model does: the missing time becomes 00:00:00. The reverse, text
    // left over when the model has ended, is the error ORA-01830 further down.
    row("time left out", "TO_DATE('05/01/2024', 'DD/MM/YYYY HH24:MI:SS')", "'2024-01-05 00:00:00'");
    row("other punctuation", "TO_DATE('05-01-2024', 'DD/MM/YYYY')", "'2024-01-05 00:00:00'");
    // Without separators each field takes its full width from the digits: 05, 01 and 2024.
    row("punctuation left out", "TO_DATE('05012024', 'DD/MM/YYYY')", "'2024-01-05 00:00:00'");
    row("month name", "TO_DATE('05-jan-2024', 'DD-MON-YYYY')", "'2024-01-05 00:00:00'");
    row("PM", "TO_DATE('05/01/2024 01:30 PM', 'DD/MM/YYYY HH:MI AM')", "'2024-01-05 13:30:00'");
    row("leap day", "TO_DATE('29/02/2024')", "'2024-02-29 00:00:00'");
    // YYYY does not complete a short year, so 24 is the year 24 and is stored as 0024. Only RR
    // picks a century.
    row("YYYY takes two digits as they are", "TO_DATE('01/01/24', 'DD/MM/YYYY')", "'0024-01-01 00:00:00'");
    // The number is turned into its text 20240105 first and then read with the model.
    row("number", "TO_DATE(20240105, 'YYYYMMDD')", "'2024-01-05 00:00:00'");
    // The text does not fit the model given, but a value already in the stored layout is a date
    // and is returned unchanged, with its time.
    row("stored date passes", "TO_DATE('2024-01-05 10:00:00', 'DD/MM/YYYY')", "'2024-01-05 10:00:00'");
    row("empty is Null", "TO_DATE('')", "NULL");
    row("month 13", "TO_DATE('05/13/2024')", "ORA-01843: not a valid month");
    row("day 32", "TO_DATE('32/01/2024')", "ORA-01847: day of month must be between 1 and last day of month");
    // Day 30 passes the general range check for days, so this gives a different error than day 32:
    // the day is valid in itself but not in February.
    row("30 February", "TO_DATE('30/02/2024')", "ORA-01839: date not valid for month specified");
    row("29 February of a common year", "TO_DATE('29/02/2023')",
        "ORA-01839: date not valid for month specified");
    row("letters for the day", "TO_DATE('ab/01/2024')",
        "ORA-01858: a non-numeric character was found where a numeric was expected");
    row("quoted literal missing", "TO_DATE('05 of 01', 'DD \"de\" MM')",
        "ORA-01861: literal does not match format string");
    row("text left over", "TO_DATE('05/01/2024 x')",
        "ORA-01830: date format picture ends before converting entire input string");
    row("hour 25", "TO_DATE('05/01/2024 25:00', 'DD/MM/YYYY HH24:MI')",
        "ORA-01850: hour must be between 0 and 23");
    row("minute 61", "TO_DATE('05/01/2024 10:61', 'DD/MM/YYYY HH24:MI')",
        "ORA-01851: minutes must be between 0 and 59");
    row("unknown model", "TO_DATE('05/01/2024', 'XX')", "ORA-01821: date format not recognized");
    // ORA_DATE_IN takes what may be written into a DATE column: text in the session's format or a
    // value already in the stored layout.
    row("DATE column: session format", "ORA_DATE_IN('05/01/2024')", "'2024-01-05 00:00:00'");
    row("DATE column: stored layout", "ORA_DATE_IN('2024-01-05 10:00:00')", "'2024-01-05 10:00:00'");
    row("DATE column: empty", "ORA_DATE_IN('')", "NULL");
    row("DATE column: not a date", "ORA_DATE_IN('abc')",
        "ORA-01858: a non-numeric character was found where a numeric was expected");
}

void tst_Functions::toDate()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

void tst_Functions::toDateDefaultsMissingFieldsToThisMonth()
{
    // Oracle fills what the model leaves out with the current year and month and day 1.
    const QDate today = QDate::currentDate();
    // Day 15 exists in every month, so the test does not depend on the day it runs. Both sides are
    // written through dateToStorage(), and the quotes are those that render() adds.
    QCOMPARE(eval(QStringLiteral("TO_DATE('15', 'DD')")),
             QStringLiteral("'%1'").arg(
                 server::dateToStorage(QDateTime(QDate(today.year(), today.month(), 15), QTime(0, 0)))));
    QCOMPARE(eval(QStringLiteral("TO_DATE('10:30', 'HH24:MI')")),
             QStringLiteral("'%1'").arg(
                 server::dateToStorage(QDateTime(QDate(today.year(), today.month(), 1), QTime(10, 30)))));
    // RR puts 00-49 and 50-99 in the century nearest to today (this holds from 2000 to 2049).
    QCOMPARE(eval(QStringLiteral("TO_CHAR(TO_DATE('01/01/49', 'DD/MM/RR'), 'YYYY')")),
             QStringLiteral("'2049'"));
    QCOMPARE(eval(QStringLiteral("TO_CHAR(TO_DATE('01/01/50', 'DD/MM/RR'), 'YYYY')")),
             QStringLiteral("'1950'"));
}

// The same two functions serve numbers and dates, and tell them apart by the argument. For numbers
// the type is kept: a real gives a real, such as 10.0, and an integer gives an integer, such as
// 10.
void tst_Functions::truncRound_data()
{
    columns();
    row("TRUNC to decimals", "TRUNC(1.567, 2)", "1.56");
    row("TRUNC to tens", "TRUNC(15.7, -1)", "10.0");
    row("TRUNC toward zero", "TRUNC(-1.5)", "-1.0");
    row("TRUNC integer", "TRUNC(17)", "17");
    row("TRUNC integer to tens", "TRUNC(17, -1)", "10");
    // Text is converted with the session's comma to 2.75, which is real, so the result is 2.0 and
    // not 2.
    row("TRUNC of text", "TRUNC('2,75')", "2.0");
    row("TRUNC of Null", "TRUNC(NULL)", "NULL");
    row("TRUNC to Null places", "TRUNC(1.5, NULL)", "NULL");
    row("TRUNC of letters", "TRUNC('x')", "ORA-01722: invalid number");
    row("TRUNC date", "TRUNC('2024-05-17 13:45:10')", "'2024-05-17 00:00:00'");
    row("TRUNC date to month", "TRUNC('2024-05-17 13:45:10', 'MM')", "'2024-05-01 00:00:00'");
    row("TRUNC date to year", "TRUNC('2024-05-17 13:45:10', 'YYYY')", "'2024-01-01 00:00:00'");
    row("TRUNC date to YEAR", "TRUNC('2024-05-17 13:45:10', 'year')", "'2024-01-01 00:00:00'");
    // May lies in the second quarter, which begins on 1 April.
    row("TRUNC date to quarter", "TRUNC('2024-05-17 13:45:10', 'Q')", "'2024-04-01 00:00:00'");
    row("TRUNC date to hour", "TRUNC('2024-05-17 13:45:10', 'HH24')", "'2024-05-17 13:00:00'");
    // 17 May 2024 is a Friday; the week starts on the Sunday before it, the 12th.
    row("TRUNC date to Sunday", "TRUNC('2024-05-17 13:45:10', 'D')", "'2024-05-12 00:00:00'");
    row("TRUNC date to unknown unit", "TRUNC('2024-05-17 13:45:10', 'XX')",
        "ORA-01821: date format not recognized");
    row("ROUND on the decimal value", "ROUND(2.675, 2)", "2.68");
    row("ROUND 1.005", "ROUND(1.005, 2)", "1.01");
    row("ROUND 0.125", "ROUND(0.125, 2)", "0.13");
    // In binary the product falls just short of 1.05 and would round down to 1.0. It has to be
    // taken as the decimal 1.05, whose half rounds up to 1.1.
    row("ROUND a product as Oracle holds it", "ROUND(3 * 0.35, 1)", "1.1");
    row("ROUND half up", "ROUND(2.5)", "3.0");
    row("ROUND half away from zero", "ROUND(-2.5)", "-3.0");
    row("ROUND below half", "ROUND(2.49)", "2.0");
    row("ROUND to hundreds", "ROUND(1234.5678, -2)", "1200.0");
    row("ROUND integer", "ROUND(7)", "7");
    // Integers round half away from zero as well: 15 goes to 20, -15 to -20 and 14 down to 10, all
    // staying integers.
    row("ROUND integer to tens", "ROUND(15, -1)", "20");
    row("ROUND negative integer to tens", "ROUND(-15, -1)", "-20");
    row("ROUND integer down to tens", "ROUND(14, -1)", "10");
    row("ROUND date after midday", "ROUND('2024-05-17 13:45:10')", "'2024-05-18 00:00:00'");
    row("ROUND date before midday", "ROUND('2024-05-17 11:45:10')", "'2024-05-17 00:00:00'");
    // The limit for months is the day alone: the 16th at midnight already goes up, while the last
    // second of the 15th in the next row still goes down, whatever the length of the month.
    row("ROUND date to month from the 16th", "ROUND('2024-05-16 00:00:00', 'MM')", "'2024-06-01 00:00:00'");
    row("ROUND date to month before the 16th", "ROUND('2024-05-15 23:59:59', 'MM')", "'2024-05-01 00:00:00'");
    row("ROUND date to year from July", "ROUND('2024-07-01 00:00:00', 'YYYY')", "'2025-01-01 00:00:00'");
}

void tst_Functions::truncRound()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

// Positions and lengths count characters, not bytes, which the rows with accents check. A result
// without characters is Null, and a number is first written as its text with the session's comma.
void tst_Functions::text_data()
{
    columns();
    row("SUBSTR", "SUBSTR('abcdef', 2, 3)", "'bcd'");
    row("SUBSTR position 0 is 1", "SUBSTR('abcdef', 0, 2)", "'ab'");
    row("SUBSTR from the end", "SUBSTR('abcdef', -2)", "'ef'");
    row("SUBSTR from the end with length", "SUBSTR('abcdef', -3, 2)", "'de'");
    row("SUBSTR past the end", "SUBSTR('abcdef', 7)", "NULL");
    // Four characters back from the end of a text of three lies before its start, and the result
    // is Null rather than the whole text.
    row("SUBSTR before the start", "SUBSTR('abc', -4)", "NULL");
    row("SUBSTR length 0", "SUBSTR('abcdef', 2, 0)", "NULL");
    row("SUBSTR negative length", "SUBSTR('abcdef', 2, -1)", "NULL");
    row("SUBSTR on characters", "SUBSTR('ação', 2, 2)", "'çã'");
    // Both arguments are cut to whole numbers, 2 and 1, not rounded; rounding would start at 3 and
    // return 'cd'.
    row("SUBSTR truncates positions", "SUBSTR('abcdef', 2.9, 1.9)", "'b'");
    row("SUBSTR of a number", "SUBSTR(12345, 2, 3)", "'234'");
    row("SUBSTR of a decimal", "SUBSTR(1.5, 1, 2)", "'1,'");
    row("SUBSTR of Null", "SUBSTR(NULL, 1)", "NULL");
    row("SUBSTR from Null", "SUBSTR('abc', NULL)", "NULL");
    // OR stands at positions 2, 5 and 14. Counting from position 3, the first hit is 5 and the
    // second is 14.
    row("INSTR second from 3", "INSTR('CORPORATE FLOOR', 'OR', 3, 2)", "14");
    // The search starts at the third character from the end, position 13, and goes left. The OR at
    // 14 is already behind it, so the hits are 5 and then 2, still counted from the start of the
    // text.
    row("INSTR backwards", "INSTR('CORPORATE FLOOR', 'OR', -3, 2)", "2");
    row("INSTR absent", "INSTR('abc', 'd')", "0");
    row("INSTR on characters", "INSTR('ação', 'ã')", "3");
    // The second hit may overlap the first: the search moves on by one character, not by the
    // length of what it found.
    row("INSTR overlapping", "INSTR('aaa', 'aa', 1, 2)", "2");
    row("INSTR from 0", "INSTR('abc', 'b', 0)", "0");
    row("INSTR of ''", "INSTR('abc', '')", "NULL");
    row("INSTR occurrence 0", "INSTR('abc', 'b', 1, 0)", "ORA-01428: argument '0' is out of range");
    row("LENGTH in characters", "LENGTH('ação')", "4");
    row("LENGTH of ''", "LENGTH('')", "NULL");
    row("LENGTH of Null", "LENGTH(NULL)", "NULL");
    // The text of 0.5 is ',5', without a zero, hence two characters.
    row("LENGTH of a decimal", "LENGTH(0.5)", "2");
    row("LPAD a number with zeros", "LPAD(5, 3, '0')", "'005'");
    row("LPAD blanks", "LPAD('ab', 4)", "'  ab'");
    row("LPAD cuts", "LPAD('abc', 2)", "'ab'");
    // Three characters are missing, so the fill is repeated and cut to 'xyx'. It starts from its
    // first character on either side, as the RPAD row also shows.
    row("LPAD repeats the fill", "LPAD('abc', 6, 'xy')", "'xyxabc'");
    row("LPAD to 0", "LPAD('abc', 0)", "NULL");
    row("LPAD with ''", "LPAD('abc', 5, '')", "NULL");
    row("RPAD on characters", "RPAD('ação', 6, '*')", "'ação**'");
    row("RPAD repeats the fill", "RPAD('abc', 6, 'xy')", "'abcxyx'");
    row("REPLACE", "REPLACE('banana', 'an', 'AN')", "'bANANa'");
    row("REPLACE without TO removes", "REPLACE('banana', 'a')", "'bnn'");
    row("REPLACE with Null TO removes", "REPLACE('banana', 'a', NULL)", "'bnn'");
    // With nothing to look for the text stays as it is. A Null replacement is different and
    // removes each match.
    row("REPLACE of Null FROM", "REPLACE('banana', NULL, 'x')", "'banana'");
    row("REPLACE down to ''", "REPLACE('aaa', 'a')", "NULL");
    row("REPLACE in Null", "REPLACE(NULL, 'a', 'b')", "NULL");
    row("TRIM blanks", "TRIM('  ab  ')", "'ab'");
    row("TRIM to ''", "TRIM('   ')", "NULL");
    row("TRIM a character", "TRIM('xxaxx', 'x')", "'a'");
    row("TRIM more than one character", "TRIM('ab', 'xy')",
        "ORA-30001: trim set should have only one character");
    row("LTRIM blanks", "LTRIM('  ab  ')", "'ab  '");
    row("RTRIM blanks", "RTRIM('  ab  ')", "'  ab'");
    // The second argument is a set of characters, not a prefix: x, y and x are removed one by one
    // until the a stops it. TRIM, in contrast, accepts only a single character.
    row("LTRIM a set", "LTRIM('xyxab', 'xy')", "'ab'");
    row("RTRIM accented", "RTRIM('abçç', 'ç')", "'ab'");
    row("LTRIM to ''", "LTRIM('xx', 'x')", "NULL");
}

void tst_Functions::text()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

// SQLite's own functions change only ASCII letters unless built with ICU, so the accented rows
// show that the registered versions have taken their place.
void tst_Functions::letterCase_data()
{
    columns();
    row("UPPER accented", "UPPER('ação')", "'AÇÃO'");
    row("LOWER accented", "LOWER('ÁÉÍÓÚ Ç')", "'áéíóú ç'");
    row("UPPER ASCII", "UPPER('abc1')", "'ABC1'");
    row("UPPER of ''", "UPPER('')", "NULL");
    row("LOWER of Null", "LOWER(NULL)", "NULL");
}

void tst_Functions::letterCase()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

// These rows use the LIKE operator itself, which SQLite carries out by calling the function
// like(). Registering a function of that name is what makes the operator case-sensitive, since
// SQLite's default ignores the case of ASCII letters.
void tst_Functions::like_data()
{
    columns();
    row("prefix", "'abc' LIKE 'a%'", "1");
    row("case-sensitive", "'ABC' LIKE 'a%'", "0");
    row("NOT LIKE case-sensitive", "'abc' NOT LIKE 'A%'", "1");
    // The underscore has to cover ç, which takes two bytes in UTF-8; matching by bytes would fail
    // here.
    row("underscore is one multi-byte character", "'ação' LIKE 'a_ão'", "1");
    row("underscores count characters", "'ação' LIKE 'a__o'", "1");
    row("too few underscores", "'ação' LIKE 'a_o'", "0");
    row("accents significant", "'acao' LIKE 'ação'", "0");
    // The first percent sign can stop at the first b and the second must then run past the first
    // c, because the pattern has to reach the end of the text.
    row("percent backtracks", "'abcabc' LIKE '%b%c'", "1");
    // C++ halves the backslashes, so SQL sees '10\%' with a single backslash as the escape
    // character. The percent sign then matches only itself, which the next row confirms with
    // '100'.
    row("escaped percent", "'10%' LIKE '10\\%' ESCAPE '\\'", "1");
    row("escaped percent is literal", "'100' LIKE '10\\%' ESCAPE '\\'", "0");
    row("escaped underscore", "'a_b' LIKE 'a\\_b' ESCAPE '\\'", "1");
    row("Null text", "NULL LIKE 'a'", "NULL");
    row("Null pattern", "'a' LIKE NULL", "NULL");
    row("'' is Null", "'' LIKE '%'", "NULL");
    row("number as its text", "12.5 LIKE '12,%'", "1");
    row("escape at the end", "'abc' LIKE 'a\\' ESCAPE '\\'",
        "ORA-01424: missing or illegal character following the escape character");
    row("escape of two characters", "'abc' LIKE 'a' ESCAPE 'xy'",
        "ORA-01425: escape character must be character string of length 1");
    // SQLite passes the pattern before the text when it turns the operator into a call, so a
    // function written in the order of the operator would have the two swapped.
    row("called with the pattern first", "like('a%', 'abc')", "1");
}

void tst_Functions::like()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

// ORA_CONCAT follows Oracle's joining, where a Null adds nothing. SQLite's own || would make the
// whole result Null.
void tst_Functions::concat_data()
{
    columns();
    row("Null counts as ''", "ORA_CONCAT('a', NULL, 'b')", "'ab'");
    row("all empty is Null", "ORA_CONCAT(NULL, '')", "NULL");
    row("decimal with the session decimal", "ORA_CONCAT('(', 1.5, ')')", "'(1,5)'");
    row("no leading zero", "ORA_CONCAT(0.5, 'x')", "',5x'");
    row("integer", "ORA_CONCAT(10, ' ', 'Ana')", "'10 Ana'");
    // The blank after the bracket comes from the sign position of the model '09', as TO_CHAR
    // returns ' 01'.
    row("company caption", "ORA_CONCAT('(', TO_CHAR(1, '09'), ') ', 'ACME')", "'( 01) ACME'");
    row("stored date as it is", "ORA_CONCAT('2024-01-05 00:00:00', '!')", "'2024-01-05 00:00:00!'");
}

void tst_Functions::concat()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

// Integers and reals are kept apart in the results: MOD(11, 4) is 3, while CEIL of a real is a
// whole real such as 2.0.
void tst_Functions::numbers_data()
{
    columns();
    row("GREATEST", "GREATEST(1, 3, 2)", "3");
    row("GREATEST with Null", "GREATEST(1, NULL, 3)", "NULL");
    row("GREATEST converts to the first's type", "GREATEST(1, '5')", "5");
    row("GREATEST text that is not a number", "GREATEST(1, 'x')", "ORA-01722: invalid number");
    row("GREATEST of text", "GREATEST('b', 'a', 'c')", "'c'");
    // The first argument is text, so 9 is compared as '9'. In text order '9' comes after '10', and
    // the result is the text '9', not the number.
    row("GREATEST compares as text after text", "GREATEST('10', 9)", "'9'");
    row("LEAST", "LEAST(2, 1.5)", "1.5");
    row("LEAST of text", "LEAST('b', 'a')", "'a'");
    row("ABS integer", "ABS(-5)", "5");
    row("ABS real", "ABS(-2.5)", "2.5");
    row("ABS of text", "ABS('-3')", "3");
    row("ABS of Null", "ABS(NULL)", "NULL");
    row("MOD", "MOD(11, 4)", "3");
    row("MOD sign follows the dividend", "MOD(-11, 4)", "-3");
    row("MOD negative divisor", "MOD(11, -4)", "3");
    row("MOD by 0", "MOD(11, 0)", "11");
    row("MOD of decimals", "MOD(10.5, 3)", "1.5");
    // Binary division leaves a remainder of nearly 0.1 here, because neither value is exact. On
    // the decimal values 0.1 goes into 0.3 three times and nothing remains.
    row("MOD on the decimal values", "MOD(0.3, 0.1)", "0.0");
    row("MOD of Null", "MOD(NULL, 2)", "NULL");
    row("SIGN negative", "SIGN(-2.5)", "-1");
    row("SIGN zero", "SIGN(0)", "0");
    row("SIGN positive", "SIGN(7)", "1");
    row("CEIL", "CEIL(1.2)", "2.0");
    row("CEIL negative", "CEIL(-1.2)", "-1.0");
    row("CEIL integer", "CEIL(5)", "5");
    row("CEIL on the decimal value", "CEIL(0.1 * 30)", "3.0");
    row("FLOOR", "FLOOR(1.8)", "1.0");
    row("FLOOR negative", "FLOOR(-1.2)", "-2.0");
    row("POWER whole", "POWER(2, 10)", "1024");
    row("POWER negative exponent", "POWER(2, -1)", "0.5");
    row("POWER of a decimal", "POWER(2.5, 2)", "6.25");
    // 2 to the power 63 is one more than the largest 64-bit integer, so the result must turn real
    // and not wrap around.
    row("POWER beyond 64 bits", "POWER(2, 63)", "9223372036854776000.0");
    row("POWER negative base, fraction", "POWER(-8, 0.5)", "ORA-01428: argument '-8' is out of range");
    row("SQRT", "SQRT(2.25)", "1.5");
    row("SQRT negative", "SQRT(-1)", "ORA-01428: argument '-1' is out of range");
}

void tst_Functions::numbers()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

// These functions stand for the arithmetic operators. Each takes numbers, numeric text, Null and,
// where it makes sense, dates in the stored layout, so the rows cover every kind of operand as
// well as the figures.
void tst_Functions::arithmetic_data()
{
    columns();
    // NUMBER is decimal: the binary results would be 0.30000000000000004, 0.19999999999999998,
    // 0.30000000000000004, 1.2100000000000002 and 2.9999999999999996.
    row("sum of decimals", "ORA_ADD(0.1, 0.2)", "0.3");
    row("sum compares equal", "ORA_ADD(0.1, 0.2) = 0.3", "1");
    row("difference of decimals", "ORA_SUB(0.3, 0.1)", "0.2");
    row("product of decimals", "ORA_MUL(3, 0.1)", "0.3");
    row("product with more decimals", "ORA_MUL(1.1, 1.1)", "1.21");
    row("quotient of decimals", "ORA_DIV(0.3, 0.1)", "3.0");
    // The exact zero matters: with binary sums a tiny remainder would be left, and a test for a
    // balance of zero would fail.
    row("a reversal nets to zero", "ORA_SUB(ORA_ADD(0.1, 0.2), 0.3)", "0.0");
    // More than two operands are taken in order: 0.1 + 0.2 + 0.3 makes 0.6, and adding -0.6 leaves
    // zero.
    row("several operands from the left", "ORA_ADD(0.1, 0.2, 0.3, -0.6)", "0.0");
    row("integers stay integers", "ORA_MUL(6, 7)", "42");
    // SQLite's own / on two integers would give 3. A quotient is real even when it comes out
    // whole, as 6 by 3 gives 2.0.
    row("quotients never truncate", "ORA_DIV(7, 2)", "3.5");
    row("a whole quotient", "ORA_DIV(6, 3)", "2.0");
    row("a third", "ORA_DIV(1, 3)", "0.3333333333333333");
    row("beyond 64 bits", "ORA_ADD(9223372036854775807, 1)", "9223372036854776000.0");
    // The product has 16 significant digits, so rounding every result to 15 digits to hide binary
    // noise would lose the last one.
    row("beyond 15 digits", "ORA_MUL(123456789.123, 1000.5)", "123518517517.5615");
    row("division by zero", "ORA_DIV(1, 0)", "ORA-01476: divisor is equal to zero");
    row("division by a zero real", "ORA_DIV(2.5, 0.0)", "ORA-01476: divisor is equal to zero");
    // The product, 1e200, would still fit in a double; the error comes from the smaller range of
    // Oracle's NUMBER.
    row("beyond NUMBER's range", "ORA_MUL(1e100, 1e100)", "ORA-01426: numeric overflow");
    row("Null operand", "ORA_ADD(NULL, 1)", "NULL");
    row("empty text is Null", "ORA_MUL('', 1)", "NULL");
    row("numeric text with the session's comma", "ORA_ADD('1,5', 1)", "2.5");
    row("text that is not a number", "ORA_ADD('abc', 1)", "ORA-01722: invalid number");
    row("negation", "ORA_NEG(0.1)", "-0.1");
    row("negation of text", "ORA_NEG('2')", "-2");
    row("negation of a date", "ORA_NEG('2026-11-05 00:00:00')",
        "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
    // Dates: days and fractions of a day.
    row("date plus a day", "ORA_ADD('2026-11-05 00:00:00', 1)", "'2026-11-06 00:00:00'");
    row("days plus a date", "ORA_ADD(1, '2026-11-05 00:00:00')", "'2026-11-06 00:00:00'");
    row("date plus half a day", "ORA_ADD('2026-11-05 00:00:00', 0.5)", "'2026-11-05 12:00:00'");
    row("date plus an hour", "ORA_ADD('2026-11-05 00:00:00', ORA_DIV(1, 24))", "'2026-11-05 01:00:00'");
    // A second is 1/86400 of a day, which no binary fraction holds exactly, so the result must be
    // rounded to the second. Cutting it off could leave 23:59:59.
    row("date plus a second", "ORA_ADD('2026-11-05 23:59:59', ORA_DIV(1, 86400))", "'2026-11-06 00:00:00'");
    row("date minus days across February", "ORA_SUB('2024-03-01 00:00:00', 1)", "'2024-02-29 00:00:00'");
    // The difference is a number of days: one day and twelve hours make 1.5. It is negative when
    // the second date is the later one, as in the next row.
    row("date minus date", "ORA_SUB('2026-11-06 12:00:00', '2026-11-05 00:00:00')", "1.5");
    row("date minus a later date", "ORA_SUB('2026-11-05 00:00:00', '2026-11-06 06:00:00')", "-1.25");
    row("date plus date", "ORA_ADD('2026-11-05 00:00:00', '2026-11-05 00:00:00')",
        "ORA-00975: date + date not allowed");
    row("number minus date", "ORA_SUB(1, '2026-11-05 00:00:00')",
        "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
    row("date times a number", "ORA_MUL('2026-11-05 00:00:00', 2)",
        "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
    row("past the year 9999", "ORA_ADD('9999-12-31 00:00:00', 1)",
        "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    // Mixed operators of one level, from the left.
    row("sum then text", "ORA_ARITH('+|', 1, 2, 'x')", "'3x'");
    // From the left, 'a' and 1 join to 'a1', and adding 2 to that cannot work. Each character of
    // the first argument is one operator, placed between two neighbouring operands.
    row("text then sum", "ORA_ARITH('|+', 'a', 1, 2)", "ORA-01722: invalid number");
    // NULL + 2 is Null, but the concatenation that follows takes Null as empty text, so 'x'
    // remains.
    row("Null in a concatenation", "ORA_ARITH('+|', NULL, 2, 'x')", "'x'");
    row("product then quotient", "ORA_ARITH('*/', 0.1, 3, 0.3)", "1.0");
}

void tst_Functions::arithmetic()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(expression), expected);
}

void tst_Functions::session()
{
    QCOMPARE(eval(QStringLiteral("ORA_USER()")), QStringLiteral("'DEMO'"));
    // One second of slack before the call, so that a clock read just before and one read inside
    // the function cannot fail the lower limit.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString now = eval(QStringLiteral("ORA_SYSDATE()"));
    // Strips the quotes that render() puts around text before the stored layout is parsed.
    const auto parsed = server::dateFromStorage(QStringView(now).mid(1, now.size() - 2));
    QVERIFY2(parsed.has_value(), qPrintable(now));
    // The stored layout has whole seconds, so the limit is cut to its second too; otherwise the
    // dropped milliseconds could count against the result.
    QVERIFY(*parsed >= before.addMSecs(-before.time().msec()));
    QVERIFY(*parsed <= QDateTime::currentDateTime());
}

void tst_Functions::followsSessionNumericCharacters()
{
    // ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '.,' and NLS_DATE_FORMAT take effect at once.
    m_state.decimalChar = QLatin1Char('.');
    // Both characters are swapped together, since a comma left as decimal and group separator
    // alike would make the G and D model below ambiguous.
    m_state.groupChar = QLatin1Char(',');
    m_state.dateFormat = QStringLiteral("YYYY-MM-DD");
    QCOMPARE(eval(QStringLiteral("TO_CHAR(0.5)")), QStringLiteral("'.5'"));
    QCOMPARE(eval(QStringLiteral("TO_NUMBER('1.5')")), QStringLiteral("1.5"));
    QCOMPARE(eval(QStringLiteral("TO_CHAR(1234.5, 'FM9G990D00')")), QStringLiteral("'1,234.50'"));
    QCOMPARE(eval(QStringLiteral("TO_CHAR('2024-01-05 13:07:09')")), QStringLiteral("'2024-01-05'"));
    QCOMPARE(eval(QStringLiteral("TO_DATE('2024-01-05')")), QStringLiteral("'2024-01-05 00:00:00'"));
}

void tst_Functions::sessionFunctionsAllowedInUntrustedSchema()
{
    // The conversion triggers of the schema call TO_NUMBER and ORA_DATE_IN; with an
    // untrusted schema SQLite allows that only for innocuous functions.
    const char *sql =
        "PRAGMA trusted_schema = OFF;"
        "CREATE TABLE t (n NUMBER, d DATE);"
        "CREATE TRIGGER conv AFTER INSERT ON t BEGIN "
        "UPDATE t SET n = TO_NUMBER(NEW.n), d = ORA_DATE_IN(NEW.d) WHERE rowid = NEW.rowid; END;"
        "INSERT INTO t VALUES ('1,5', '05/01/2024');";
    char *error = nullptr;
    QCOMPARE(sqlite3_exec(m_db, sql, nullptr, nullptr, &error), SQLITE_OK);
    // Reading through ORA_CONCAT shows both conversions at once: n is a number again written with
    // the session's comma, and d has the stored layout instead of the 05/01/2024 that was
    // inserted.
    QCOMPARE(column(QStringLiteral("SELECT ORA_CONCAT(n, ' ', d) FROM t")),
             QStringList{QStringLiteral("'1,5 2024-01-05 00:00:00'")});
    // Pure functions may serve in an index; the clock may not.
    QCOMPARE(sqlite3_exec(m_db, "CREATE INDEX i1 ON t (TRUNC(n))", nullptr, nullptr, nullptr), SQLITE_OK);
    // SQLite accepts only functions registered as deterministic in an index, so creating this one
    // must fail.
    QCOMPARE(sqlite3_exec(m_db, "CREATE INDEX i2 ON t (ORA_SYSDATE())", nullptr, nullptr, nullptr),
             SQLITE_ERROR);
}

// A million rows make the error of repeated binary addition large enough to see, and ten decimals
// are printed so that it cannot be rounded away.
void tst_Functions::sumDoesNotDrift()
{
    // A plain double sum gives 100000.0000013329 here.
    QCOMPARE(column(QStringLiteral(
                 "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 1000000) "
                 "SELECT printf('%.10f', SUM(0.1)) FROM c")),
             QStringList{QStringLiteral("'100000.0000000000'")});
}

// Each expression is a VALUES list that sum() uses as a subquery; SQLite names its only column
// column1.
void tst_Functions::sum_data()
{
    columns();
    row("integers stay integers", "VALUES (1), (2), (NULL), (4)", "7");
    row("a real makes it real", "VALUES (1), (2.5)", "3.5");
    row("only Nulls", "VALUES (NULL), (NULL)", "NULL");
    row("numeric text is its number", "VALUES ('2'), (3)", "5");
    row("other text is not a number", "VALUES ('abc'), (3)", "ORA-01722: invalid number");
    // The running total must notice that it has left the 64-bit range and go on as a real, where
    // SQLite's own SUM would raise an error.
    row("integer overflow becomes real", "VALUES (9223372036854775807), (1)", "9223372036854776000.0");
    row("money figures", "VALUES (0.1), (0.2), (0.3)", "0.6");
    row("a reversal nets to exactly zero", "VALUES (0.1), (0.2), (-0.3)", "0.0");
    // The scales differ by one decimal: 0.005 plus 1234567.89 is 1234567.895, and the last value
    // must cancel it exactly although none of the three is exact in binary.
    row("figures of different scales", "VALUES (0.005), (1234567.89), (-1234567.895)", "0.0");
    row("numeric text with the session's comma", "VALUES ('1,5'), (1)", "2.5");
    row("a date is not a number", "VALUES ('2026-11-05 00:00:00')",
        "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
}

// Every list is summed twice. WHERE 0 removes all rows, so the aggregate finishes without having
// seen a value and must give Null, not 0, even for the lists that fail when they are read.
void tst_Functions::sum()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(QStringLiteral("SUM(column1) FROM (%1)").arg(expression)), expected);
    QCOMPARE(eval(QStringLiteral("SUM(column1) FROM (%1) WHERE 0").arg(expression)), QStringLiteral("NULL"));
}

void tst_Functions::avg_data()
{
    columns();
    row("mean of decimals", "VALUES (0.1), (0.2), (0.3)", "0.2");
    row("mean of integers", "VALUES (1), (2)", "1.5");
    // The divisor is the count of values that are not Null: 4 by 2 gives 2.0, where counting all
    // three rows would give 1.33. The mean is real even when whole.
    row("Nulls do not count", "VALUES (1), (NULL), (3)", "2.0");
    row("only Nulls", "VALUES (NULL)", "NULL");
}

void tst_Functions::avg()
{
    QFETCH(QString, expression);
    QFETCH(QString, expected);
    QCOMPARE(eval(QStringLiteral("AVG(column1) FROM (%1)").arg(expression)), expected);
}

// The frame holds the current row and the one before it, so the values 1, 2.5, 3 and 4 give 1,
// then 3.5, 5.5 and 7. From the third row on, a value must also be taken out of the total.
void tst_Functions::sumWindowFrames()
{
    // Sliding frames remove values again: the sum turns back into an integer once the real
    // has left the frame.
    QCOMPARE(column(QStringLiteral("SELECT SUM(x) OVER (ORDER BY k ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) "
                                   "FROM (SELECT 1 k, 1 x UNION ALL SELECT 2, 2.5 UNION ALL SELECT 3, 3 "
                                   "UNION ALL SELECT 4, 4) ORDER BY k")),
             (QStringList{QStringLiteral("1"), QStringLiteral("3.5"), QStringLiteral("5.5"),
                          QStringLiteral("7")}));
    // Without an ORDER BY in the window each row gets the sum of its whole group, so 3 appears
    // twice. Group 2 holds only a Null and must not carry over the total of group 1.
    QCOMPARE(column(QStringLiteral("SELECT SUM(x) OVER (PARTITION BY g) FROM (SELECT 1 g, 1 x UNION ALL "
                                   "SELECT 1, 2 UNION ALL SELECT 2, NULL) ORDER BY g")),
             (QStringList{QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("NULL")}));
}

// The functions need no window system, so a core application is enough to run the tests.
QTEST_GUILESS_MAIN(tst_Functions)
#include "tst_functions.moc"
