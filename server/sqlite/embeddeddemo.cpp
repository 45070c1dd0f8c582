// SPDX-License-Identifier: MIT
#include "embeddeddemo.h"

#include "demo/demotarget.h"
#include "sqliteerror.h"
#include "sqliteutil.h"

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace server {
namespace {

// The demo's rows through one prepared INSERT per table, each value bound with its own type.
class EmbeddedDemoTarget : public DemoTarget
{
public:
    explicit EmbeddedDemoTarget(sqlite3 *db) : m_db(db) {}
    ~EmbeddedDemoTarget() override
    {
        for (sqlite3_stmt *stmt : m_inserts)
            sqlite3_finalize(stmt);
    }
    EmbeddedDemoTarget(const EmbeddedDemoTarget &) = delete;
    EmbeddedDemoTarget &operator=(const EmbeddedDemoTarget &) = delete;

    bool hasRows(const char *table) override
    {
        const QString sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM \"%1\")").arg(QLatin1String(table));
        return sqliteutil::queryStrings(m_db, sql).value(0) != QLatin1String("0");
    }

    int openTable(const char *table, std::initializer_list<const char *> columns) override
    {
        QByteArray names, marks;
        for (const char *column : columns) {
            names += (names.isEmpty() ? "" : ", ") + QByteArray(column);
            marks += marks.isEmpty() ? "?" : ", ?";
        }
        const QByteArray sql =
            "INSERT INTO \"" + QByteArray(table) + "\" (" + names + ") VALUES (" + marks + ')';
        sqlite3_stmt *stmt = nullptr;
        check(sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &stmt, nullptr));
        m_inserts.push_back(stmt);
        m_columns.push_back(int(columns.size()));
        return int(m_inserts.size()) - 1;
    }

    void addRow(int table, const DemoValue *values) override
    {
        sqlite3_stmt *stmt = m_inserts[size_t(table)];
        for (int i = 0; i < m_columns[size_t(table)]; ++i)
            bind(stmt, i + 1, values[i]);
        const int rc = sqlite3_step(stmt);
        if (rc != SQLITE_DONE) {
            auto error = sqliteError(m_db, rc);
            sqlite3_reset(stmt);
            throw error;
        }
        sqlite3_reset(stmt);
    }

private:
    void bind(sqlite3_stmt *stmt, int i, const DemoValue &v)
    {
        switch (v.kind) {
        case DemoValue::Null:
            check(sqlite3_bind_null(stmt, i));
            return;
        case DemoValue::Integer:
            check(sqlite3_bind_int64(stmt, i, v.integer));
            return;
        case DemoValue::Real:
            check(sqlite3_bind_double(stmt, i, v.real));
            return;
        case DemoValue::Text:
            check(sqlite3_bind_text(stmt, i, v.bytes, int(v.size),
                                    v.lasting ? SQLITE_STATIC : SQLITE_TRANSIENT));
            return;
        case DemoValue::Blob:
            check(sqlite3_bind_blob(stmt, i, v.bytes, int(v.size),
                                    v.lasting ? SQLITE_STATIC : SQLITE_TRANSIENT));
            return;
        }
    }
    void check(int rc)
    {
        if (rc != SQLITE_OK)
            throw sqliteError(m_db, rc);
    }

    sqlite3 *m_db;
    std::vector<sqlite3_stmt *> m_inserts;
    std::vector<int> m_columns;
};

} // namespace

DemoSummary loadDemoData(sqlite3 *db, const DemoOptions &options)
{
    // The whole load is one transaction. With the default page cache of 2 MB a large load
    // spills its changed pages to the log again and again as the indexes grow (most of the
    // time of a million-item database went there); a cache that holds the transaction keeps
    // them in memory until the commit. Pages are only taken as they are needed.
    const QString cacheSize = sqliteutil::queryStrings(db, QStringLiteral("PRAGMA cache_size")).value(0);
    sqliteutil::exec(db, "PRAGMA cache_size = -524288");
    const auto restoreCache = [&] {
        sqliteutil::exec(db, QStringLiteral("PRAGMA cache_size = %1").arg(cacheSize));
    };
    sqliteutil::exec(db, "BEGIN");
    try {
        DemoSummary summary;
        {
            EmbeddedDemoTarget target(db);
            summary = loadDemoData(static_cast<DemoTarget &>(target), options);
        }
        sqliteutil::exec(db, "COMMIT");
        restoreCache();
        return summary;
    } catch (...) {
        if (!sqlite3_get_autocommit(db)) // some failures have rolled back already
            sqliteutil::exec(db, "ROLLBACK");
        restoreCache();
        throw;
    }
}

} // namespace server
