// SPDX-License-Identifier: MIT
// The ERP's stored packages as the embedded server provides them.
#include "serverfixture.h"

#include "db/databaseerror.h"

#include <QTest>

// Checks two stored packages by calling them in SQL, on one server and one admin connection shared
// by the test functions. initTestCase() opens that connection and adds a message row, so it has to
// run before the error-text cases, which send raw text through message() and compare the answer.
// inconsistencies() inserts its own rows as admin, then works from two user sessions to see what
// is kept apart per user and per session.
class tst_Packages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void mensagemErro_data();
    void mensagemErro();
    void inconsistencies();

private:
    QString message(const QString &raw);
    // Declared before m_db, so the connection is destroyed before the server it belongs to.
    ServerFixture m_fixture;
    std::unique_ptr<db::Connection> m_db;
};

void tst_Packages::initTestCase()
{
    m_db = m_fixture.admin();
    // The pattern is only a part of the text it has to match: the case below carries PK_PEDIDO
    // inside a whole ORA-00001 line.
    m_db->execute("insert into kavra.erro_mensagem (id, padrao, mensagem) values "
                  "(1, 'PK_PEDIDO', 'Este pedido já foi cadastrado.')",
                  {});
}

QString tst_Packages::message(const QString &raw)
{
    // The text travels as a bind value, so line breaks and punctuation in raw need no SQL quoting.
    return rowsText(
        m_db->execute("select kavra.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", raw}}));
}

void tst_Packages::mensagemErro_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    QTest::newRow("invalid number")
        << "ORA-01722: invalid number"
        << "Número inválido: um valor informado não pôde ser convertido em número.";
    QTest::newRow("missing object")
        << "ORA-00942: table or view does not exist"
        << "Tabela ou visão inexistente no banco de dados. Informe o suporte do sistema.";
    QTest::newRow("lost connection")
        << "ORA-03113: end-of-file on communication channel"
        << "A conexão com o banco de dados foi perdida. Entre novamente no sistema.";
    QTest::newRow("no privilege") << "ORA-01031: insufficient privileges"
                                  << "Privilégios insuficientes para executar esta operação.";
    // This case and the unique key case below are both ORA-00001. Here the stored pattern matches,
    // so its message replaces the general one about duplicates.
    QTest::newRow("a pattern of the message table wins over the code")
        << "ORA-00001: unique constraint (KAVRA_VEN.PK_PEDIDO) violated"
        << "Este pedido já foi cadastrado.";
    QTest::newRow("unique key") << "ORA-00001: unique constraint (X.Y) violated"
                                << "Registro duplicado: já existe um registro com a mesma chave.";
    QTest::newRow("code inside a longer text")
        << "Erro ao abrir: ORA-01722: invalid number"
        << "Número inválido: um valor informado não pôde ser convertido em número.";
    QTest::newRow("unknown text passes through") << "Falha de teste\nsegunda linha"
                                                 << "Falha de teste\nsegunda linha";
    QTest::newRow("unknown code passes through") << "ORA-99999: something"
                                                 << "ORA-99999: something";
}

void tst_Packages::mensagemErro()
{
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QCOMPARE(message(raw), expected);
}

void tst_Packages::inconsistencies()
{
    // A failed posting left problems for two users; each session records only its user's.
    ServerFixture::run(*m_db, {
                                  "insert into kavra_fis.inconsistencia_pendente (id, username, "
                                  "codigo_empresa, chave, especie, documento, descricao_erro) "
                                  "values (1, 'ANA', 1, '10', 'NF', '123', 'Conta contábil não informada')",
                                  "insert into kavra_fis.inconsistencia_pendente (id, username, "
                                  "codigo_empresa, chave, especie, documento, descricao_erro) "
                                  "values (2, 'ANA', 1, '11', 'NF', '124', 'Centro de custo inativo')",
                                  "insert into kavra_fis.inconsistencia_pendente (id, username, "
                                  "codigo_empresa, chave, especie, documento, descricao_erro) "
                                  "values (3, 'BIA', 2, '12', 'CT', '9', 'Outro usuário')",
                              });
    // Both sessions are open before anything is recorded, so bia's count of 0 below is not due to
    // connecting late.
    auto ana = m_fixture.connect("ana");
    auto bia = m_fixture.connect("bia");
    ana->execute("BEGIN  KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;", {});
    QCOMPARE(rowsText(ana->execute(
                 "select documento from kavra_fis.inconsistencia_contabilizacao order by chave", {})),
             QStringLiteral("123;124"));
    // Same table, other session: ana's two rows do not show here. Pending row 3 is BIA's, but her
    // session has not called grava_inconsistencia, so nothing was recorded for it.
    QCOMPARE(rowsText(bia->execute("select count(*) from kavra_fis.inconsistencia_contabilizacao", {})),
             QStringLiteral("0"));

    ana->execute("BEGIN  KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                 "DELETE KAVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
                 {});
    QCOMPARE(rowsText(ana->execute("select count(*) from kavra_fis.inconsistencia_contabilizacao", {})),
             QStringLiteral("0"));
    // Read as admin, the pending table has lost ANA's rows 1 and 2 and kept row 3, so the clearing
    // is limited to the session's user.
    QCOMPARE(rowsText(m_db->execute("select username from kavra_fis.inconsistencia_pendente", {})),
             QStringLiteral("BIA"));
}

QTEST_GUILESS_MAIN(tst_Packages)
#include "tst_packages.moc"
