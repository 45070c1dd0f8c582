// SPDX-License-Identifier: MIT
// Oracle's arithmetic operators and ||, which the statement translator turns into these calls:
// NUMBER arithmetic on decimals, dates plus and minus days, date minus date, and Oracle's
// errors for the rest.
#include "functionsupport.h"

#include "datetext.h"
#include "decimalnumbers.h"
#include "sessionstate.h"

#include <QDate>
#include <QTime>

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace server::sqlfunctions {
namespace {

constexpr std::int64_t secondsPerDay = 86400;

// A value taking part in an operation. Dates count seconds from the start of Julian day 0, so
// that adding days never meets a time zone.
struct Operand
{
    enum Kind { Null, Numeric, Date, Text };
    Kind kind = Null;
    Number number;
    std::int64_t seconds = 0;
    std::string text;
};

Operand operandOf(sqlite3_value *v)
{
    Operand o;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        o.kind = Operand::Numeric;
        o.number = {true, sqlite3_value_int64(v), 0};
        return o;
    case SQLITE_FLOAT:
        o.kind = Operand::Numeric;
        o.number = {false, 0, sqlite3_value_double(v)};
        return o;
    case SQLITE_NULL:
        return o;
    default:
        break;
    }
    const std::string_view bytes = bytesOf(v);
    if (bytes.empty())
        return o; // '' is Null
    if (const auto date = dateFromStorage(bytes.data(), int(bytes.size()))) {
        o.kind = Operand::Date;
        o.seconds = date->date().toJulianDay() * secondsPerDay + date->time().msecsSinceStartOfDay() / 1000;
        return o;
    }
    o.kind = Operand::Text;
    o.text.assign(bytes);
    return o;
}

std::string storageText(std::int64_t seconds)
{
    const QDate date = QDate::fromJulianDay(seconds / secondsPerDay);
    const int time = int(seconds % secondsPerDay);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(),
                  date.day(), time / 3600, time / 60 % 60, time % 60);
    return buffer;
}

// What || writes for an operand: numbers as TO_CHAR writes them, dates as stored.
std::string textFor(sqlite3_context *ctx, const Operand &o)
{
    switch (o.kind) {
    case Operand::Numeric:
        return o.number.decimal().toText(session(ctx).decimalChar).toStdString();
    case Operand::Date:
        return storageText(o.seconds);
    case Operand::Text:
        return o.text;
    case Operand::Null:
        break;
    }
    return {};
}

// Text as a number for arithmetic, as Oracle converts it implicitly; false with the error set.
bool toNumeric(sqlite3_context *ctx, Operand &o)
{
    if (o.kind != Operand::Text)
        return true;
    const auto n = OraNumber::parse(QString::fromStdString(o.text), session(ctx).decimalChar);
    if (!n) {
        resultError(ctx, invalidNumber);
        return false;
    }
    if (n->magnitude() > 126) { // beyond NUMBER's range ('1e400'), never read as a double's infinity
        resultError(ctx, numericOverflow);
        return false;
    }
    o.kind = Operand::Numeric;
    o.number = numberFrom(*n);
    return true;
}

bool fail(sqlite3_context *ctx, const char *message)
{
    resultError(ctx, message);
    return false;
}

bool numbers(sqlite3_context *ctx, ArithmeticOp op, const Number &a, const Number &b, Operand &acc)
{
    Number r;
    switch (decimalArithmetic(op, a, b, r)) {
    case ArithmeticStatus::DivisionByZero:
        return fail(ctx, divisionByZero);
    case ArithmeticStatus::Overflow:
        return fail(ctx, numericOverflow);
    case ArithmeticStatus::Ok:
        break;
    }
    acc.kind = Operand::Numeric;
    acc.number = r;
    return true;
}

// date + days: a fraction of a day is hours, minutes and seconds, rounded to the second.
bool dateShifted(sqlite3_context *ctx, std::int64_t seconds, const Number &days, int sign, Operand &acc)
{
    Number shift;
    if (decimalArithmetic(ArithmeticOp::Multiply, days, Number{true, secondsPerDay, 0}, shift) !=
        ArithmeticStatus::Ok)
        return fail(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    const double whole = shift.isInteger ? double(shift.i) : std::round(shift.d);
    const double result = double(seconds) + sign * whole;
    // Years 1 to 9999: the range the stored text can hold.
    const double first = double(QDate(1, 1, 1).toJulianDay()) * secondsPerDay;
    const double last = double(QDate(9999, 12, 31).toJulianDay() + 1) * secondsPerDay;
    if (!(result >= first && result < last))
        return fail(ctx, "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    acc.kind = Operand::Date;
    acc.seconds = std::int64_t(result);
    return true;
}

// acc = acc op rhs, with Oracle's rules for the types; false with the error set.
bool apply(sqlite3_context *ctx, char op, Operand &acc, Operand rhs)
{
    if (op == '|') {
        const std::string joined = textFor(ctx, acc) + textFor(ctx, rhs);
        if (tooLong(ctx, std::int64_t(joined.size())))
            return false;
        acc = Operand();
        if (!joined.empty()) {
            acc.kind = Operand::Text;
            acc.text = joined;
        }
        return true;
    }
    if (!toNumeric(ctx, acc) || !toNumeric(ctx, rhs))
        return false;
    if (acc.kind == Operand::Null || rhs.kind == Operand::Null) {
        acc = Operand();
        return true;
    }
    const bool leftDate = acc.kind == Operand::Date, rightDate = rhs.kind == Operand::Date;
    switch (op) {
    case '+':
        if (leftDate && rightDate)
            return fail(ctx, "ORA-00975: date + date not allowed");
        if (leftDate)
            return dateShifted(ctx, acc.seconds, rhs.number, 1, acc);
        if (rightDate)
            return dateShifted(ctx, rhs.seconds, acc.number, 1, acc);
        return numbers(ctx, ArithmeticOp::Add, acc.number, rhs.number, acc);
    case '-':
        if (leftDate && rightDate)
            return numbers(ctx, ArithmeticOp::Divide, Number{true, acc.seconds - rhs.seconds, 0},
                           Number{true, secondsPerDay, 0}, acc);
        if (leftDate)
            return dateShifted(ctx, acc.seconds, rhs.number, -1, acc);
        if (rightDate)
            return fail(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
        return numbers(ctx, ArithmeticOp::Subtract, acc.number, rhs.number, acc);
    default:
        if (leftDate || rightDate)
            return fail(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
        return numbers(ctx, op == '*' ? ArithmeticOp::Multiply : ArithmeticOp::Divide, acc.number, rhs.number,
                       acc);
    }
}

void result(sqlite3_context *ctx, const Operand &o)
{
    switch (o.kind) {
    case Operand::Null:
        sqlite3_result_null(ctx);
        break;
    case Operand::Numeric:
        resultNumber(ctx, o.number);
        break;
    case Operand::Date:
        resultText(ctx, storageText(o.seconds));
        break;
    case Operand::Text:
        if (!tooLong(ctx, std::int64_t(o.text.size())))
            resultText(ctx, o.text);
        break;
    }
}

// Folds the arguments from the left: ((a op1 b) op2 c) ...
void fold(sqlite3_context *ctx, const char *ops, int argc, sqlite3_value **argv)
{
    Operand acc = operandOf(argv[0]);
    for (int i = 1; i < argc; ++i) {
        if (!apply(ctx, ops[i - 1], acc, operandOf(argv[i])))
            return;
    }
    result(ctx, acc);
}

template <char Op, ArithmeticOp Arithmetic>
void sameOperator(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Two numbers, the common case, without the general machinery.
    if (argc == 2 && isNumeric(argv[0]) && isNumeric(argv[1])) {
        Operand acc;
        if (numbers(ctx, Arithmetic,
                    sqlite3_value_type(argv[0]) == SQLITE_INTEGER
                        ? Number{true, sqlite3_value_int64(argv[0]), 0}
                        : Number{false, 0, sqlite3_value_double(argv[0])},
                    sqlite3_value_type(argv[1]) == SQLITE_INTEGER
                        ? Number{true, sqlite3_value_int64(argv[1]), 0}
                        : Number{false, 0, sqlite3_value_double(argv[1])},
                    acc))
            resultNumber(ctx, acc.number);
        return;
    }
    if (argc < 2) {
        resultError(ctx, "ORA-00938: not enough arguments for function");
        return;
    }
    const std::string ops(std::size_t(argc - 1), Op);
    fold(ctx, ops.c_str(), argc, argv);
}

// SQL function: ORA_ADD(A, B, ...). A + B + ...: numbers, or a date and days.
void addFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sameOperator<'+', ArithmeticOp::Add>(ctx, argc, argv);
}

// SQL function: ORA_SUB(A, B, ...). A - B - ...: numbers, a date less days, or the days
// (with their fraction) from one date to another.
void subFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sameOperator<'-', ArithmeticOp::Subtract>(ctx, argc, argv);
}

// SQL function: ORA_MUL(A, B, ...). A * B * ...
void mulFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sameOperator<'*', ArithmeticOp::Multiply>(ctx, argc, argv);
}

// SQL function: ORA_DIV(A, B, ...). A / B / ...; ORA-01476 when a divisor is 0.
void divFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    sameOperator<'/', ArithmeticOp::Divide>(ctx, argc, argv);
}

// SQL function: ORA_ARITH(OPS, A, B, ...). A op1 B op2 C ... from the left, the operators
// given as the characters of OPS ("+", "-", "*", "/", and "|" for ||), for a run of mixed
// operators of one precedence level.
void arithFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    const std::string_view ops = bytesOf(argv[0]);
    if (argc < 3 || ops.size() != std::size_t(argc - 2)) {
        resultError(ctx, "ORA-00909: invalid number of arguments");
        return;
    }
    fold(ctx, ops.data(), argc - 1, argv + 1);
}

// SQL function: ORA_NEG(X). -X; text through TO_NUMBER, a date is ORA-00932.
void negFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Operand x = operandOf(argv[0]);
    if (!toNumeric(ctx, x))
        return;
    if (x.kind == Operand::Date) {
        resultError(ctx, "ORA-00932: inconsistent datatypes: expected NUMBER got DATE");
        return;
    }
    if (x.kind == Operand::Null) {
        sqlite3_result_null(ctx);
        return;
    }
    Operand r;
    if (numbers(ctx, ArithmeticOp::Subtract, Number{true, 0, 0}, x.number, r))
        resultNumber(ctx, r.number);
}

} // namespace

std::span<const FunctionDef> arithmeticFunctions()
{
    static const FunctionDef table[] = {
        {"ORA_ADD", -1, sessionFlags, addFunc},     {"ORA_SUB", -1, sessionFlags, subFunc},
        {"ORA_MUL", -1, sessionFlags, mulFunc},     {"ORA_DIV", -1, sessionFlags, divFunc},
        {"ORA_ARITH", -1, sessionFlags, arithFunc}, {"ORA_NEG", 1, sessionFlags, negFunc},
    };
    return table;
}

} // namespace server::sqlfunctions
