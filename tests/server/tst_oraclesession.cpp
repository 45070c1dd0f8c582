// SPDX-License-Identifier: MIT
// The session base every backend shares, on a backend of the test's own that writes down what
// it is asked to do: which statements are translated and kept, where a statement goes by its
// kind, and how an anonymous block runs its statements, savepoints and handlers.
#include "front/catalog.h"
#include "front/oraclesession.h"
#include "front/oraerror.h"

#include <QTest>

using server::Translation;

namespace {

Translation::Step statement(const QString &sql, const QStringList &paramNames = {})
{
    Translation::Step step;
    step.sql = sql;
    step.paramNames = paramNames;
    return step;
}

Translation::Step reraise()
{
    Translation::Step step;
    step.kind = Translation::Step::Reraise;
    return step;
}

Translation::Handler handler(const QList<int> &codes, std::vector<Translation::Step> steps)
{
    Translation::Handler h;
    h.codes = codes;
    h.others = codes.isEmpty();
    h.steps = std::move(steps);
    return h;
}

Translation::Step nested(std::vector<Translation::Step> body, std::vector<Translation::Handler> handlers)
{
    Translation::Step step;
    step.kind = Translation::Step::Block;
    step.body = std::move(body);
    step.handlers = std::move(handlers);
    return step;
}

Translation block(std::vector<Translation::Step> steps, std::vector<Translation::Handler> handlers = {})
{
    Translation t;
    t.kind = Translation::Block;
    t.steps = std::move(steps);
    t.handlers = std::move(handlers);
    return t;
}

// A backend that runs nothing: it answers one row with the values bound, fails the
// statements named in `failures` with their codes, and logs every call.
class LoggingSession : public server::OracleSession
{
public:
    QHash<QString, Translation> statements; // Oracle text -> its translation
    QHash<QString, int> failures;           // backend SQL -> the Oracle code it fails with
    QStringList log;
    int translations = 0;

    QString userName() const override { return QStringLiteral("TESTE"); }

protected:
    Translation translateStatement(QStringView oracleSql) const override
    {
        ++const_cast<LoggingSession *>(this)->translations;
        const auto it = statements.constFind(oracleSql.toString());
        if (it == statements.constEnd())
            throw server::oracleError(900, "invalid SQL statement");
        return *it;
    }

    db::ResultSet runStatement(const QString &sql, const QVariantList &values, bool query) override
    {
        QStringList shown;
        for (const QVariant &v : values)
            shown << v.toString();
        log << QStringLiteral("%1 %2(%3)")
                   .arg(QLatin1String(query ? "query" : "dml"), sql, shown.join(QLatin1Char(',')));
        if (const auto it = failures.constFind(sql); it != failures.constEnd())
            throw server::oracleError(*it, QStringLiteral("failed: %1").arg(sql));
        db::ResultSet result;
        if (query)
            result.rows << values;
        else
            result.rowsAffected = 1;
        return result;
    }

    void atomically(Unit unit, const std::function<void()> &work) override
    {
        const QString name = unit == Unit::Block ? QStringLiteral("block") : QStringLiteral("statement");
        log << QStringLiteral("begin ") + name;
        try {
            work();
        } catch (...) {
            log << QStringLiteral("undo ") + name;
            throw;
        }
        log << QStringLiteral("end ") + name;
    }

    void setRole(const QString &role, const QString &password) override
    {
        log << QStringLiteral("role %1 %2").arg(role, password);
    }
};

// What execute() raised: its Oracle code, 0 when it succeeded.
int errorCode(LoggingSession &session, const QString &sql, const db::ParamValues &params = {})
{
    try {
        session.execute(sql, params);
    } catch (const db::DatabaseError &error) {
        return error.code();
    }
    return 0;
}

} // namespace

class tst_OracleSession : public QObject
{
    Q_OBJECT

private slots:
    void routesByKind_data();
    void routesByKind();
    void keepsTranslations();
    void forgetsSetRoleAndFailedTexts();
    void startsTheCacheAfresh();
    void missingBindIsOra01008();
    void blockWithoutHandlersRunsWithoutSavepoints();
    void handlerTakesTheErrorAndTheBlockGoesOn();
    void uncaughtErrorUndoesTheBlock();
    void handlerNamesItsCodes();
    void lostConnectionIsNeverHandled_data();
    void lostConnectionIsNeverHandled();
    void raiseInHandlerRaisesTheHandledError();
    void raiseOutsideHandlerIsPls00367();
    void applicationError_data();
    void applicationError();
    void procedureTheBackendLacksIsPls00201();
};

void tst_OracleSession::routesByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("expectedLog");
    QTest::addColumn<int>("rowsAffected");

    QTest::newRow("query") << int(Translation::Query) << QStringList{QStringLiteral("query S(7)")} << -1;
    QTest::newRow("dml") << int(Translation::Dml) << QStringList{QStringLiteral("dml S(7)")} << 1;
    QTest::newRow("commit runs nothing") << int(Translation::Transaction) << QStringList{} << -1;
    QTest::newRow("set role") << int(Translation::SetRole) << QStringList{QStringLiteral("role R P")} << -1;
}

void tst_OracleSession::routesByKind()
{
    QFETCH(int, kind);
    QFETCH(QStringList, expectedLog);
    QFETCH(int, rowsAffected);

    LoggingSession session;
    Translation t;
    t.kind = Translation::Kind(kind);
    t.sql = QStringLiteral("S");
    t.paramNames = {QStringLiteral("A")};
    t.role = QStringLiteral("R");
    t.password = QStringLiteral("P");
    session.statements.insert(QStringLiteral("oracle"), t);
    const db::ResultSet result = session.execute(QStringLiteral("oracle"), {{QStringLiteral("A"), 7}});
    QCOMPARE(session.log, expectedLog);
    QCOMPARE(result.rowsAffected, rowsAffected);
}

void tst_OracleSession::keepsTranslations()
{
    LoggingSession session;
    Translation t;
    t.sql = QStringLiteral("S");
    session.statements.insert(QStringLiteral("oracle"), t);
    session.execute(QStringLiteral("oracle"), {});
    session.execute(QStringLiteral("oracle"), {});
    QCOMPARE(session.translations, 1);
    QCOMPARE(session.log.size(), 2);
}

void tst_OracleSession::forgetsSetRoleAndFailedTexts()
{
    LoggingSession session;
    Translation role;
    role.kind = Translation::SetRole;
    role.role = QStringLiteral("KAVRA_USER");
    role.password = QStringLiteral("secret");
    session.statements.insert(QStringLiteral("set role"), role);
    session.execute(QStringLiteral("set role"), {});
    session.execute(QStringLiteral("set role"), {});
    QCOMPARE(session.translations, 2); // the password is not kept in the session

    QCOMPARE(errorCode(session, QStringLiteral("not sql")), 900);
    QCOMPARE(errorCode(session, QStringLiteral("not sql")), 900);
    QCOMPARE(session.translations, 4);
}

void tst_OracleSession::startsTheCacheAfresh()
{
    LoggingSession session;
    Translation t;
    t.sql = QStringLiteral("S");
    const int texts = 300; // more than a session keeps
    for (int i = 0; i < texts; ++i)
        session.statements.insert(QString::number(i), t);
    for (int i = 0; i < texts; ++i)
        session.execute(QString::number(i), {});
    QCOMPARE(session.translations, texts);
    // The cache started afresh once on the way: the last texts are kept, the first are not.
    session.execute(QString::number(texts - 1), {});
    QCOMPARE(session.translations, texts);
    session.execute(QStringLiteral("0"), {});
    QCOMPARE(session.translations, texts + 1);
}

void tst_OracleSession::missingBindIsOra01008()
{
    LoggingSession session;
    Translation t;
    t.sql = QStringLiteral("S");
    t.paramNames = {QStringLiteral("A"), QStringLiteral("B")};
    session.statements.insert(QStringLiteral("oracle"), t);
    QCOMPARE(errorCode(session, QStringLiteral("oracle"), {{QStringLiteral("A"), 1}}), 1008);
    QVERIFY(session.log.isEmpty());
    QCOMPARE(
        errorCode(session, QStringLiteral("oracle"), {{QStringLiteral("A"), 1}, {QStringLiteral("B"), 2}}),
        0);
    QCOMPARE(session.log, QStringList{QStringLiteral("query S(1,2)")});
}

void tst_OracleSession::blockWithoutHandlersRunsWithoutSavepoints()
{
    LoggingSession session;
    session.statements.insert(
        QStringLiteral("b"),
        block({statement(QStringLiteral("S1"), {QStringLiteral("X")}), statement(QStringLiteral("S2"))}));
    const db::ResultSet result = session.execute(QStringLiteral("b"), {{QStringLiteral("X"), 5}});
    QCOMPARE(result.rowsAffected, 1); // Oracle's one "row" for a block
    QCOMPARE(session.log, (QStringList{QStringLiteral("begin block"), QStringLiteral("dml S1(5)"),
                                       QStringLiteral("dml S2()"), QStringLiteral("end block")}));
}

void tst_OracleSession::handlerTakesTheErrorAndTheBlockGoesOn()
{
    LoggingSession session;
    session.failures.insert(QStringLiteral("S2"), 1);
    session.statements.insert(
        QStringLiteral("b"), block({statement(QStringLiteral("S1")),
                                    nested({statement(QStringLiteral("S2")), statement(QStringLiteral("S3"))},
                                           {handler({}, {statement(QStringLiteral("H"))})}),
                                    statement(QStringLiteral("S4"))}));
    QCOMPARE(errorCode(session, QStringLiteral("b")), 0);
    // Inside the block with a handler each statement is all or nothing; the failed one is
    // undone, the rest of its block skipped, the handler run, and the outer block goes on.
    QCOMPARE(session.log, (QStringList{QStringLiteral("begin block"), QStringLiteral("dml S1()"),
                                       QStringLiteral("begin statement"), QStringLiteral("dml S2()"),
                                       QStringLiteral("undo statement"), QStringLiteral("dml H()"),
                                       QStringLiteral("dml S4()"), QStringLiteral("end block")}));
}

void tst_OracleSession::uncaughtErrorUndoesTheBlock()
{
    LoggingSession session;
    session.failures.insert(QStringLiteral("S2"), 1722);
    session.statements.insert(QStringLiteral("b"),
                              block({statement(QStringLiteral("S1")), statement(QStringLiteral("S2")),
                                     statement(QStringLiteral("S3"))}));
    QCOMPARE(errorCode(session, QStringLiteral("b")), 1722);
    QCOMPARE(session.log, (QStringList{QStringLiteral("begin block"), QStringLiteral("dml S1()"),
                                       QStringLiteral("dml S2()"), QStringLiteral("undo block")}));
}

void tst_OracleSession::handlerNamesItsCodes()
{
    LoggingSession session;
    session.failures.insert(QStringLiteral("S"), 1476);
    session.statements.insert(QStringLiteral("b"),
                              block({statement(QStringLiteral("S"))},
                                    {handler({1722}, {statement(QStringLiteral("INVALID_NUMBER"))}),
                                     handler({1476}, {statement(QStringLiteral("ZERO_DIVIDE"))}),
                                     handler({}, {statement(QStringLiteral("OTHERS"))})}));
    QCOMPARE(errorCode(session, QStringLiteral("b")), 0);
    QVERIFY(session.log.contains(QStringLiteral("dml ZERO_DIVIDE()")));
    QVERIFY(!session.log.contains(QStringLiteral("dml INVALID_NUMBER()")));
    QVERIFY(!session.log.contains(QStringLiteral("dml OTHERS()")));
}

void tst_OracleSession::lostConnectionIsNeverHandled_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("handled");
    QTest::newRow("ORA-03113 end-of-file on communication channel") << 3113 << false;
    QTest::newRow("ORA-03114 not connected") << 3114 << false;
    QTest::newRow("ORA-00001 unique constraint") << 1 << true;
}

void tst_OracleSession::lostConnectionIsNeverHandled()
{
    QFETCH(int, code);
    QFETCH(bool, handled);
    LoggingSession session;
    session.failures.insert(QStringLiteral("S"), code);
    session.statements.insert(QStringLiteral("b"), block({statement(QStringLiteral("S"))},
                                                         {handler({}, {statement(QStringLiteral("H"))})}));
    QCOMPARE(errorCode(session, QStringLiteral("b")), handled ? 0 : code);
    QCOMPARE(session.log.contains(QStringLiteral("dml H()")), handled);
}

void tst_OracleSession::raiseInHandlerRaisesTheHandledError()
{
    LoggingSession session;
    session.failures.insert(QStringLiteral("S"), 1403);
    session.statements.insert(QStringLiteral("b"),
                              block({statement(QStringLiteral("S"))},
                                    {handler({}, {statement(QStringLiteral("LOG")), reraise()})}));
    QCOMPARE(errorCode(session, QStringLiteral("b")), 1403);
    QVERIFY(session.log.contains(QStringLiteral("dml LOG()")));
    QCOMPARE(session.log.last(), QStringLiteral("undo block"));
}

void tst_OracleSession::raiseOutsideHandlerIsPls00367()
{
    LoggingSession session;
    session.statements.insert(QStringLiteral("b"), block({reraise()}));
    QCOMPARE(errorCode(session, QStringLiteral("b")), 6550);
}

void tst_OracleSession::applicationError_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expected");
    QTest::newRow("-20001 raises ORA-20001") << -20001 << 20001;
    QTest::newRow("-20999 raises ORA-20999") << -20999 << 20999;
    QTest::newRow("-19999 is out of range: ORA-21000") << -19999 << 21000;
    QTest::newRow("-21000 is out of range: ORA-21000") << -21000 << 21000;
}

void tst_OracleSession::applicationError()
{
    QFETCH(int, code);
    QFETCH(int, expected);
    LoggingSession session;
    Translation::Step raise =
        statement(QStringLiteral("SELECT"), {QStringLiteral("CODE"), QStringLiteral("TEXT")});
    raise.kind = Translation::Step::ApplicationError;
    session.statements.insert(QStringLiteral("b"), block({raise}));
    try {
        session.execute(QStringLiteral("b"), {{QStringLiteral("CODE"), code},
                                              {QStringLiteral("TEXT"), QStringLiteral("Sem saldo")}});
        QFAIL("the block raised nothing");
    } catch (const db::DatabaseError &error) {
        QCOMPARE(error.code(), expected);
        if (expected != 21000)
            QVERIFY2(error.serverText().contains(QStringLiteral("Sem saldo")),
                     qPrintable(error.serverText()));
    }
}

void tst_OracleSession::procedureTheBackendLacksIsPls00201()
{
    static const server::CatalogEntry entry{"KAVRA.PKG_TESTE.PROC", server::CatalogEntry::Procedure, 1, 1};
    LoggingSession session;
    Translation::Step call = statement(QStringLiteral("SELECT ?"), {QStringLiteral("A")});
    call.procedure = &entry;
    call.argCount = 1;
    session.statements.insert(QStringLiteral("b"), block({call}));
    try {
        session.execute(QStringLiteral("b"), {{QStringLiteral("A"), 3}});
        QFAIL("the block raised nothing");
    } catch (const db::DatabaseError &error) {
        QCOMPARE(error.code(), 6550);
        QVERIFY2(error.serverText().contains(QStringLiteral("KAVRA.PKG_TESTE.PROC")),
                 qPrintable(error.serverText()));
    }
    // The arguments were evaluated first, as a SELECT of the backend's.
    QCOMPARE(session.log.value(1), QStringLiteral("query SELECT ?(3)"));
}

QTEST_GUILESS_MAIN(tst_OracleSession)
#include "tst_oraclesession.moc"
