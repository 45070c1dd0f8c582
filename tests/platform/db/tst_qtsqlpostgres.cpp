// SPDX-License-Identifier: MIT
// The pass-through driver on PostgreSQL through Qt's QPSQL, against the test cluster, from a
// client in another time zone than the server's: a month's first day is in the month,
// SET ROLE runs, the empty text is a Null the server can type, and values stay data.
#include "cancelwhileopen.h"
#include "pgtestcluster.h"

#include "db/database.h"
#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"
#include "db/qtsql/qtsqldriver.h"
#include "db/qtsql/qtsqlpostgres.h"
#include "db/query.h"
#include "db/readsnapshot.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTest>
#include <QUrl>

#include <QTimeZone>

class tst_QtSqlPostgres : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void monthKeepsItsFirstDay();
    void datesReadBackAsWritten();
    void parameters_data();
    void parameters();
    void literalText_data();
    void literalText();
    void setRoleRuns();
    void serverError();
    void readSnapshot();
    void cancelStopsTheStatement();

private:
    int count(const QString &sql, const QList<std::pair<QString, QVariant>> &params);

    db::Database m_database;
};

void tst_QtSqlPostgres::initTestCase()
{
    QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")),
             "Qt's PostgreSQL driver is missing: install libqt6sql6-psql (scripts/install-deps.sh)");
    QString uri;
    try {
        uri = pgtest::createDatabase(QStringLiteral("qtsqlpostgres"));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    const auto parts =
        QRegularExpression(QStringLiteral(R"(^postgresql://([^@]*)@/([^?]+)\?host=([^&]+)&port=(\d+)$)"))
            .match(uri);
    QVERIFY2(parts.hasMatch(), qPrintable(uri));
    {
        auto admin = db::postgres::PgConnection::open(uri);
        admin->executeScript(QStringLiteral(R"(
            create table pedido (id numeric primary key, nome text, data_emissao timestamp(0));
            insert into pedido values (1, 'primeiro dia', '2026-11-01 00:00:00'),
                                      (2, 'primeiro dia, de madrugada', '2026-11-01 02:30:00'),
                                      (3, 'último dia', '2026-11-30 22:00:00'),
                                      (4, 'mês seguinte', '2026-12-01 00:00:00');
            do $$ begin
                if not exists (select from pg_roles where rolname = 'qtsqlpg_papel') then
                    create role qtsqlpg_papel nologin;
                end if;
            end $$;
            grant select on pedido to qtsqlpg_papel;)"));
    }
    db::QtSqlDriver::install();
    m_database.setDatabaseName(QStringLiteral("Servidor"));
    m_database.setDriverName(QStringLiteral("QTSQL"));
    m_database.setParams({"SQL DRIVER=QPSQL", "SERVER NAME=" + parts.captured(2),
                          "HOST NAME=" + parts.captured(3), "PORT=" + parts.captured(4),
                          "USER NAME=" + parts.captured(1)});
}

void tst_QtSqlPostgres::cleanupTestCase()
{
    m_database.close();
}

int tst_QtSqlPostgres::count(const QString &sql, const QList<std::pair<QString, QVariant>> &params)
{
    db::Query q;
    q.setDatabaseName(QStringLiteral("servidor"));
    q.setSql(sql);
    for (const auto &[name, value] : params)
        q.paramByName(name).setValue(value);
    q.open();
    return q.field(0).asInteger();
}

void tst_QtSqlPostgres::monthKeepsItsFirstDay()
{
    // CTest runs this test in America/Sao_Paulo against a server in UTC. Sent as UTC instants,
    // local midnight would be 03:00 for the server and the first day's early orders would drop out.
    QCOMPARE(QTimeZone::systemTimeZone().offsetFromUtc(QDateTime(QDate(2026, 11, 1), QTime(0, 0))),
             -3 * 3600);
    const QString sql = QStringLiteral("select count(*) from pedido where data_emissao between :de and :ate");
    QCOMPARE(
        count(sql, {{"de", QDate(2026, 11, 1)}, {"ate", QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59))}}),
        3);
    QCOMPARE(count(QStringLiteral("select count(*) from pedido where date_trunc('day', data_emissao) = :dia"),
                   {{"dia", QDate(2026, 11, 1)}}),
             2);
}

void tst_QtSqlPostgres::datesReadBackAsWritten()
{
    db::Query q;
    q.setDatabaseName(QStringLiteral("servidor"));
    q.setSql(QStringLiteral("select data_emissao, :agora as agora from pedido where id = 2"));
    const QDateTime now(QDate(2026, 12, 15), QTime(13, 45, 10));
    q.paramByName(QStringLiteral("agora")).setValue(now);
    q.open();
    QCOMPARE(q.field(0).asDateTime(), QDateTime(QDate(2026, 11, 1), QTime(2, 30)));
    QCOMPARE(q.field(1).asDateTime(), now);
}

void tst_QtSqlPostgres::parameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("count");
    QTest::newRow("one name, two occurrences")
        << "select count(*) from pedido where id = :v or id = :v + 1" << QVariant(1) << 2;
    QTest::newRow("empty string is a null the server can type")
        << "select count(*) from pedido where :v is null" << QVariant(QString("")) << 4;
    QTest::newRow("text compared") << "select count(*) from pedido where nome = :v"
                                   << QVariant(QStringLiteral("último dia")) << 1;
    QTest::newRow("quotes stay data")
        << "select count(*) from pedido where nome = :v" << QVariant(QString("um' or '1'='1")) << 0;
    QTest::newRow("backslash stays data")
        << "select count(*) from pedido where nome = :v or :v = 'a\\'" << QVariant(QString("a\\")) << 4;
    QTest::newRow("money compared exactly")
        << "select count(*) from pedido where :v = 0.1 + 0.2" << QVariant(0.3) << 4;
    QTest::newRow("null of no type") << "select count(*) from pedido where coalesce(:v, 3) = id" << QVariant()
                                     << 1;
}

void tst_QtSqlPostgres::parameters()
{
    QFETCH(QString, sql);
    QFETCH(QVariant, value);
    QFETCH(int, count);
    QCOMPARE(this->count(sql, {{"v", value}}), count);
}

// The literal each kind of value is written as: the type the libpq client declares the same
// value with, so that both drivers compare and index alike.
void tst_QtSqlPostgres::literalText_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("literal");
    QTest::newRow("int") << QVariant(42) << "'42'::numeric";
    QTest::newRow("negative long long") << QVariant(qlonglong(-9000000000)) << "'-9000000000'::numeric";
    QTest::newRow("unsigned") << QVariant(uint(7)) << "'7'::numeric";
    QTest::newRow("double, shortest") << QVariant(0.1) << "'0.1'::numeric";
    QTest::newRow("not a number") << QVariant(qQNaN()) << "'NaN'::numeric";
    QTest::newRow("minus infinity") << QVariant(-qInf()) << "'-Infinity'::numeric";
    QTest::newRow("bool") << QVariant(true) << "'1'::numeric";
    QTest::newRow("quote doubled") << QVariant(QString("it's")) << "'it''s'::text";
    QTest::newRow("backslash kept") << QVariant(QString("a\\")) << "'a\\'::text";
    QTest::newRow("empty text") << QVariant(QString("")) << "NULL::text";
    QTest::newRow("char") << QVariant(QChar(u'x')) << "'x'::text";
    QTest::newRow("null int") << QVariant(QMetaType(QMetaType::Int)) << "NULL::numeric";
    QTest::newRow("null date") << QVariant(QMetaType(QMetaType::QDate)) << "NULL::timestamp";
    QTest::newRow("null bytes") << QVariant(QMetaType(QMetaType::QByteArray)) << "NULL::bytea";
    QTest::newRow("no value") << QVariant() << "NULL";
    QTest::newRow("date") << QVariant(QDate(2026, 11, 1)) << "'2026-11-01 00:00:00'::timestamp";
    QTest::newRow("date-time with milliseconds")
        << QVariant(QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30, 125)))
        << "'2026-12-15 10:20:30.125'::timestamp";
    QTest::newRow("date-time in UTC is the local wall-clock time")
        << QVariant(QDateTime(QDate(2026, 7, 1), QTime(15, 0), QTimeZone::utc()))
        << "'2026-07-01 12:00:00'::timestamp";
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff", 2)) << "decode('00ff', 'hex')";
    QTest::newRow("other type as its text") << QVariant(QUrl("http://a/b'c")) << "'http://a/b''c'";
}

void tst_QtSqlPostgres::literalText()
{
    QFETCH(QVariant, value);
    QFETCH(QString, literal);
    QCOMPARE(db::withTypedLiterals(QStringLiteral("select :v from dual"), {{QStringLiteral("V"), value}}),
             QStringLiteral("select %1 from dual").arg(literal));
}

void tst_QtSqlPostgres::setRoleRuns()
{
    db::Query q;
    q.setDatabaseName(QStringLiteral("servidor"));
    q.setSql(QStringLiteral("SET ROLE qtsqlpg_papel"));
    q.execSql();
    q.setSql(QStringLiteral("select current_user"));
    q.open();
    QCOMPARE(q.field(0).asString(), QStringLiteral("qtsqlpg_papel"));
    q.close();
    q.setSql(QStringLiteral("RESET ROLE"));
    q.execSql();
}

void tst_QtSqlPostgres::serverError()
{
    db::Query q;
    q.setDatabaseName(QStringLiteral("servidor"));
    q.setSql(QStringLiteral("select * from nao_existe where id = :v"));
    q.paramByName(QStringLiteral("v")).setValue(1);
    try {
        q.open();
        QFAIL("a missing table was read");
    } catch (const db::DatabaseError &e) {
        QVERIFY2(e.message().contains(QLatin1String("nao_existe")), qPrintable(e.message()));
    }
}

// One REPEATABLE READ READ ONLY transaction: what another session commits meanwhile stays
// outside it, and it writes nothing.
void tst_QtSqlPostgres::readSnapshot()
{
    db::Database writer;
    writer.setDatabaseName(QStringLiteral("Escrita"));
    writer.setDriverName(QStringLiteral("QTSQL"));
    writer.setParams(m_database.params());
    const auto count = [](const QString &alias) {
        db::Query q;
        q.setDatabaseName(alias);
        q.setSql(QStringLiteral("select count(*) from pedido"));
        q.open();
        return q.field(0).asInteger();
    };
    const auto run = [](const QString &alias, const QString &sql) {
        db::Query q;
        q.setDatabaseName(alias);
        q.setSql(sql);
        q.execSql();
    };
    {
        db::ReadSnapshot snapshot(QStringLiteral("Servidor"));
        run(QStringLiteral("Escrita"), QStringLiteral("insert into pedido (id, nome) values (9, 'novo')"));
        QCOMPARE(count(QStringLiteral("Escrita")), 5);
        QCOMPARE(count(QStringLiteral("Servidor")), 4);
        QVERIFY_THROWS_EXCEPTION(db::DatabaseError, run(QStringLiteral("Servidor"),
                                                        QStringLiteral("delete from pedido where id = 9")));
    }
    QCOMPARE(count(QStringLiteral("Servidor")), 5);
    run(QStringLiteral("Servidor"), QStringLiteral("delete from pedido where id = 9"));
    QCOMPARE(count(QStringLiteral("Escrita")), 4);
}

// cancel() from another thread stops the statement running on the connection's own thread; it
// fails with ORA-01013 and the connection runs the next one.
void tst_QtSqlPostgres::cancelStopsTheStatement()
{
    auto *database = db::Database::findByAlias(QStringLiteral("Servidor"));
    QVERIFY(database);
    const std::shared_ptr<db::Connection> connection = database->sharedConnection();
    QVERIFY(!connection->runsOnAnyThread());
    db::Query q;
    q.setDatabaseName(QStringLiteral("Servidor"));
    q.setSql(QStringLiteral("select count(*) from pg_sleep(60)"));
    QCOMPARE(codeOfOpenWhileCancelled(q, *connection), 1013);
    QVERIFY(!q.isActive());
    q.setSql(QStringLiteral("select count(*) from pedido"));
    q.open();
    QCOMPARE(q.field(0).asInteger(), 4);
}

QTEST_GUILESS_MAIN(tst_QtSqlPostgres)
#include "tst_qtsqlpostgres.moc"
