// SPDX-License-Identifier: MIT
// The PostgreSQL client against a real server (the test cluster): parameters go with their
// types, results come back typed, statements are kept per connection and planned for their
// values, the session speaks the client's time zone, and every failure reads as Oracle's.
#include "pgtestcluster.h"

#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"
#include "db/postgres/pgerror.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimeZone>

#include <future>
#include <thread>

using db::postgres::PgConnection;

Q_DECLARE_METATYPE(db::FieldType)

namespace {

// The Oracle code and text a statement fails with; {0, ""} when it does not fail.
std::pair<int, QString> failureOf(const std::function<void()> &run)
{
    try {
        run();
    } catch (const db::DatabaseError &e) {
        return {e.code(), e.message()};
    }
    return {0, QString()};
}

QVariant scalar(PgConnection &connection, const QString &sql, const QList<QVariant> &params = {})
{
    const db::ResultSet result = connection.execute(sql, params);
    return result.rows.value(0).value(0);
}

// Waits until the server runs `pid`'s statement, so that a test acts while it runs.
void waitUntilRunning(PgConnection &admin, int pid)
{
    for (int i = 0; i < 1000; ++i) {
        const QVariant state = scalar(admin,
                                      QStringLiteral("select state from pg_stat_activity where pid = $1 "
                                                     "and query like 'select pg_sleep%'"),
                                      {pid});
        if (state.toString() == QLatin1String("active"))
            return;
        QThread::msleep(10);
    }
    QFAIL("the statement never started on the server");
}

} // namespace

class tst_PgConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void parameterTypes_data();
    void parameterTypes();
    void emptyTextIsTypedNull();
    void untypedNullIsLeftToTheServer();
    void resultTypes_data();
    void resultTypes();
    void columnsKeepTheServersNames();

    void statementsAreKept();
    void keptStatementsArePlannedForTheirValues();
    void keptStatementFollowsChangedTable();
    void keptStatementsAreBounded();
    void unpreparableStatementsRunUnprepared();

    void sessionSpeaksTheClientsTimeZone();
    void datesKeepTheirDay();

    void connectionUris_data();
    void connectionUris();
    void sqlStateTable_data();
    void sqlStateTable();
    void serverErrors_data();
    void serverErrors();
    void oracleCodedErrorKeepsItsCode();
    void privilegesAndLocks();

    void connectFailures_data();
    void connectFailures();
    void passwordSources_data();
    void passwordSources();
    void givenUserWinsOverTheUris();

    void lostConnection();
    void cancelledStatement();
    void serverStoppedMidStatement_data();
    void serverStoppedMidStatement();

private:
    std::unique_ptr<PgConnection> open(const QString &user = {}, const QString &password = {});

    QString m_uri;
    std::unique_ptr<PgConnection> m_db;
};

std::unique_ptr<PgConnection> tst_PgConnection::open(const QString &user, const QString &password)
{
    return PgConnection::open(m_uri, user, password);
}

void tst_PgConnection::initTestCase()
{
    // No password reaches these tests from the person who runs them.
    qunsetenv("PGPASSWORD");
    qputenv("PGPASSFILE", "/nonexistent/pgpass");
    try {
        m_uri = pgtest::createDatabase(QStringLiteral("pgconnection"));
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    m_db = open();
    m_db->executeScript(QStringLiteral(R"(
        create table t (id numeric primary key, nome varchar(20) not null, valor numeric, dia timestamp(0));
        insert into t values (1, 'um', 1.5, '2026-11-01 00:00:00'), (2, 'dois', 1234.50, '2026-11-01 01:00:00'),
                             (3, 'três', null, '2026-11-30 23:00:00'), (4, 'quatro', 0.1, '2026-12-01 00:00:00');
        create table u (id numeric, nome text);
        do $$ begin
            if not exists (select from pg_roles where rolname = 'pgconn_sem_direitos') then
                create role pgconn_sem_direitos nologin;
            end if;
            if not exists (select from pg_roles where rolname = 'pgconn_senha') then
                create role pgconn_senha login password 'Senha-Secreta-1' in role password_login;
            end if;
        end $$;)"));
}

void tst_PgConnection::parameterTypes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("serverType");
    QTest::addColumn<QString>("serverText");
    QTest::newRow("double as numeric") << QVariant(1.5) << "numeric"
                                       << "1.5";
    QTest::newRow("a tenth stays a tenth") << QVariant(0.1) << "numeric"
                                           << "0.1";
    QTest::newRow("money keeps its cents") << QVariant(1234567.89) << "numeric"
                                           << "1234567.89";
    QTest::newRow("int as numeric") << QVariant(42) << "numeric"
                                    << "42";
    QTest::newRow("64-bit as numeric") << QVariant(qint64(1) << 40) << "numeric"
                                       << "1099511627776";
    QTest::newRow("date as timestamp at midnight")
        << QVariant(QDate(2026, 11, 1)) << "timestamp without time zone"
        << "2026-11-01 00:00:00";
    QTest::newRow("date-time as wall-clock timestamp")
        << QVariant(QDateTime(QDate(2026, 12, 15), QTime(13, 45, 10))) << "timestamp without time zone"
        << "2026-12-15 13:45:10";
    QTest::newRow("milliseconds kept")
        << QVariant(QDateTime(QDate(2026, 12, 15), QTime(13, 45, 10, 250))) << "timestamp without time zone"
        << "2026-12-15 13:45:10.25";
    QTest::newRow("text as text") << QVariant(QStringLiteral("ção ' \" \\")) << "text"
                                  << "ção ' \" \\";
    QTest::newRow("bytes as bytea") << QVariant(QByteArray("\x00\x01\xff", 3)) << "bytea"
                                    << "\\x0001ff";
    QTest::newRow("typed null keeps its type") << QVariant(QMetaType(QMetaType::Double)) << "numeric"
                                               << "";
}

void tst_PgConnection::parameterTypes()
{
    QFETCH(QVariant, value);
    QFETCH(QString, serverType);
    QFETCH(QString, serverText);
    const db::ResultSet result =
        m_db->execute(QStringLiteral("select pg_typeof($1)::text, $1::text"), {value});
    QCOMPARE(result.rows.value(0).value(0).toString(), serverType);
    QCOMPARE(result.rows.value(0).value(1).toString(), serverText);
}

void tst_PgConnection::emptyTextIsTypedNull()
{
    // '' is Null in Oracle; sent as an untyped Null the server could not tell the type of the
    // parameter and "$1 is null" would fail.
    QCOMPARE(scalar(*m_db, QStringLiteral("select $1 is null"), {QString()}).toInt(), 1);
    QCOMPARE(
        scalar(*m_db, QStringLiteral("select pg_typeof($1)::text"), {QString(QLatin1String(""))}).toString(),
        QStringLiteral("text"));
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from t where nome = $1 or $1 is null"),
                    {QString(QLatin1String(""))})
                 .toInt(),
             4);
}

void tst_PgConnection::untypedNullIsLeftToTheServer()
{
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from t where id = $1"), {QVariant()}).toInt(), 0);
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from t where coalesce($1, 2) = id"), {QVariant()})
                 .toInt(),
             1);
    // Where nothing tells its type, it is taken as text, as Oracle would.
    QCOMPARE(scalar(*m_db, QStringLiteral("select $1 is null"), {QVariant()}).toInt(), 1);
}

void tst_PgConnection::resultTypes_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<db::FieldType>("type");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("numeric as double")
        << "select valor from t where id = 2" << false << db::FieldType::Float << QVariant(1234.5);
    QTest::newRow("numeric exact when asked") << "select valor from t where id = 2" << true
                                              << db::FieldType::Bcd << QVariant(QStringLiteral("1234.50"));
    QTest::newRow("numeric null") << "select valor from t where id = 3" << false << db::FieldType::Float
                                  << QVariant();
    QTest::newRow("count is a float, as Oracle's NUMBER")
        << "select count(*) from t" << false << db::FieldType::Float << QVariant(4.0);
    QTest::newRow("int4") << "select 7::int4" << false << db::FieldType::Integer << QVariant(7);
    QTest::newRow("double precision")
        << "select 0.25::float8" << false << db::FieldType::Float << QVariant(0.25);
    QTest::newRow("timestamp as local date-time")
        << "select dia from t where id = 2" << false << db::FieldType::DateTime
        << QVariant(QDateTime(QDate(2026, 11, 1), QTime(1, 0)));
    QTest::newRow("date") << "select date '2026-02-28'" << false << db::FieldType::DateTime
                          << QVariant(QDateTime(QDate(2026, 2, 28), QTime(0, 0)));
    QTest::newRow("timestamp with zone in local time")
        << "select timestamptz '2026-12-15 12:00:00+00'" << false << db::FieldType::DateTime
        << QVariant(QDateTime(QDate(2026, 12, 15), QTime(12, 0), QTimeZone::utc()).toLocalTime());
    QTest::newRow("fractions of a second")
        << "select timestamp '2026-12-15 12:00:00.125'" << false << db::FieldType::DateTime
        << QVariant(QDateTime(QDate(2026, 12, 15), QTime(12, 0, 0, 125)));
    QTest::newRow("text") << "select nome from t where id = 3" << false << db::FieldType::String
                          << QVariant(QStringLiteral("três"));
    QTest::newRow("empty text is null") << "select ''::text" << false << db::FieldType::String << QVariant();
    QTest::newRow("bytea") << "select '\\x0001ff'::bytea" << false << db::FieldType::Blob
                           << QVariant(QByteArray("\x00\x01\xff", 3));
}

void tst_PgConnection::resultTypes()
{
    QFETCH(QString, sql);
    QFETCH(bool, exact);
    QFETCH(db::FieldType, type);
    QFETCH(QVariant, value);
    m_db->setExactNumeric(exact);
    const db::ResultSet result = m_db->execute(sql);
    m_db->setExactNumeric(false);
    QCOMPARE(result.columns.value(0).type, type);
    QCOMPARE(result.rows.size(), 1);
    const QVariant got = result.rows[0][0];
    QCOMPARE(got.isNull(), value.isNull());
    if (!value.isNull()) {
        QCOMPARE(got.typeId(), value.typeId());
        QCOMPARE(got, value);
    }
}

void tst_PgConnection::columnsKeepTheServersNames()
{
    const db::ResultSet result = m_db->execute(
        QStringLiteral("select id as \"EMPRESA\", nome, nome as \"Nome\" from t where id = $1"), {1});
    QCOMPARE(result.columns.size(), 3);
    QCOMPARE(result.columns[0].name, QStringLiteral("EMPRESA"));
    QCOMPARE(result.columns[1].name, QStringLiteral("nome"));
    QCOMPARE(result.columns[1].size, 20);
    QCOMPARE(result.columns[2].name, QStringLiteral("Nome"));
    QCOMPARE(result.rowsAffected, -1);

    const db::ResultSet update =
        m_db->execute(QStringLiteral("update t set nome = nome where id <= $1"), {2});
    QCOMPARE(update.rowsAffected, 2);
    QVERIFY(update.columns.isEmpty());
}

void tst_PgConnection::statementsAreKept()
{
    auto connection = open();
    const QString sql = QStringLiteral("select nome from t where id = $1::numeric");
    for (int id = 1; id <= 4; ++id)
        QCOMPARE(connection->execute(sql, {id}).rows.size(), 1);
    QCOMPARE(connection->preparedCount(), 1);
    // The same text with parameters of another type is another statement for the server.
    connection->execute(sql, {QStringLiteral("1")});
    QCOMPARE(connection->preparedCount(), 2);
    // The query below is kept too.
    int onServer = scalar(*connection, QStringLiteral("select count(*) from pg_prepared_statements")).toInt();
    QCOMPARE(onServer, 3);
    QCOMPARE(connection->preparedCount(), 3);
    connection->clearPrepared();
    QCOMPARE(connection->preparedCount(), 0);
    onServer = scalar(*connection, QStringLiteral("select count(*) from pg_prepared_statements")).toInt();
    QCOMPARE(onServer, 1);
    QCOMPARE(connection->execute(sql, {4}).rows.value(0).value(0).toString(), QStringLiteral("quatro"));
}

void tst_PgConnection::keptStatementsArePlannedForTheirValues()
{
    // After five runs the server would switch a kept statement to a plan made without its
    // values; the module's sessions forbid that. A session left as the server sets it shows
    // what that prevents.
    const QString sql = QStringLiteral("select count(*) from t where id = $1");
    const auto plans = [&](PgConnection &connection) {
        for (int i = 0; i < 8; ++i)
            connection.execute(sql, {i});
        const db::ResultSet result = connection.execute(
            QStringLiteral(
                "select generic_plans, custom_plans from pg_prepared_statements where statement = $1"),
            {sql});
        return std::pair{result.rows.value(0).value(0).toInt(), result.rows.value(0).value(1).toInt()};
    };
    auto naive = open();
    naive->execute(QStringLiteral("SET plan_cache_mode = auto"));
    QVERIFY(plans(*naive).first > 0);

    auto session = open();
    const auto [generic, custom] = plans(*session);
    QCOMPARE(generic, 0);
    QCOMPARE(custom, 8);
}

void tst_PgConnection::keptStatementFollowsChangedTable()
{
    auto connection = open();
    connection->execute(QStringLiteral("create table mudanca (a numeric)"));
    connection->execute(QStringLiteral("insert into mudanca values (1)"));
    const QString sql = QStringLiteral("select * from mudanca");
    QCOMPARE(connection->execute(sql).columns.size(), 1);
    connection->execute(QStringLiteral("alter table mudanca add column b text default 'x'"));
    const db::ResultSet after = connection->execute(sql);
    QCOMPARE(after.columns.size(), 2);
    QCOMPARE(after.rows.value(0).value(1).toString(), QStringLiteral("x"));
    connection->execute(QStringLiteral("drop table mudanca"));
}

void tst_PgConnection::keptStatementsAreBounded()
{
    auto connection = open();
    for (int i = 0; i < 250; ++i)
        connection->execute(QStringLiteral("select %1 + $1").arg(i), {1});
    QVERIFY(connection->preparedCount() <= 200);
    const int onServer =
        scalar(*connection, QStringLiteral("select count(*) from pg_prepared_statements")).toInt();
    QCOMPARE(onServer, connection->preparedCount());
    // The latest still answer.
    QCOMPARE(scalar(*connection, QStringLiteral("select 249 + $1"), {1}).toInt(), 250);
}

void tst_PgConnection::unpreparableStatementsRunUnprepared()
{
    auto connection = open();
    connection->execute(QStringLiteral("grant select on t to pgconn_sem_direitos"));
    connection->execute(QStringLiteral("SET ROLE pgconn_sem_direitos"));
    QCOMPARE(scalar(*connection, QStringLiteral("select current_user")).toString(),
             QStringLiteral("pgconn_sem_direitos"));
    QCOMPARE(scalar(*connection, QStringLiteral("select session_user")).toString(),
             QStringLiteral("postgres"));
    connection->executeUnprepared(QStringLiteral("RESET ROLE"));
    QCOMPARE(scalar(*connection, QStringLiteral("select current_user")).toString(),
             QStringLiteral("postgres"));
    // Neither kept: only the two queries were.
    QCOMPARE(connection->preparedCount(), 2);
    // A secret in a statement run unprepared is not kept either.
    QCOMPARE(
        connection->executeUnprepared(QStringLiteral("select $1::text"), {QStringLiteral("s")}).rows[0][0],
        QVariant(QStringLiteral("s")));
    QCOMPARE(connection->preparedCount(), 2);
    connection->execute(QStringLiteral("revoke select on t from pgconn_sem_direitos"));
}

void tst_PgConnection::sessionSpeaksTheClientsTimeZone()
{
    // CTest runs this test in America/Sao_Paulo against a server in UTC.
    QCOMPARE(scalar(*m_db, QStringLiteral("select current_setting('TimeZone')")).toString(),
             QString::fromUtf8(QTimeZone::systemTimeZoneId()));
    QCOMPARE(scalar(*m_db, QStringLiteral("select current_setting('plan_cache_mode')")).toString(),
             QStringLiteral("force_custom_plan"));
    // Local midnight of the client is that midnight for the server too.
    const QDateTime midnight(QDate(2026, 11, 1), QTime(0, 0));
    QCOMPARE(scalar(*m_db, QStringLiteral("select ($1::timestamp)::timestamptz"), {midnight}).toDateTime(),
             midnight);
    QCOMPARE(
        scalar(*m_db, QStringLiteral("select extract(epoch from $1::timestamp::timestamptz)"), {midnight})
            .toLongLong(),
        midnight.toSecsSinceEpoch());
}

void tst_PgConnection::datesKeepTheirDay()
{
    // A month from its first day to its last: the first day's rows are in, the next month's out.
    const QString sql = QStringLiteral("select count(*) from t where dia between $1 and $2");
    QCOMPARE(
        scalar(*m_db, sql, {QDate(2026, 11, 1), QDateTime(QDate(2026, 11, 30), QTime(23, 59, 59))}).toInt(),
        3);
    // The same instants given in UTC are the same wall-clock times.
    QCOMPARE(scalar(*m_db, sql,
                    {QDateTime(QDate(2026, 11, 1), QTime(3, 0), QTimeZone::utc()),
                     QDateTime(QDate(2026, 12, 1), QTime(2, 59, 59), QTimeZone::utc())})
                 .toInt(),
             3);
    QCOMPARE(
        scalar(*m_db, QStringLiteral("select dia from t where dia = $1"), {QDate(2026, 11, 1)}).toDateTime(),
        QDateTime(QDate(2026, 11, 1), QTime(0, 0)));
}

void tst_PgConnection::connectionUris_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("uri");
    QTest::newRow("postgresql scheme") << "postgresql://admin@/erp?host=/run/pg" << true;
    QTest::newRow("short scheme, any case") << "Postgres://db.example/erp" << true;
    QTest::newRow("a database file") << "demo/erp-demo.db" << false;
    QTest::newRow("an absolute file") << "/var/erp/postgresql.db" << false;
    QTest::newRow("key=value string is no URI") << "host=/run/pg dbname=erp" << false;
}

void tst_PgConnection::connectionUris()
{
    QFETCH(QString, text);
    QFETCH(bool, uri);
    QCOMPARE(db::postgres::isConnectionUri(text), uri);
}

void tst_PgConnection::sqlStateTable_data()
{
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<int>("oracleCode");
    QTest::newRow("invalid text representation") << "22P02" << 1722;
    QTest::newRow("undefined table") << "42P01" << 942;
    QTest::newRow("undefined column") << "42703" << 904;
    QTest::newRow("unique violation") << "23505" << 1;
    QTest::newRow("division by zero") << "22012" << 1476;
    QTest::newRow("not null violation") << "23502" << 1400;
    QTest::newRow("insufficient privilege") << "42501" << 1031;
    QTest::newRow("invalid password") << "28P01" << 1017;
    QTest::newRow("lock not available") << "55P03" << 54;
    QTest::newRow("connection failure") << "08006" << 3113;
    QTest::newRow("connection does not exist") << "08003" << 3113;
    QTest::newRow("administrator shut the server down") << "57P01" << 3113;
    QTest::newRow("server crashed") << "57P02" << 3113;
    QTest::newRow("fewer values than parameters") << "08P01" << 1008;
    QTest::newRow("syntax error is Oracle's parser's") << "42601" << 900;
    QTest::newRow("datatype mismatch") << "42804" << 932;
    QTest::newRow("grouping error") << "42803" << 934;
    QTest::newRow("too many arguments") << "54023" << 939;
    QTest::newRow("an internal error of the server is not in the table") << "XX000" << 0;
    QTest::newRow("not a state") << "" << 0;
}

void tst_PgConnection::sqlStateTable()
{
    QFETCH(QString, sqlState);
    QFETCH(int, oracleCode);
    QCOMPARE(db::postgres::oracleCodeFor(sqlState), oracleCode);
    const db::DatabaseError error =
        db::postgres::oracleError({sqlState, QStringLiteral("what the server said"), {}, {}, {}, {}});
    if (oracleCode != 0) {
        QCOMPARE(error.code(), oracleCode);
        QVERIFY2(
            error.message().startsWith(QStringLiteral("ORA-%1: ").arg(oracleCode, 5, 10, QLatin1Char('0'))),
            qPrintable(error.message()));
    } else {
        // Unknown failures keep the server's words, for support to read.
        QVERIFY2(error.message().contains(QLatin1String("what the server said")),
                 qPrintable(error.message()));
    }
}

void tst_PgConnection::serverErrors_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QList<QVariant>>("params");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("text that is no number")
        << "select 'abc'::numeric" << QList<QVariant>() << 1722 << "ORA-01722: invalid number";
    QTest::newRow("bound text that is no number")
        << "select $1::text::numeric" << QList<QVariant>{QStringLiteral("1,5")} << 1722
        << "ORA-01722: invalid number";
    QTest::newRow("missing table") << "select * from nao_existe" << QList<QVariant>() << 942
                                   << "ORA-00942: table or view does not exist";
    QTest::newRow("missing column") << "select nada from t" << QList<QVariant>() << 904
                                    << "ORA-00904: \"NADA\": invalid identifier";
    QTest::newRow("missing function")
        << "select nao_ha(1)" << QList<QVariant>() << 904 << "ORA-00904: \"NAO_HA\": invalid identifier";
    QTest::newRow("values the server will not compare")
        << "select count(*) from t where id = $1" << QList<QVariant>{QStringLiteral("1")} << 932
        << "ORA-00932: inconsistent datatypes";
    QTest::newRow("duplicate key") << "insert into t (id, nome) values (1, 'x')" << QList<QVariant>() << 1
                                   << "ORA-00001: unique constraint (public.t_pkey) violated";
    QTest::newRow("division by zero")
        << "select 1 / $1" << QList<QVariant>{0} << 1476 << "ORA-01476: divisor is equal to zero";
    QTest::newRow("null into a required column")
        << "insert into t (id, nome) values (9, $1)" << QList<QVariant>{QString()} << 1400
        << "ORA-01400: cannot insert NULL into (\"public\".\"t\".\"nome\")";
    QTest::newRow("fewer values than parameters") << "select $1::numeric + $2::numeric" << QList<QVariant>{1}
                                                  << 1008 << "ORA-01008: not all variables bound";
    QTest::newRow("syntax error reads as Oracle's, saying where")
        << "select from from" << QList<QVariant>() << 933
        << "ORA-00933: SQL command not properly ended near \"from\"";
    QTest::newRow("syntax error at the end")
        << "select 1 +" << QList<QVariant>() << 921 << "ORA-00921: unexpected end of SQL command";
    QTest::newRow("a column neither grouped nor aggregated")
        << "select relname, count(*) from pg_class" << QList<QVariant>() << 979
        << "ORA-00979: not a GROUP BY expression";
    QTest::newRow("a value where a condition is due")
        << "select 1 where 1" << QList<QVariant>() << 920 << "ORA-00920: invalid relational operator";
}

void tst_PgConnection::serverErrors()
{
    QFETCH(QString, sql);
    QFETCH(QList<QVariant>, params);
    QFETCH(int, code);
    QFETCH(QString, message);
    const auto [gotCode, gotMessage] = failureOf([&] { m_db->execute(sql, params); });
    QCOMPARE(gotMessage, message);
    QCOMPARE(gotCode, code);
    // The session goes on.
    QVERIFY(m_db->isConnected());
    QCOMPARE(scalar(*m_db, QStringLiteral("select count(*) from t")).toInt(), 4);
}

void tst_PgConnection::oracleCodedErrorKeepsItsCode()
{
    const auto [code, message] = failureOf([&] {
        m_db->execute(QStringLiteral(
            "do $$ begin raise exception 'ORA-20001: CTB_ONLINE: conta % sem saldo', 7; end $$"));
    });
    QCOMPARE(code, 20001);
    QCOMPARE(message, QStringLiteral("ORA-20001: CTB_ONLINE: conta 7 sem saldo"));
    const auto [numberCode, numberMessage] = failureOf([&] {
        m_db->execute(QStringLiteral("do $$ begin raise exception using errcode = '22P02', message = "
                                     "'ORA-01722: invalid number'; end $$"));
    });
    QCOMPARE(numberCode, 1722);
    QCOMPARE(numberMessage, QStringLiteral("ORA-01722: invalid number"));
}

void tst_PgConnection::privilegesAndLocks()
{
    auto other = open();
    other->execute(QStringLiteral("SET ROLE pgconn_sem_direitos"));
    const auto [deniedCode, denied] = failureOf([&] { other->execute(QStringLiteral("select * from t")); });
    QCOMPARE(denied, QStringLiteral("ORA-01031: insufficient privileges"));
    QCOMPARE(deniedCode, 1031);
    other->execute(QStringLiteral("RESET ROLE"));

    m_db->executeScript(QStringLiteral("begin; select * from t where id = 1 for update"));
    const auto [busyCode, busy] =
        failureOf([&] { other->execute(QStringLiteral("select * from t where id = 1 for update nowait")); });
    m_db->executeScript(QStringLiteral("rollback"));
    QCOMPARE(busyCode, 54);
    QCOMPARE(busy,
             QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"));
}

void tst_PgConnection::connectFailures_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");

    const QString uri = pgtest::adminUri();
    QTest::newRow("wrong password") << uri << "pgconn_senha"
                                    << "errada" << 1017
                                    << "ORA-01017: invalid username/password; logon denied";
    QTest::newRow("no password given") << uri << "pgconn_senha"
                                       << "" << 1017 << "no password was given";
    QTest::newRow("no such user") << uri << "pgconn_ninguem"
                                  << "" << 1017 << "ORA-01017: invalid username/password; logon denied";
    QTest::newRow("no such database")
        << pgtest::withDatabase(uri, QStringLiteral("nao_existe")) << ""
        << "" << 12154 << "ORA-12154: TNS:could not resolve the connect identifier specified";
    QTest::newRow("no server there") << "postgresql:///postgres?host=/nonexistent/ven111"
                                     << ""
                                     << "" << 12541 << "ORA-12541: TNS:no listener (";
    QTest::newRow("not a connection string") << "postgresql://[::1"
                                             << ""
                                             << "" << 12154 << "the connection string is not valid";
    QTest::newRow("password in the string")
        << pgtest::withUser(uri, QStringLiteral("pgconn_senha:Senha-Secreta-1")) << ""
        << "" << 0 << "Remove it and give the password through PGPASSWORD";
}

void tst_PgConnection::connectFailures()
{
    QFETCH(QString, uri);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, code);
    QFETCH(QString, says);
    const auto [gotCode, message] = failureOf([&] { PgConnection::open(uri, user, password); });
    QVERIFY2(message.contains(says), qPrintable(message));
    QCOMPARE(gotCode, code);
    // One line, and never a password.
    QVERIFY2(!message.contains(QLatin1Char('\n')), qPrintable(message));
    QVERIFY(!message.contains(QLatin1String("Senha-Secreta-1")));
    QVERIFY(password.isEmpty() || !message.contains(password));
}

void tst_PgConnection::passwordSources_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QByteArray>("passFile");
    QTest::newRow("given, as a prompt would") << "Senha-Secreta-1" << QByteArray() << QByteArray();
    QTest::newRow("PGPASSWORD") << "" << QByteArray("Senha-Secreta-1") << QByteArray();
    QTest::newRow("password file") << "" << QByteArray()
                                   << QByteArray("*:*:*:pgconn_senha:Senha-Secreta-1\n");
}

void tst_PgConnection::passwordSources()
{
    QFETCH(QString, given);
    QFETCH(QByteArray, environment);
    QFETCH(QByteArray, passFile);
    QTemporaryDir dir;
    if (!passFile.isEmpty()) {
        QFile file(dir.filePath(QStringLiteral("pgpass")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(passFile);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner); // libpq ignores a file others can read
        qputenv("PGPASSFILE", file.fileName().toLocal8Bit());
    }
    if (!environment.isEmpty())
        qputenv("PGPASSWORD", environment);
    const auto restore = qScopeGuard([] {
        qunsetenv("PGPASSWORD");
        qputenv("PGPASSFILE", "/nonexistent/pgpass");
    });
    auto connection = PgConnection::open(pgtest::adminUri(), QStringLiteral("pgconn_senha"), given);
    QCOMPARE(scalar(*connection, QStringLiteral("select session_user")).toString(),
             QStringLiteral("pgconn_senha"));
}

void tst_PgConnection::givenUserWinsOverTheUris()
{
    const QString uri = pgtest::withUser(m_uri, QStringLiteral("postgres"));
    auto connection =
        PgConnection::open(uri, QStringLiteral("pgconn_senha"), QStringLiteral("Senha-Secreta-1"));
    QCOMPARE(connection->userName(), QStringLiteral("pgconn_senha"));
    QCOMPARE(scalar(*connection, QStringLiteral("select session_user")).toString(),
             QStringLiteral("pgconn_senha"));
    auto admin = PgConnection::open(uri);
    QCOMPARE(admin->userName(), QStringLiteral("postgres"));
}

void tst_PgConnection::lostConnection()
{
    auto connection = open();
    const int pid = connection->backendPid();
    QCOMPARE(scalar(*m_db, QStringLiteral("select pg_terminate_backend($1::int)"), {pid}).toInt(), 1);
    const auto [code, message] = failureOf([&] { connection->execute(QStringLiteral("select 1")); });
    QVERIFY2(message.startsWith(QLatin1String("ORA-03113: end-of-file on communication channel")),
             qPrintable(message));
    QCOMPARE(code, 3113);
    QVERIFY(!connection->isConnected());
    const auto [again, againMessage] = failureOf([&] { connection->execute(QStringLiteral("select 1")); });
    QCOMPARE(againMessage, QStringLiteral("ORA-03114: not connected to ORACLE"));
    QCOMPARE(again, 3114);
}

void tst_PgConnection::cancelledStatement()
{
    auto connection = open();
    auto running = std::async(std::launch::async, [&] {
        return failureOf([&] { connection->execute(QStringLiteral("select pg_sleep(60)")); });
    });
    waitUntilRunning(*m_db, connection->backendPid());
    connection->cancel();
    const auto [code, message] = running.get();
    QCOMPARE(message, QStringLiteral("ORA-01013: user requested cancel of current operation"));
    QCOMPARE(code, 1013);
    QCOMPARE(scalar(*connection, QStringLiteral("select 2")).toInt(), 2);
}

void tst_PgConnection::serverStoppedMidStatement_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("shut down") << "fast";
    QTest::newRow("crashed") << "immediate";
}

void tst_PgConnection::serverStoppedMidStatement()
{
    QFETCH(QString, mode);
    std::unique_ptr<pgtest::PrivateCluster> cluster;
    try {
        cluster = std::make_unique<pgtest::PrivateCluster>();
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    auto admin = PgConnection::open(cluster->uri());
    auto connection = PgConnection::open(cluster->uri());
    auto running = std::async(std::launch::async, [&] {
        return failureOf([&] { connection->execute(QStringLiteral("select pg_sleep(60)")); });
    });
    waitUntilRunning(*admin, connection->backendPid());
    cluster->halt(mode);
    const auto [code, message] = running.get();
    QVERIFY2(message.startsWith(QLatin1String("ORA-03113: end-of-file on communication channel (")),
             qPrintable(message));
    QVERIFY2(!message.contains(QLatin1Char('\n')), qPrintable(message));
    QCOMPARE(code, 3113);
    QCOMPARE(failureOf([&] { connection->execute(QStringLiteral("select 1")); }).first, 3114);

    const auto [downCode, down] = failureOf([&] { PgConnection::open(cluster->uri()); });
    QCOMPARE(downCode, 12541);
    QVERIFY2(down.startsWith(QLatin1String("ORA-12541: TNS:no listener (")), qPrintable(down));

    cluster->start();
    auto again = PgConnection::open(cluster->uri());
    QCOMPARE(scalar(*again, QStringLiteral("select 3")).toInt(), 3);
}

QTEST_GUILESS_MAIN(tst_PgConnection)
#include "tst_pgconnection.moc"
