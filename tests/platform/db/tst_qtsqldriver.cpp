// SPDX-License-Identifier: MIT
// The pass-through driver, on Qt's SQLite driver (no server needed): statements go unchanged,
// named parameters bind once for all occurrences, values and errors come back typed.
#include "cancelwhileopen.h"
#include "db/qtsql/qtsqldriver.h"

#include "db/database.h"
#include "db/databaseerror.h"
#include "db/query.h"
#include "db/readsnapshot.h"

#include <QTemporaryDir>
#include <QTest>

class tst_QtSqlDriver : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void queryThroughComponent();
    void parameters_data();
    void parameters();
    void connectErrors_data();
    void connectErrors();
    void serverError();
    void readSnapshot();
    void cancelStopsTheStatement();

private:
    QTemporaryDir m_dir;
    db::Database m_database;
};

void tst_QtSqlDriver::initTestCase()
{
    db::QtSqlDriver::install();
    m_database.setDatabaseName("Passagem");
    m_database.setDriverName("QTSQL");
    m_database.setParams({"SQL DRIVER=QSQLITE", "SERVER NAME=" + m_dir.filePath("x.db"), "USER NAME=ana"});
    db::Query setup;
    setup.setDatabaseName("passagem");
    for (const char *sql : {"pragma journal_mode = wal", // readers and a writer at once
                            "create table t (id integer, nome varchar(20), valor double, dia date)",
                            "insert into t values (1, 'um', 1.5, '2026-12-15')",
                            "insert into t values (2, null, 2.25, null)"}) {
        setup.setSql(QString::fromUtf8(sql));
        setup.execSql();
    }
}

void tst_QtSqlDriver::queryThroughComponent()
{
    db::Query q;
    q.setDatabaseName("PASSAGEM");
    q.setSql("select id, nome, valor from t order by id");
    q.open();
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.fieldByName("valor").type(), db::FieldType::Float);
    QCOMPARE(q.fieldByName("valor").asFloat(), 1.5);
    QCOMPARE(q.fieldByName("NOME").asString(), QStringLiteral("um"));
    q.next();
    QVERIFY(q.fieldByName("nome").isNull());
    QCOMPARE(m_database.connection().userName(), QStringLiteral("ana"));
}

void tst_QtSqlDriver::parameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("count");
    QTest::newRow("one name, two occurrences")
        << "select count(*) from t where id = :v or id = :v + 1" << QVariant(1) << 2;
    QTest::newRow("names ignore letter case")
        << "select count(*) from t where id = :v or id = :V" << QVariant(2) << 1;
    QTest::newRow("empty string is sent as null")
        << "select count(*) from t where :v is null" << QVariant(QString("")) << 2;
    QTest::newRow("quotes stay data")
        << "select count(*) from t where nome = :v" << QVariant(QString("um' or '1'='1")) << 0;
}

void tst_QtSqlDriver::parameters()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, value);
    QFETCH(int, count);
    db::Query q;
    q.setDatabaseName("passagem");
    q.setSql(sql);
    q.paramByName("v").setValue(value);
    q.open();
    QCOMPARE(q.field(0).asInteger(), count);
}

void tst_QtSqlDriver::connectErrors_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("message");
    QTest::newRow("no driver named") << QStringList{"SERVER NAME=x"} << "SQL DRIVER is missing";
    QTest::newRow("driver not installed") << QStringList{"SQL DRIVER=QNADA"} << "QNADA is not installed";
    QTest::newRow("server refuses") << QStringList{"SQL DRIVER=QSQLITE", "SERVER NAME=/nonexistent/dir/x.db",
                                                   "CONNECT OPTIONS=QSQLITE_OPEN_READONLY"}
                                    << "";
}

void tst_QtSqlDriver::connectErrors()
{
    QFETCH(QStringList, params);
    QFETCH(QString, message);
    db::Database database;
    database.setDatabaseName("falha");
    database.setDriverName("QTSQL");
    database.setParams(params);
    try {
        database.open();
        QFAIL("the connection was opened");
    } catch (const db::DatabaseError &e) {
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        QVERIFY(!e.message().isEmpty());
        QVERIFY(!database.isConnected());
    }
}

void tst_QtSqlDriver::serverError()
{
    db::Query q;
    q.setDatabaseName("passagem");
    q.setSql("select * from nao_existe");
    try {
        q.open();
        QFAIL("a missing table was read");
    } catch (const db::DatabaseError &e) {
        QVERIFY2(e.message().contains("nao_existe"), qPrintable(e.message()));
    }
    QVERIFY(!q.isActive());
}

// A read transaction: what another connection commits meanwhile stays outside it.
void tst_QtSqlDriver::readSnapshot()
{
    db::Database writer;
    writer.setDatabaseName("Escrita");
    writer.setDriverName("QTSQL");
    writer.setParams(m_database.params());
    const auto count = [](const char *alias) {
        db::Query q;
        q.setDatabaseName(QString::fromLatin1(alias));
        q.setSql("select count(*) from t");
        q.open();
        return q.field(0).asInteger();
    };
    db::Query insert;
    insert.setDatabaseName("Escrita");
    insert.setSql("insert into t (id, nome) values (3, 'tres')");
    {
        db::ReadSnapshot snapshot("Passagem");
        insert.execSql();
        QCOMPARE(count("Escrita"), 3);
        QCOMPARE(count("Passagem"), 2);
        snapshot.end();
    }
    QCOMPARE(count("Passagem"), 3);
    insert.setSql("delete from t where id = 3");
    insert.execSql();
}

// cancel() from another thread stops the statement running on the connection's own thread; it
// fails with ORA-01013 and the connection runs the next one.
void tst_QtSqlDriver::cancelStopsTheStatement()
{
    auto *database = db::Database::findByAlias(QStringLiteral("Passagem"));
    QVERIFY(database);
    const std::shared_ptr<db::Connection> connection = database->sharedConnection();
    QVERIFY(!connection->runsOnAnyThread());
    db::Query q;
    q.setDatabaseName(QStringLiteral("Passagem"));
    q.setSql(QStringLiteral(
        "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c"));
    QCOMPARE(codeOfOpenWhileCancelled(q, *connection), 1013);
    QVERIFY(!q.isActive());
    q.setSql(QStringLiteral("select count(*) from t"));
    q.open();
    QCOMPARE(q.field(0).asInteger(), 2);
}

QTEST_GUILESS_MAIN(tst_QtSqlDriver)
#include "tst_qtsqldriver.moc"
