// SPDX-License-Identifier: MIT
#include "accessrules.h"

#include "schema.h"

#include <sqlite3.h>

namespace server::accessrules {
namespace {

bool isMain(const char *database)
{
    return database && sqlite3_stricmp(database, "main") == 0;
}

// SQLite asks while it prepares a statement (and again when it prepares it anew), never
// while it runs one: the rules cost nothing per row.
int authorize(void *data, int action, const char *first, const char *, const char *database, const char *)
{
    if (*static_cast<const int *>(data) > 0)
        return SQLITE_OK;
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return isMain(database) && isAdministrationTable(first) ? SQLITE_DENY : SQLITE_OK;
    case SQLITE_READ:
        // Whole table, not only the hash's row: SQLite's rules see tables and columns, and
        // a view that left the row out could be named by any WITH clause to pass for it.
        return isMain(database) && first && sqlite3_stricmp(first, serverParameterTable) == 0 ? SQLITE_DENY
                                                                                              : SQLITE_OK;
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_DROP_INDEX:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_TRIGGER:
    case SQLITE_DROP_VIEW:
    case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX:
    case SQLITE_ANALYZE:
    case SQLITE_CREATE_VTABLE:
    case SQLITE_DROP_VTABLE:
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

} // namespace

void install(sqlite3 *db, const int *serverWork)
{
    sqlite3_set_authorizer(db, authorize, const_cast<int *>(serverWork));
}

} // namespace server::accessrules
