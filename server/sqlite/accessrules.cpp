// SPDX-License-Identifier: MIT
#include "accessrules.h"

#include "schema.h"
#include "sqliteutil.h"

#include <sqlite3.h>

namespace server::accessrules {
namespace {

bool isMain(const char *database)
{
    return database && sqlite3_stricmp(database, "main") == 0;
}

int refuse(Rules &rules, int code, const QString &text)
{
    rules.refusedCode = code;
    rules.refusedText = text;
    return SQLITE_DENY;
}

bool isSchemaChange(int action)
{
    switch (action) {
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
        return true;
    default:
        return false;
    }
}

bool writesSharedData(int action, const char *database)
{
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
        return isMain(database);
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_DROP_TEMP_INDEX:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW:
        return false;
    default:
        return isSchemaChange(action);
    }
}

int authorize(void *data, int action, const char *first, const char *second, const char *database,
              const char *triggerOrView)
{
    Rules &rules = *static_cast<Rules *>(data);
    if (rules.serverWork > 0)
        return SQLITE_OK;
    // The schema's own triggers (the conversions of text assigned to numbers and dates) call
    // what they need; only the administrator writes them. So may the administrator, whose
    // schema changes make SQLite run statements of its own with SQLite's functions.
    if (action == SQLITE_FUNCTION && !triggerOrView && rules.access == SessionAccess::User) {
        // SQLite names the function in the second argument, as the statement wrote it.
        const QByteArray name = QByteArray(second ? second : "").toUpper();
        if (rules.functions.contains(name))
            return SQLITE_OK;
        return refuse(rules, 904, QStringLiteral("\"%1\": invalid identifier").arg(QString::fromUtf8(name)));
    }
    if (rules.readOnly && writesSharedData(action, database))
        return refuse(rules, 1456,
                      QStringLiteral("may not perform insert/delete/update operation inside a "
                                     "READ ONLY transaction"));
    if (rules.access == SessionAccess::Administrator)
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
    default:
        return isSchemaChange(action) ? SQLITE_DENY : SQLITE_OK;
    }
}

} // namespace

const QSet<QByteArray> &builtinsTheFrontUses()
{
    static const QSet<QByteArray> names = {
        // written by the front's rewrites
        "COALESCE", "TYPEOF", "ROW_NUMBER",
        // Oracle's functions and aggregates that the server leaves to SQLite
        "COUNT", "MIN", "MAX", "NULLIF",
        // Oracle's analytic functions that SQLite has with the same meaning
        "RANK", "DENSE_RANK", "PERCENT_RANK", "CUME_DIST", "LAG", "LEAD", "FIRST_VALUE", "LAST_VALUE",
        "NTH_VALUE", "NTILE"};
    return names;
}

QSet<QByteArray> allowedFunctions(sqlite3 *db)
{
    const QString registered =
        QStringLiteral("SELECT DISTINCT upper(name) FROM pragma_function_list WHERE builtin = 0");
    // SQLite's extensions (full-text search, R-trees) register theirs on every connection
    // the way an application does: a bare connection tells them apart from the server's.
    static const QSet<QByteArray> extensions = [&registered] {
        QSet<QByteArray> names;
        sqlite3 *bare = nullptr;
        if (sqlite3_open_v2(":memory:", &bare, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            for (const QString &name : sqliteutil::queryStrings(bare, registered))
                names.insert(name.toUtf8());
        sqlite3_close(bare);
        return names;
    }();
    QSet<QByteArray> names = builtinsTheFrontUses();
    for (const QString &name : sqliteutil::queryStrings(db, registered))
        if (!extensions.contains(name.toUtf8()))
            names.insert(name.toUtf8());
    return names;
}

void install(sqlite3 *db, Rules *rules)
{
    sqlite3_set_authorizer(db, authorize, rules);
}

} // namespace server::accessrules
