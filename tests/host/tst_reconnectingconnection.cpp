// SPDX-License-Identifier: MIT
// The host's connection over a session the server may end: a new session at the next action,
// never a statement sent twice.
#include "reconnectingconnection.h"

#include "fakedriver.h"

#include <QTest>

namespace {

const db::DatabaseError lost(3113, QStringLiteral("ORA-03113: end-of-file on communication channel"));

// Sessions made one after the other, each with a log of its own.
struct Sessions
{
    QList<std::shared_ptr<FakeLog>> logs;
    int opened = 0;
    std::optional<core::Error> refusal; // raised by the next openings instead

    std::unique_ptr<db::Connection> open()
    {
        if (refusal)
            throw *refusal;
        ++opened;
        logs.append(std::make_shared<FakeLog>());
        return std::make_unique<FakeConnection>(logs.last());
    }
    FakeLog &log(int i) { return *logs.at(i); }
    QStringList sql(int i)
    {
        QStringList out;
        for (const FakeLog::Call &call : log(i).calls)
            out << call.sql;
        return out;
    }
};

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const core::Error &error) {
        return error.message();
    }
    return QString();
}

} // namespace

class tst_ReconnectingConnection : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void lostStatementIsNeverRepeated();
    void companyChangeIsMadeAgain();
    void actionStartReplacesTheSession();
    void recentlyUsedSessionIsNotAsked();
    void otherFailuresPassUnchanged_data();
    void otherFailuresPassUnchanged();
    void withoutReopenTheLossStays();
    void failedReopenSaysWhatToDo();
    void snapshotIsNeverMovedToANewSession();

private:
    std::unique_ptr<host::ReconnectingConnection> make(bool reopen = true);

    Sessions m_sessions;
    QStringList m_told;
};

void tst_ReconnectingConnection::init()
{
    m_sessions = Sessions();
    m_told.clear();
}

std::unique_ptr<host::ReconnectingConnection> tst_ReconnectingConnection::make(bool reopen)
{
    host::ReconnectingConnection::Opener opener;
    if (reopen)
        opener = [this] { return m_sessions.open(); };
    auto c = std::make_unique<host::ReconnectingConnection>(m_sessions.open(), opener, 1);
    c->setIdleBeforeCheck(std::chrono::milliseconds(0));
    c->onReconnected = [this](const QString &message) { m_told << message; };
    return c;
}

// The statement that finds the session gone fails, with what happened and what to do; the
// next one runs on the new session. The IN-clause rows the action wrote went with the old
// session, so the statement is not sent again.
void tst_ReconnectingConnection::lostStatementIsNeverRepeated()
{
    auto c = make();
    c->execute("insert into kavra.clausula_in (chave, numero) values (10, '501')", {});
    m_sessions.log(0).failure = lost;
    const QString error = errorOf([&] { c->execute("select * from relatorio", {}); });
    QCOMPARE(error,
             "A conexão com o servidor de banco de dados caiu durante a operação e foi restabelecida: o "
             "ERP abriu uma nova sessão para o usuário TESTER. Repita a operação.");
    QCOMPARE(m_sessions.opened, 2);
    QCOMPARE(m_sessions.sql(1), QStringList());
    c->execute("select 2 from dual", {});
    QCOMPARE(m_sessions.sql(1), QStringList{"select 2 from dual"});
    QCOMPARE(c->reconnections(), 1);
    QCOMPARE(c->userName(), "TESTER");
}

// The company the user chose last is the new session's, not the one of the start.
void tst_ReconnectingConnection::companyChangeIsMadeAgain()
{
    auto c = make();
    const QString setCompany = "BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(:empresa); END;";
    c->execute(setCompany, {{"EMPRESA", 2.0}});
    c->execute(setCompany, {{"EMPRESA", 4.0}});
    m_sessions.log(0).failure = lost;
    c->checkBeforeAction();
    QCOMPARE(m_sessions.sql(1), QStringList{setCompany});
    QCOMPARE(m_sessions.log(1).calls.first().params.value("EMPRESA"), QVariant(4.0));
}

// At the start of an action a lost session is found before the action's first statement,
// replaced, and the user is told once; the action then runs whole on the new session.
void tst_ReconnectingConnection::actionStartReplacesTheSession()
{
    auto c = make();
    c->checkBeforeAction(); // alive: nothing said
    QCOMPARE(m_told, QStringList());
    QCOMPARE(m_sessions.opened, 1);
    m_sessions.log(0).failure = db::DatabaseError(3114, "ORA-03114: not connected to ORACLE");
    c->checkBeforeAction();
    QCOMPARE(m_told,
             QStringList{"A conexão com o servidor de banco de dados tinha caído e foi restabelecida: o "
                         "ERP abriu uma nova sessão para o usuário TESTER. Continue normalmente."});
    c->execute("select * from relatorio", {});
    QCOMPARE(m_sessions.sql(1), QStringList{"select * from relatorio"});
    c->checkBeforeAction();
    QCOMPARE(m_told.size(), 1);
    QCOMPARE(m_sessions.opened, 2);
}

void tst_ReconnectingConnection::recentlyUsedSessionIsNotAsked()
{
    auto c = make();
    c->setIdleBeforeCheck(std::chrono::hours(1));
    c->execute("select 1 from dual", {});
    c->checkBeforeAction();
    QCOMPARE(m_sessions.sql(0), QStringList{"select 1 from dual"}); // no statement of its own
}

void tst_ReconnectingConnection::otherFailuresPassUnchanged_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("ORA-00942") << 942;
    QTest::newRow("ORA-01722") << 1722;
    QTest::newRow("ORA-01031") << 1031;
}

void tst_ReconnectingConnection::otherFailuresPassUnchanged()
{
    QFETCH(int, code);
    auto c = make();
    m_sessions.log(0).failure = db::DatabaseError(code, QStringLiteral("ORA-%1: x").arg(code));
    int raised = 0;
    try {
        c->execute("select x from y", {});
    } catch (const db::DatabaseError &error) {
        raised = error.code();
    }
    QCOMPARE(raised, code);
    c->checkBeforeAction(); // the action meets it
    QCOMPARE(m_sessions.opened, 1);
    QCOMPARE(m_told, QStringList());
}

// A batch run keeps the server's verdict: its report cannot go on in another session.
void tst_ReconnectingConnection::withoutReopenTheLossStays()
{
    auto c = make(false);
    m_sessions.log(0).failure = lost;
    int raised = 0;
    try {
        c->execute("select x from y", {});
    } catch (const db::DatabaseError &error) {
        raised = error.code();
    }
    QCOMPARE(raised, 3113);
    c->checkBeforeAction();
    QCOMPARE(m_sessions.opened, 1);
}

// No new session: the user reads why and what to do; every statement meanwhile fails at once
// with the same, and the next action tries again.
void tst_ReconnectingConnection::failedReopenSaysWhatToDo()
{
    auto c = make();
    m_sessions.log(0).failure = lost;
    m_sessions.refusal = core::Error("O servidor de banco de dados de X não responde. (ORA-12541)");
    const QString error = errorOf([&] { c->checkBeforeAction(); });
    QVERIFY2(
        error.startsWith("A conexão com o servidor de banco de dados caiu e não pôde ser restabelecida: O "
                         "servidor de banco de dados de X não responde. (ORA-12541) Tente de novo"),
        qPrintable(error));
    QVERIFY(error.contains("feche o ERP e abra-o de novo"));
    QVERIFY(errorOf([&] { c->execute("select 1 from dual", {}); }).contains("não pôde ser restabelecida"));
    QCOMPARE(m_sessions.log(0).calls.size(), 1); // the dead session is asked no more
    m_sessions.refusal.reset();
    c->checkBeforeAction();
    QCOMPARE(m_sessions.opened, 2);
    QCOMPARE(m_told.size(), 1);
}

// Every statement of a snapshot reads the one session's view: the session is not replaced
// under a snapshot, and one lost within it ends the operation.
void tst_ReconnectingConnection::snapshotIsNeverMovedToANewSession()
{
    auto c = make();
    c->beginReadSnapshot();
    m_sessions.log(0).failure = lost;
    c->checkBeforeAction(); // a modal window's action within the report's: nothing done
    QCOMPARE(m_sessions.opened, 1);
    QVERIFY(errorOf([&] { c->execute("select * from relatorio", {}); }).endsWith("Repita a operação."));
    QCOMPARE(m_sessions.opened, 2);
    // Ends it without asking the new session to end a snapshot it never began (which raises).
    QCOMPARE(errorOf([&] { c->endReadSnapshot(); }), QString());
    QVERIFY(!c->inReadSnapshot());
    // The next one is the new session's.
    c->beginReadSnapshot();
    c->execute("select 3 from dual", {});
    QCOMPARE(errorOf([&] { c->endReadSnapshot(); }), QString());
    QCOMPARE(m_sessions.sql(1), QStringList{"select 3 from dual"});
}

QTEST_MAIN(tst_ReconnectingConnection)
#include "tst_reconnectingconnection.moc"
