// SPDX-License-Identifier: MIT
// The demo generator writes through each backend's own target (prepared INSERTs on the
// embedded server, COPY on PostgreSQL): both databases must hold the same rows, value for
// value, as the text each server gives of them (numbers as the embedded server stores a
// NUMBER, dates to the second, the logos' bytes). PostgreSQL places rows where they fit, so
// the rows of a table are compared in sorted order.
#include "db/postgres/pgconnection.h"
#include "pgtestcluster.h"
#include "postgres/pgdatabase.h"
#include "sqlite/embeddedconnection.h"
#include "sqlite/embeddeddemo.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// Every row of every ERP table of the embedded database, as "SCHEMA.TABLE" -> rows of texts.
QMap<QString, QStringList> embeddedRows(sqlite3 *db)
{
    QMap<QString, QStringList> out;
    QStringList tables;
    sqlite3_stmt *stmt = nullptr;
    // A table's name here already includes the schema, as in KAVRA_VEN.PEDIDO, so the prefix test
    // selects by schema and the name can serve as map key unchanged.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'KAVRA%'", -1,
                       &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        tables << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    for (const QString &table : tables) {
        // The quotes keep the dotted name a single identifier; without them SQLite would read the
        // part before the dot as the name of an attached database.
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\"").arg(table).toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr);
        // Taking the reference creates the entry at once, so a table without rows still appears in
        // the map and is compared.
        QStringList &rows = out[table];
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList values;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const QString column = QString::fromUtf8(sqlite3_column_name(stmt, c));
                // The type is read before the value, because fetching a value as text may convert
                // it in place and its type is then undefined.
                switch (sqlite3_column_type(stmt, c)) {
                case SQLITE_NULL:
                    values << column + QStringLiteral("=NULL");
                    break;
                // Lower-case hex, the form that encode(..., 'hex') gives on the other side: the
                // bytes of "BM" become 424d.
                case SQLITE_BLOB:
                    values << column + QLatin1Char('=') +
                                  QString::fromLatin1(
                                      QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, c)),
                                                 sqlite3_column_bytes(stmt, c))
                                          .toHex());
                    break;
                default:
                    values << column + QLatin1Char('=') +
                                  QString::fromUtf8(
                                      reinterpret_cast<const char *>(sqlite3_column_text(stmt, c)));
                }
            }
            // One string per row, such as A=1|B=NULL; postgresRows must build the same shape, with
            // the same separator and column names.
            rows << values.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
    }
    return out;
}

// The same of the PostgreSQL database.
QMap<QString, QStringList> postgresRows(db::postgres::PgConnection &pg)
{
    QMap<QString, QStringList> out;
    const auto tables = pg.execute(QStringLiteral("SELECT schemaname, tablename FROM pg_tables "
                                                  "WHERE schemaname LIKE 'KAVRA%'"));
    for (const auto &table : tables.rows) {
        const QString schema = table.value(0).toString(), name = table.value(1).toString();
        // The names are passed as values here, so they go in unquoted. Sorting by ordinal_position
        // gives the declared column order, which is the order SELECT * yields in embeddedRows.
        const auto columns =
            pg.execute(QStringLiteral("SELECT column_name, data_type FROM information_schema.columns "
                                      "WHERE table_schema = $1 AND table_name = $2 "
                                      "ORDER BY ordinal_position"),
                       {schema, name});
        QStringList texts;
        // Each column becomes an SQL expression: for a column A it is 'A' || '=' ||
        // coalesce("A"::text, 'NULL'). The coalesce is needed because || with a NULL gives NULL,
        // and concat_ws would then drop the column from the row without a trace.
        for (const auto &column : columns.rows) {
            const QString quoted = server::postgres::quotedIdentifier(column.value(0).toString());
            // Swapping the double quotes for single ones turns the quoted identifier into a string
            // literal; this relies on column names that contain no quote of either kind.
            texts
                << (column.value(1).toString() == QLatin1String("bytea")
                        ? QStringLiteral("%1 || '=' || coalesce(encode(%2, 'hex'), 'NULL')")
                        : QStringLiteral("%1 || '=' || coalesce(%2::text, 'NULL')"))
                       .arg(server::postgres::quotedIdentifier(column.value(0).toString()).replace('"', '\''),
                            quoted);
        }
        // The server joins the expressions itself, so each row comes back as one text cell.
        const auto rows =
            pg.execute(QStringLiteral("SELECT concat_ws('|', %1) FROM %2.%3")
                           .arg(texts.join(QLatin1String(", ")), server::postgres::quotedIdentifier(schema),
                                server::postgres::quotedIdentifier(name)));
        // Built from schema and table, the key equals the embedded table name; as there, an empty
        // table still gets its entry.
        QStringList &list = out[schema + QLatin1Char('.') + name];
        for (const auto &row : rows.rows)
            list << row.value(0).toString();
    }
    return out;
}

} // namespace

class tst_DemoBackends : public QObject
{
    Q_OBJECT

private slots:
    void sameRowsOnBothBackends();
};

void tst_DemoBackends::sameRowsOnBothBackends()
{
    // Scale, seed and current day. Both loads take this one object, since another seed or day
    // would give other rows and nothing to compare.
    const server::DemoOptions options{2, 7, QDate(2026, 12, 15)};
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("demo.db"));
    // The file must exist before it is opened. The connection is declared after the temporary
    // directory and is therefore destroyed before it.
    server::EmbeddedConnection::createDatabase(file);
    auto embedded = server::EmbeddedConnection::openAdministrator(file);
    const server::DemoSummary onFile = server::loadDemoData(embedded->sqliteHandle(), options);

    const QString uri = pgtest::createDatabase(QStringLiteral("demobackends"));
    server::postgres::createDatabase(uri);
    auto pg = db::postgres::PgConnection::open(uri);
    const server::DemoSummary onServer = server::postgres::loadDemoData(*pg, options);
    // The summaries are compared first, so that a difference in volume shows up as two numbers
    // before any row text is looked at.
    QCOMPARE(onServer.invoiceItems, onFile.invoiceItems);
    QCOMPARE(onServer.receipts, onFile.receipts);

    const QMap<QString, QStringList> expected = embeddedRows(embedded->sqliteHandle());
    const QMap<QString, QStringList> got = postgresRows(*pg);
    // Guards against a comparison that passes because nothing was loaded; value() gives an empty
    // list for a missing table, which fails here too.
    QVERIFY(expected.value(QStringLiteral("KAVRA_VEN.ITEM_SAIDA_PRODUTO")).size() >= 2000);
    // The embedded side drives the loop: each of its tables must exist in PostgreSQL under the
    // same key.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(got.contains(it.key()), qPrintable(it.key()));
        QStringList rows = got[it.key()], wanted = it.value();
        // The sizes must agree before the loop below, which indexes both lists with one counter.
        QCOMPARE(rows.size(), wanted.size());
        rows.sort();
        wanted.sort();
        for (qsizetype i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i], wanted[i]);
    }
    // PostgreSQL refuses to drop a database that still has a session, so the connection is closed
    // first.
    pg.reset();
    server::postgres::dropDatabase(uri);
}

QTEST_GUILESS_MAIN(tst_DemoBackends)
#include "tst_demobackends.moc"
