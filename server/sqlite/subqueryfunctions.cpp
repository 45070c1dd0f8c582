// SPDX-License-Identifier: MIT
// Subqueries: the one value of a scalar subquery.
#include "functionsupport.h"

#include <sqlite3.h>

#include <cstdint>

namespace server::sqlfunctions {
namespace {

// Lives in SQLite's aggregate context, which starts zero-filled.
struct SingleRow
{
    std::int64_t rows;
    sqlite3_value *value;
};

void singleRowStep(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<SingleRow *>(sqlite3_aggregate_context(ctx, sizeof(SingleRow)));
    if (!s)
        return;
    if (++s->rows > 1) {
        resultError(ctx, "ORA-01427: single-row subquery returns more than one row");
        return;
    }
    s->value = sqlite3_value_dup(argv[0]);
    if (!s->value && sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_error_nomem(ctx);
}

void singleRowFinal(sqlite3_context *ctx)
{
    auto *s = static_cast<SingleRow *>(sqlite3_aggregate_context(ctx, 0));
    if (!s || !s->value) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_value(ctx, s->value);
    sqlite3_value_free(s->value);
    s->value = nullptr;
}

// SQL function: ORA_SINGLE_ROW(X), aggregate. The value of the one row there is, Null when
// there is none, ORA-01427 at a second row: the translator wraps a scalar subquery's value in
// it, where SQLite would quietly take the first row.
const Aggregate singleRowAggregate{singleRowStep, singleRowFinal, nullptr, nullptr};

} // namespace

std::span<const FunctionDef> subqueryFunctions()
{
    static const FunctionDef table[] = {
        {"ORA_SINGLE_ROW", 1, pureFlags, nullptr, &singleRowAggregate},
    };
    return table;
}

} // namespace server::sqlfunctions
