// SPDX-License-Identifier: MIT
// Cancelling a statement on both backends: the server stops it (sqlite3_interrupt on the
// embedded server, the cancel request on PostgreSQL), it fails with ORA-01013, and the same
// session runs the next statement, in a read snapshot as outside one.
#include "serverfixture.h"

#include "db/database.h"
#include "db/databaseerror.h"
#include "db/query.h"
#include "db/readsnapshot.h"
#include "db/session.h"

#include "core/progress.h"

#include <QScopeGuard>
#include <QTest>

#include <atomic>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

class tst_QueryCancel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cancelStopsTheRunningStatement_data();
    void cancelStopsTheRunningStatement();
    void cancelWhileIdleChangesNothing();
    void cancelledBlockUndoesItsWrites();
    void queryUnderProgressRaisesCancelled();
    void progressCancelledBeforeTheStatementRunsNothing();

private:
    ServerFixture m_fixture;
    std::shared_ptr<db::Connection> m_session;
};

namespace {

// Far too long to finish: 30 rows joined with themselves six times.
const QString longSql =
    QStringLiteral("select count(*) from kavra_fin.conta_corrente_agente a, "
                   "kavra_fin.conta_corrente_agente b, kavra_fin.conta_corrente_agente c, "
                   "kavra_fin.conta_corrente_agente d, kavra_fin.conta_corrente_agente e, "
                   "kavra_fin.conta_corrente_agente f");
const QString countSql = QStringLiteral("select count(*) from kavra_fin.conta_corrente_agente");

struct Outcome
{
    int code = 0;
    QString message;
};

// Runs `work` on a thread of its own and cancels the session until the work returns, as the
// progress window does; gives the error the work failed with.
Outcome cancelled(db::Connection &session, const std::function<void()> &work)
{
    auto running = std::async(std::launch::async, [&] {
        try {
            work();
        } catch (const db::DatabaseError &e) {
            return Outcome{e.code(), e.message()};
        }
        return Outcome{};
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    while (running.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        session.cancel();
    return running.get();
}

} // namespace

void tst_QueryCancel::initTestCase()
{
    // The session writes receipts too: on PostgreSQL that takes the ERP's writer role, since
    // the application role only reads them.
    m_session = m_fixture.connectWriter(QStringLiteral("LEITOR"));
    for (int i = 1; i <= 30; ++i)
        m_session->execute(QStringLiteral("insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, "
                                          "valor_recebido) values (:id, 1, 10)"),
                           {{QStringLiteral("ID"), i}});
}

void tst_QueryCancel::cancelStopsTheRunningStatement_data()
{
    QTest::addColumn<bool>("inSnapshot");
    QTest::newRow("on its own") << false;
    QTest::newRow("in a read snapshot") << true;
}

void tst_QueryCancel::cancelStopsTheRunningStatement()
{
    QFETCH(bool, inSnapshot);
    std::optional<db::ReadSnapshot> snapshot;
    if (inSnapshot)
        snapshot.emplace(m_session);
    const Outcome outcome = cancelled(*m_session, [&] { m_session->execute(longSql, {}); });
    QCOMPARE(outcome.message, QStringLiteral("ORA-01013: user requested cancel of current operation"));
    QCOMPARE(outcome.code, 1013);
    // The same session, and the same snapshot, go on.
    QCOMPARE(rowsText(m_session->execute(countSql, {})), QStringLiteral("30"));
    if (snapshot) {
        QVERIFY(m_session->inReadSnapshot());
        snapshot->end();
    }
    QVERIFY(!m_session->inReadSnapshot());
    QCOMPARE(rowsText(m_session->execute(QStringLiteral("select 1 + 1 from dual"), {})), QStringLiteral("2"));
}

void tst_QueryCancel::cancelWhileIdleChangesNothing()
{
    // A request with nothing running is lost, not kept for the next statement.
    m_session->cancel();
    m_session->cancel();
    QCOMPARE(rowsText(m_session->execute(countSql, {})), QStringLiteral("30"));
}

void tst_QueryCancel::cancelledBlockUndoesItsWrites()
{
    // A block is one statement: cancelled in its long query, its insert goes too.
    const QString block =
        QStringLiteral("begin insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, "
                       "valor_recebido) values (99, 1, 1); insert into "
                       "kavra_fin.conta_corrente_agente (id, codigo_empresa, valor_recebido) "
                       "select 100, 1, count(*)") +
        longSql.mid(15) + QStringLiteral("; end;");
    const Outcome outcome = cancelled(*m_session, [&] { m_session->execute(block, {}); });
    QCOMPARE(outcome.message, QStringLiteral("ORA-01013: user requested cancel of current operation"));
    QCOMPARE(rowsText(m_session->execute(countSql, {})), QStringLiteral("30"));
}

// A query run while a piece of work reports its progress: the person's cancel (from another
// thread, as a signal's watcher or the progress window asks) stops the statement on the server,
// the query raises core::Cancelled rather than the server's error, and the session goes on.
void tst_QueryCancel::queryUnderProgressRaisesCancelled()
{
    db::Database database;
    database.setDatabaseName(QStringLiteral("Cancelavel"));
    const db::ConnectionHandle handle = db::Session::defaultSession().registerConnection(m_session);
    const auto unregister =
        qScopeGuard([handle] { db::Session::defaultSession().unregisterConnection(handle); });
    database.setHandle(handle);
    core::Progress progress;
    const core::Progress::Scope scope(progress);
    db::Query query;
    query.setDatabaseName(QStringLiteral("Cancelavel"));
    query.setSql(longSql);
    std::atomic<bool> done = false;
    std::thread person([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        while (!done) {
            progress.requestCancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
    bool cancelled = false;
    try {
        query.open();
    } catch (const core::Cancelled &) {
        cancelled = true;
    } catch (const db::DatabaseError &e) {
        qWarning() << e.message();
    }
    done = true;
    person.join();
    QVERIFY(cancelled);
    QVERIFY(!query.isActive());
    QCOMPARE(rowsText(m_session->execute(countSql, {})), QStringLiteral("30"));
}

void tst_QueryCancel::progressCancelledBeforeTheStatementRunsNothing()
{
    db::Database database;
    database.setDatabaseName(QStringLiteral("Cancelavel"));
    const db::ConnectionHandle handle = db::Session::defaultSession().registerConnection(m_session);
    const auto unregister =
        qScopeGuard([handle] { db::Session::defaultSession().unregisterConnection(handle); });
    database.setHandle(handle);
    core::Progress progress;
    const core::Progress::Scope scope(progress);
    progress.requestCancel();
    db::Query insert;
    insert.setDatabaseName(QStringLiteral("Cancelavel"));
    insert.setSql(QStringLiteral("insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, "
                                 "valor_recebido) values (77, 1, 1)"));
    QVERIFY_THROWS_EXCEPTION(core::Cancelled, insert.execSql());
    QCOMPARE(rowsText(m_session->execute(countSql, {})), QStringLiteral("30"));
}

QTEST_GUILESS_MAIN(tst_QueryCancel)
#include "tst_querycancel.moc"
