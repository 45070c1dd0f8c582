// SPDX-License-Identifier: MIT
#include "functions.h"

#include "functionsupport.h"
#include "sqliteerror.h"

namespace server {

void registerOracleFunctions(sqlite3 *db, SessionState *state)
{
    using namespace sqlfunctions;
    for (const auto family : {nullFunctions, conversionFunctions, textFunctions, sessionFunctions,
                              numberFunctions, arithmeticFunctions, dateFunctions, subqueryFunctions}) {
        for (const FunctionDef &f : family()) {
            const Aggregate *a = f.aggregate;
            const int rc = a ? sqlite3_create_window_function(db, f.name, f.nArgs, f.flags, state, a->step,
                                                              a->final, a->value, a->inverse, nullptr)
                             : sqlite3_create_function_v2(db, f.name, f.nArgs, f.flags, state, f.function,
                                                          nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK)
                throw sqliteError(db, rc);
        }
    }
}

} // namespace server
