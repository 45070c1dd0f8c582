// SPDX-License-Identifier: MIT
// Read-only snapshots on both backends: what a session reads inside one stays as it was when
// the snapshot began, whatever another session commits meanwhile; the shared tables cannot be
// written in it, the session's own can; a failed statement does not end it; snapshots nest.
#include "serverfixture.h"

#include "db/databaseerror.h"
#include "db/readsnapshot.h"

#include <QTest>

class tst_ReadSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void othersCommitsStayOutside_data();
    void othersCommitsStayOutside();
    void sharedTablesAreReadOnly_data();
    void sharedTablesAreReadOnly();
    void failedStatementKeepsTheSnapshot();
    void snapshotsNest();
    void endingTwiceIsAnError();

private:
    QString total(db::Connection &session) const;

    ServerFixture m_fixture;
    std::shared_ptr<db::Connection> m_reader;
    std::unique_ptr<db::Connection> m_writer;
};

namespace {

const QString totalSql = QStringLiteral(
    "select count(*) || '/' || nvl(sum(valor_recebido), 0) from kavra_fin.conta_corrente_agente");

QString codeOf(db::Connection &session, const QString &sql)
{
    try {
        session.execute(sql, {});
    } catch (const db::DatabaseError &e) {
        return e.message().left(9);
    }
    return QStringLiteral("ok");
}

} // namespace

void tst_ReadSnapshot::initTestCase()
{
    // Both write the receipts (the reader too, outside its snapshots): on PostgreSQL that takes
    // the ERP's writer role, since the application role only reads them.
    m_reader = m_fixture.connectWriter(QStringLiteral("LEITOR"));
    m_writer = m_fixture.connectWriter(QStringLiteral("CAIXA"));
}

void tst_ReadSnapshot::init()
{
    m_writer->execute(QStringLiteral("delete kavra_fin.conta_corrente_agente"), {});
    m_writer->execute(QStringLiteral("insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, "
                                     "valor_recebido) values (1, 1, 100)"),
                      {});
}

QString tst_ReadSnapshot::total(db::Connection &session) const
{
    return rowsText(session.execute(totalSql, {}));
}

void tst_ReadSnapshot::othersCommitsStayOutside_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("after");
    QTest::newRow("a row added") << "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, "
                                    "valor_recebido) values (2, 1, 50)"
                                 << "2/150";
    QTest::newRow("a row changed") << "update kavra_fin.conta_corrente_agente set valor_recebido = 70"
                                   << "1/70";
    QTest::newRow("a row removed") << "delete kavra_fin.conta_corrente_agente"
                                   << "0/0";
    QTest::newRow("a block of writes")
        << "begin insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, valor_recebido) values "
           "(3, 1, 1); update kavra_fin.conta_corrente_agente set valor_recebido = 2 where id = 1; end;"
        << "2/3";
}

void tst_ReadSnapshot::othersCommitsStayOutside()
{
    QFETCH(QString, write);
    QFETCH(QString, after);
    {
        db::ReadSnapshot snapshot(m_reader);
        // The writer is not kept waiting by the snapshot: its write commits at once.
        m_writer->execute(write, {});
        QCOMPARE(total(*m_writer), after);
        QCOMPARE(total(*m_reader), QStringLiteral("1/100"));
        QCOMPARE(total(*m_reader), QStringLiteral("1/100"));
        snapshot.end();
    }
    QCOMPARE(total(*m_reader), after);
}

void tst_ReadSnapshot::sharedTablesAreReadOnly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::newRow("insert")
        << "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa) values (9, 1)"
        << "ORA-01456";
    QTest::newRow("update") << "update kavra_fin.conta_corrente_agente set valor_recebido = 0"
                            << "ORA-01456";
    QTest::newRow("delete") << "delete kavra_fin.conta_corrente_agente"
                            << "ORA-01456";
    QTest::newRow("inside a block") << "begin delete kavra_fin.conta_corrente_agente where id = 1; end;"
                                    << "ORA-01456";
    // The report writes its team list there; a drill-down may too.
    QTest::newRow("the session's IN-clause list")
        << "insert into kavra.clausula_in (chave, caracter) values (10, '9')"
        << "ok";
    QTest::newRow("the session table") << "delete kavra.kavra_session"
                                       << "ok";
    QTest::newRow("a COMMIT does not end it") << "commit"
                                              << "ok";
}

void tst_ReadSnapshot::sharedTablesAreReadOnly()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    {
        db::ReadSnapshot snapshot(m_reader);
        QCOMPARE(codeOf(*m_reader, sql), expected);
        m_writer->execute(QStringLiteral("update kavra_fin.conta_corrente_agente set valor_recebido = 5"),
                          {});
        QCOMPARE(total(*m_reader), QStringLiteral("1/100"));
        snapshot.end();
    }
    QCOMPARE(total(*m_reader), QStringLiteral("1/5"));
    // Outside the snapshot the session writes again.
    QCOMPARE(
        codeOf(*m_reader, QStringLiteral("update kavra_fin.conta_corrente_agente set valor_recebido = 6")),
        QStringLiteral("ok"));
    QCOMPARE(total(*m_writer), QStringLiteral("1/6"));
}

void tst_ReadSnapshot::failedStatementKeepsTheSnapshot()
{
    db::ReadSnapshot snapshot(m_reader);
    QCOMPARE(codeOf(*m_reader, QStringLiteral("select to_number('x') from dual")),
             QStringLiteral("ORA-01722"));
    QCOMPARE(codeOf(*m_reader, QStringLiteral("select * from kavra.nao_existe")),
             QStringLiteral("ORA-00942"));
    m_writer->execute(QStringLiteral("update kavra_fin.conta_corrente_agente set valor_recebido = 1"), {});
    QCOMPARE(total(*m_reader), QStringLiteral("1/100"));
    snapshot.end();
    QCOMPARE(total(*m_reader), QStringLiteral("1/1"));
}

void tst_ReadSnapshot::snapshotsNest()
{
    db::ReadSnapshot outer(m_reader);
    QVERIFY(m_reader->inReadSnapshot());
    {
        // A routine that takes its own joins the caller's and does not end it.
        db::ReadSnapshot inner(m_reader);
        m_writer->execute(QStringLiteral("update kavra_fin.conta_corrente_agente set valor_recebido = 2"),
                          {});
        QCOMPARE(total(*m_reader), QStringLiteral("1/100"));
        inner.end();
    }
    QVERIFY(m_reader->inReadSnapshot());
    QCOMPARE(total(*m_reader), QStringLiteral("1/100"));
    outer.end();
    QVERIFY(!m_reader->inReadSnapshot());
    QCOMPARE(total(*m_reader), QStringLiteral("1/2"));
}

void tst_ReadSnapshot::endingTwiceIsAnError()
{
    db::ReadSnapshot snapshot(m_reader);
    snapshot.end();
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, snapshot.end());
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, m_reader->endReadSnapshot());
    QVERIFY(!m_reader->inReadSnapshot());
}

QTEST_MAIN(tst_ReadSnapshot)
#include "tst_readsnapshot.moc"
