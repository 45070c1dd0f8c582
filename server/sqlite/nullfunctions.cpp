// SPDX-License-Identifier: MIT
// Null handling: NVL, NVL2 and DECODE.
#include "functionsupport.h"

#include "datetext.h"
#include "front/oradateformat.h"
#include "front/oraerror.h"
#include "front/oranumber.h"
#include "front/oranumberformat.h"
#include "sessionstate.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

namespace server::sqlfunctions {
namespace {

// SQL function: NVL(A, B). A unless it is Null, else B; the value keeps its type. B takes A's
// type as Oracle converts it: text that is not a number beside a number is ORA-01722. (The
// translator sends NVL here only when B is such text; COALESCE does the rest.)
void nvlFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (isNumeric(argv[0]) && !isNull(argv[1]) && !isNumeric(argv[1])) {
        Number b;
        if (!readNumber(ctx, argv[1], b))
            return;
    }
    resultValue(ctx, isNull(argv[0]) ? argv[1] : argv[0]);
}

// SQL function: NVL2(A, B, C). B when A is not Null, else C.
void nvl2Func(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    resultValue(ctx, isNull(argv[0]) ? argv[2] : argv[1]);
}

bool sameNumber(const Number &a, const Number &b)
{
    if (a.isInteger && b.isInteger)
        return a.i == b.i;
    return a.real() == b.real();
}

// SQL function: DECODE(EXPR, SEARCH1, RESULT1, ... [, DEFAULT]). Two Nulls are equal here;
// EXPR and every search are converted to the type of the first search (a text search after
// a numeric one must be a number: ORA-01722), and the value returned to the type of the
// first result. Searches after the matching one are not looked at, as Oracle short-circuits.
void decodeFunc(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (argc < 3) {
        resultError(ctx, "ORA-00938: not enough arguments for function");
        return;
    }
    sqlite3_value *expr = argv[0];
    const int pairs = (argc - 1) / 2;
    sqlite3_value *chosen = argc % 2 == 0 ? argv[argc - 1] : nullptr;
    bool numeric = false;
    for (int k = 0; k < pairs; ++k) {
        if (!isNull(argv[1 + 2 * k])) {
            numeric = isNumeric(argv[1 + 2 * k]);
            break;
        }
    }
    std::optional<Number> exprNumber;
    std::optional<Text> exprText;
    for (int k = 0; k < pairs; ++k) {
        sqlite3_value *search = argv[1 + 2 * k];
        bool match = false;
        if (isNull(expr) || isNull(search)) {
            match = isNull(expr) && isNull(search);
        } else if (numeric) {
            Number s;
            if (!exprNumber) {
                exprNumber.emplace();
                if (!readNumber(ctx, expr, *exprNumber))
                    return;
            }
            if (!readNumber(ctx, search, s))
                return;
            match = sameNumber(*exprNumber, s);
        } else {
            if (!exprText)
                exprText = textOf(ctx, expr);
            match = exprText->bytes == textOf(ctx, search).bytes;
        }
        if (match) {
            chosen = argv[2 + 2 * k];
            break;
        }
    }
    if (!chosen || isNull(chosen)) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_value *first = argv[2];
    if (!isNull(first) && isNumeric(first) && !isNumeric(chosen)) {
        Number n;
        if (readNumber(ctx, chosen, n))
            resultNumber(ctx, n);
    } else if (!isNull(first) && !isNumeric(first) && isNumeric(chosen)) {
        resultText(ctx, textOf(ctx, chosen).bytes);
    } else {
        sqlite3_result_value(ctx, chosen);
    }
}

} // namespace

std::span<const FunctionDef> nullFunctions()
{
    static const FunctionDef table[] = {
        {"NVL", 2, pureFlags, nvlFunc},
        {"NVL2", 3, pureFlags, nvl2Func},
        {"DECODE", -1, sessionFlags, decodeFunc},
    };
    return table;
}

} // namespace server::sqlfunctions
