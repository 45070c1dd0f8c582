// SPDX-License-Identifier: MIT
#include "sqliteutil.h"

#include "sqliteerror.h"

#include <sqlite3.h>

namespace server::sqliteutil {

void exec(sqlite3 *db, const char *sql)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        throw sqliteError(text);
    }
}

void exec(sqlite3 *db, const QString &sql)
{
    exec(db, sql.toUtf8().constData());
}

QStringList queryStrings(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc);
    QStringList values;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            values << QString::fromUtf8(text ? text : "");
        }
    }
    if (rc != SQLITE_DONE) {
        const auto error = sqliteError(db, rc);
        sqlite3_finalize(stmt);
        throw error;
    }
    sqlite3_finalize(stmt);
    return values;
}

} // namespace server::sqliteutil
