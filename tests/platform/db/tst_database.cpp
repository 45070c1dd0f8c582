// SPDX-License-Identifier: MIT
#include "fakedriver.h"

#include "db/query.h"
#include "db/session.h"

#include <QScopeGuard>
#include <QTest>

using db::Database;
using db::DatabaseError;
using db::Query;
using db::Session;

namespace {

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DatabaseError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// A connection the host opened and registered in a session, as it does before handing
// its handle to the module.
struct HostConnection
{
    std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
    Session &session;
    db::ConnectionHandle handle;

    explicit HostConnection(Session &s = Session::defaultSession())
        : session(s), handle(s.registerConnection(std::make_shared<FakeConnection>(log)))
    {
    }
};

} // namespace

class tst_Database : public QObject
{
    Q_OBJECT

private slots:
    void databaseError();
    void driverRegistry();
    void driverForServer();
    void paramValue_data();
    void paramValue();
    void sessionsByName();
    void adoptHandle_data();
    void adoptHandle();
    void adoptionDoesNotConnect();
    void setParamsRefusedWhileHoldingHandle();
    void ownConnectionRunsAfterConnect();
    void afterConnectFailureKeepsConnection();
    void closeAdoptedLeavesHostConnection();
    void closeOwnConnectionInvalidatesHandle();
    void hostClosingItsConnectionIsReported();
    void driverNotFound();
    void findByAlias();
};

void tst_Database::databaseError()
{
    const DatabaseError server(1722, QStringLiteral("ORA-01722: invalid number"));
    QCOMPARE(server.code(), 1722);
    QCOMPARE(server.message(), QStringLiteral("ORA-01722: invalid number"));
    QCOMPARE(server.serverText(), QStringLiteral("ORA-01722: invalid number"));
    QCOMPARE(QByteArray(server.what()), QByteArray("ORA-01722: invalid number"));

    const DatabaseError local(QStringLiteral("Field 'X' not found"));
    QCOMPARE(local.code(), 0);
    QCOMPARE(local.message(), QStringLiteral("Field 'X' not found"));
}

void tst_Database::driverRegistry()
{
    auto log = std::make_shared<FakeLog>();
    auto embedded = std::make_shared<FakeDriver>(QStringLiteral("Embedded_Test"), log);
    db::DriverRegistry::add(embedded);
    QCOMPARE(db::DriverRegistry::find(QStringLiteral("EMBEDDED_TEST")), embedded);
    QCOMPARE(db::DriverRegistry::find(QStringLiteral("Oracle_Test")), nullptr);

    db::DriverRegistry::setAlias(QStringLiteral("ORACLE_TEST"), QStringLiteral("embedded_test"));
    QCOMPARE(db::DriverRegistry::find(QStringLiteral("oracle_test")), embedded);

    db::DriverRegistry::setAlias(QStringLiteral("ORACLE_TEST"), QString());
    QCOMPARE(db::DriverRegistry::find(QStringLiteral("oracle_test")), nullptr);
    db::DriverRegistry::remove(QStringLiteral("embedded_test"));
    QCOMPARE(db::DriverRegistry::find(QStringLiteral("EMBEDDED_TEST")), nullptr);
}

// A driver that opens the names with its prefix.
class PrefixDriver : public db::Driver
{
public:
    PrefixDriver(QString name, QString prefix) : m_name(std::move(name)), m_prefix(std::move(prefix)) {}
    QString name() const override { return m_name; }
    std::unique_ptr<db::Connection> connect(const db::ParamList &) override { return nullptr; }
    bool opens(const QString &serverName) const override { return serverName.startsWith(m_prefix); }

private:
    QString m_name, m_prefix;
};

// The registry finds the driver that opens a server name: none for a name no driver opens or
// for a driver that opens nothing (the default), the first by name when several open it.
void tst_Database::driverForServer()
{
    auto files = std::make_shared<PrefixDriver>(QStringLiteral("Z_FILES_TEST"), QStringLiteral("/"));
    auto uris = std::make_shared<PrefixDriver>(QStringLiteral("M_URIS_TEST"), QStringLiteral("test://"));
    auto alsoUris = std::make_shared<PrefixDriver>(QStringLiteral("N_URIS_TEST"), QStringLiteral("test://"));
    auto named = std::make_shared<FakeDriver>(QStringLiteral("A_NAMED_TEST"), std::make_shared<FakeLog>());
    for (const auto &driver :
         std::initializer_list<std::shared_ptr<db::Driver>>{files, alsoUris, uris, named})
        db::DriverRegistry::add(driver);
    const auto cleanup = qScopeGuard([] {
        for (const char *name : {"Z_FILES_TEST", "M_URIS_TEST", "N_URIS_TEST", "A_NAMED_TEST"})
            db::DriverRegistry::remove(QString::fromLatin1(name));
    });
    QCOMPARE(db::DriverRegistry::forServer(QStringLiteral("/tmp/erp.db")), files);
    QCOMPARE(db::DriverRegistry::forServer(QStringLiteral("test://host/erp")), uris);
    QCOMPARE(db::DriverRegistry::forServer(QStringLiteral("other://host/erp")), nullptr);
    QCOMPARE(db::DriverRegistry::forServer(QString()), nullptr);
    QVERIFY(!named->reachesServer());
}

void tst_Database::paramValue_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");

    const QStringList lines{QStringLiteral("SERVER NAME=erp"), QStringLiteral(" user name =scott"),
                            QStringLiteral("PASSWORD=a=b "), QStringLiteral("no equals sign"),
                            QStringLiteral("SERVER NAME=second")};
    QTest::newRow("exact") << lines << QStringLiteral("SERVER NAME") << QStringLiteral("erp");
    QTest::newRow("case and blanks of the name ignored")
        << lines << QStringLiteral("User Name") << QStringLiteral("scott");
    QTest::newRow("first equals sign splits, value as written")
        << lines << QStringLiteral("password") << QStringLiteral("a=b ");
    QTest::newRow("absent") << lines << QStringLiteral("LANGDRIVER") << QString();
    QTest::newRow("line without equals sign is no name")
        << lines << QStringLiteral("no equals sign") << QString();
}

void tst_Database::paramValue()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(db::paramValue(lines, name), value);

    Database database;
    database.setParams(lines);
    QCOMPARE(database.param(name), value);
}

void tst_Database::sessionsByName()
{
    QCOMPARE(&Session::named(QStringLiteral("default")), &Session::defaultSession());
    QCOMPARE(&Session::named(QString()), &Session::defaultSession());
    QCOMPARE(Session::defaultSession().name(), QStringLiteral("Default"));
    QVERIFY(&Session::named(QStringLiteral("Other")) != &Session::defaultSession());
}

// The handle a row offers, made from a connection registered in the row's session.
using HandleOf = std::function<db::ConnectionHandle(HostConnection &offered)>;

void tst_Database::adoptHandle_data()
{
    QTest::addColumn<bool>("otherSession");
    QTest::addColumn<HandleOf>("handleOf");
    QTest::addColumn<QString>("error");
    const HandleOf registered = [](HostConnection &offered) { return offered.handle; };
    QTest::newRow("own session") << false << registered << QString();
    QTest::newRow("other session") << true << registered
                                   << QStringLiteral("Database handle owned by a different session");
    QTest::newRow("unknown pointer") << false << HandleOf([](HostConnection &) -> db::ConnectionHandle {
        static int notAConnection = 0;
        return &notAConnection;
    }) << QStringLiteral("Invalid database handle");
    QTest::newRow("unregistered handle") << false << HandleOf([](HostConnection &offered) {
        offered.session.unregisterConnection(offered.handle);
        return offered.handle;
    }) << QStringLiteral("Invalid database handle");
}

void tst_Database::adoptHandle()
{
    QFETCH(bool, otherSession);
    QFETCH(HandleOf, handleOf);
    QFETCH(QString, error);

    HostConnection held; // what the component holds before
    HostConnection offered(otherSession ? Session::named(QStringLiteral("Other"))
                                        : Session::defaultSession());
    const db::ConnectionHandle handle = handleOf(offered);

    Database database;
    database.setHandle(held.handle);
    QCOMPARE(errorOf([&] { database.setHandle(handle); }),
             error.isEmpty() ? QStringLiteral("<no error>") : error);
    // A refused handle changes nothing.
    QCOMPARE(database.handle(), error.isEmpty() ? handle : held.handle);
    QVERIFY(database.isConnected());
}

void tst_Database::adoptionDoesNotConnect()
{
    FakeServer server;
    int afterConnect = 0;
    server.database.setAfterConnect([&](Database &) { ++afterConnect; });
    HostConnection host;

    server.database.setHandle(host.handle);
    server.database.open();
    Query q;
    q.setDatabaseName(QStringLiteral("data_base"));
    q.setSql(QStringLiteral("select 1 from dual"));
    q.open();
    server.database.setHandle(nullptr);
    server.database.setHandle(host.handle);

    QCOMPARE(afterConnect, 0);
    QCOMPARE(server.log->connects.size(), 0);
    QCOMPARE(host.log->calls.size(), 1); // the query ran on the host's connection
}

void tst_Database::setParamsRefusedWhileHoldingHandle()
{
    HostConnection host;
    Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    const QStringList before{QStringLiteral("USER NAME=host")};
    database.setParams(before);
    database.setHandle(host.handle);

    const QString message = errorOf([&] { database.setParams({QStringLiteral("USER NAME=other")}); });
    QCOMPARE(message, QStringLiteral("Cannot change the parameters of database 'Data_Base' while it holds a "
                                     "connection handle; close it first"));
    QCOMPARE(database.params(), before);

    database.setHandle(nullptr);
    database.setParams({QStringLiteral("USER NAME=other")});
    QCOMPARE(database.param(QStringLiteral("user name")), QStringLiteral("other"));
}

void tst_Database::ownConnectionRunsAfterConnect()
{
    FakeServer server;
    server.database.setParams({QStringLiteral("USER NAME=scott"), QStringLiteral("PASSWORD=tiger")});
    QStringList order;
    server.database.setAfterConnect([&](Database &sender) {
        order.append(QStringLiteral("afterConnect"));
        Query setup;
        setup.setDatabaseName(sender.databaseName());
        setup.setSql(QStringLiteral("alter session set nls_language = 'BRAZILIAN PORTUGUESE'"));
        setup.execSql();
    });
    Query q;
    q.setDatabaseName(QStringLiteral("DATA_BASE"));
    q.setSql(QStringLiteral("select 1 from dual"));
    q.open();
    q.close();
    q.open();

    QCOMPARE(order, QStringList{QStringLiteral("afterConnect")});
    QCOMPARE(server.log->connects.size(), 1);
    QCOMPARE(server.log->connects.first(), server.database.params());
    QCOMPARE(server.log->calls.size(), 3);
    QVERIFY(server.log->calls.at(0).sql.startsWith(QLatin1String("alter session")));

    // The own connection has a handle of its session that another component can adopt.
    Database other;
    other.setHandle(server.database.handle());
    QCOMPARE(&other.connection(), &server.database.connection());
}

void tst_Database::afterConnectFailureKeepsConnection()
{
    FakeServer server;
    int runs = 0;
    server.database.setAfterConnect([&](Database &) {
        ++runs;
        throw DatabaseError(1031, QStringLiteral("ORA-01031: insufficient privileges"));
    });
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select 1 from dual"));

    QCOMPARE(errorOf([&] { q.open(); }), QStringLiteral("ORA-01031: insufficient privileges"));
    QVERIFY(!q.isActive());
    QVERIFY(server.database.isConnected());
    QCOMPARE(server.log->liveConnections, 1);

    // Later queries run on that connection; the handler does not run again.
    q.open();
    QVERIFY(q.isActive());
    QCOMPARE(runs, 1);
    QCOMPARE(server.log->connects.size(), 1);
}

void tst_Database::closeAdoptedLeavesHostConnection()
{
    HostConnection host;
    Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setHandle(host.handle);
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select 1 from dual"));
    q.open();

    database.close();
    QVERIFY(!q.isActive());
    QVERIFY(!database.isConnected());
    QCOMPARE(database.handle(), nullptr);
    QCOMPARE(host.log->liveConnections, 1);
    host.session.connectionFor(host.handle)->execute(QStringLiteral("select 2 from dual"), {});
    QCOMPARE(host.log->calls.size(), 2);
}

void tst_Database::closeOwnConnectionInvalidatesHandle()
{
    FakeServer server;
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select 1 from dual"));
    q.open();
    const db::ConnectionHandle handle = server.database.handle();
    QVERIFY(handle);

    server.database.close();
    QVERIFY(!q.isActive());
    QCOMPARE(server.log->liveConnections, 0);
    QCOMPARE(errorOf([&] { Session::defaultSession().connectionFor(handle); }),
             QStringLiteral("Invalid database handle"));
}

void tst_Database::hostClosingItsConnectionIsReported()
{
    HostConnection host;
    Database database;
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setHandle(host.handle);
    host.session.unregisterConnection(host.handle);

    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select 1 from dual"));
    QCOMPARE(errorOf([&] { q.open(); }), QStringLiteral("Invalid database handle"));
    QCOMPARE(host.log->calls.size(), 0);
}

void tst_Database::driverNotFound()
{
    Database database;
    database.setDriverName(QStringLiteral("NO_SUCH_DRIVER"));
    QCOMPARE(errorOf([&] { database.open(); }), QStringLiteral("Driver 'NO_SUCH_DRIVER' not found"));
    QVERIFY(!database.isConnected());
}

void tst_Database::findByAlias()
{
    QCOMPARE(Database::findByAlias(QStringLiteral("Alias_Test")), nullptr);
    {
        Database database;
        database.setDatabaseName(QStringLiteral("Alias_Test"));
        QCOMPARE(Database::findByAlias(QStringLiteral("ALIAS_TEST")), &database);
    }
    QCOMPARE(Database::findByAlias(QStringLiteral("alias_test")), nullptr);
}

QTEST_GUILESS_MAIN(tst_Database)
#include "tst_database.moc"
