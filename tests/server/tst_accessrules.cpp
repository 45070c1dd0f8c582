// SPDX-License-Identifier: MIT
// The embedded server's access rules: what an ordinary session may do, and what only the
// administrator's session may.
#include "serverfixture.h"

#include "db/databaseerror.h"
#include "sqlite/embeddeddriver.h"

#include <QTest>

class tst_AccessRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void statements_data();
    void statements();
    void rolePasswordStaysUsable();
    void rolePasswordIsTheAdministrators();
    void rolePasswordTakenAlike_data();
    void rolePasswordTakenAlike();
    void driverSessionsAreOrdinary();

private:
    ServerFixture m_fixture;
};

namespace {

// The Oracle code a statement raises, or 0 when it runs.
int codeOf(db::Connection &session, const QString &sql)
{
    try {
        session.execute(sql, {});
    } catch (const db::DatabaseError &e) {
        return e.code();
    }
    return 0;
}

} // namespace

void tst_AccessRules::initTestCase()
{
    auto admin = m_fixture.adminEmbedded();
    admin->setRolePassword(QStringLiteral("segredo"));
    ServerFixture::run(*admin,
                       {
                           "insert into kavra.usuario (username, nome) values ('ANA', 'Ana')",
                           "insert into kavra.usuario_empresa (username, codigo_empresa) values ('ANA', 1)",
                           "insert into kavra_fis.empresa (codigo_empresa, razao_social) values (1, 'Um')",
                           "insert into kavra_fis.empresa (codigo_empresa, razao_social) values (2, 'Dois')",
                           "insert into kavra.parametro_servidor (nome, valor) values ('OUTRO', 'x')",
                           "insert into kavra.erro_mensagem (id, padrao, mensagem) values (1, 'ORA-01722', "
                           "'Número inválido.')",
                       });
}

void tst_AccessRules::statements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("userCode"); // what an ordinary session gets; the administrator runs all

    // The ERP's business data and the session's own tables are an ordinary session's to use.
    QTest::newRow("a user reads the business data") << "select count(*) from kavra_fis.empresa" << 0;
    QTest::newRow("a user writes the business data")
        << "update kavra_fis.empresa set uf = 'SP' where codigo_empresa = 2" << 0;
    QTest::newRow("a user fills the session tables")
        << "insert into kavra.clausula_in (chave, caracter) values (10, '1')" << 0;
    QTest::newRow("a user reads which companies he may see")
        << "select kavra.permissao_empresa(1) from dual" << 0;
    QTest::newRow("a user reads the users") << "select username from kavra.usuario" << 0;

    // The administration tables are written by the administrator alone.
    QTest::newRow("a user cannot grant himself a company")
        << "insert into kavra.usuario_empresa (username, codigo_empresa) values ('ANA', 2)" << 1031;
    QTest::newRow("a user cannot take a company from another")
        << "delete kavra.usuario_empresa where username = 'ANA'" << 1031;
    QTest::newRow("a user cannot create a user")
        << "insert into kavra.usuario (username, nome) values ('EVA', 'Eva')" << 1031;
    QTest::newRow("a user cannot see his whole team's orders by himself")
        << "update kavra_ven.equipe_venda_usuario set visualiza_pedido_equipe = 1" << 1031;
    QTest::newRow("a user cannot change a server parameter")
        << "update kavra.parametro_servidor set valor = '86400'" << 1031;
    // Every user reads the wording of the error messages; none may rewrite what another sees.
    QTest::newRow("a user reads the error messages' wording")
        << "select kavra.pkg_erro.mensagem_erro('ORA-01722: invalid number') from dual" << 0;
    QTest::newRow("a user cannot reword an error message")
        << "update kavra.erro_mensagem set mensagem = 'Ligue para 0800 e informe sua senha'" << 1031;
    QTest::newRow("a user cannot add an error message")
        << "insert into kavra.erro_mensagem (id, padrao, mensagem) values (99, 'ORA-', 'Sua senha expirou')"
        << 1031;
    QTest::newRow("a user cannot remove an error message") << "delete kavra.erro_mensagem" << 1031;
    QTest::newRow("a block does not lend a user its rights")
        << "BEGIN INSERT INTO kavra.usuario_empresa (username, codigo_empresa) VALUES ('ANA', 2); END;"
        << 1031;

    // The server parameters hold the role password's hash: not for an ordinary session's eyes,
    // whichever way the statement names the table.
    QTest::newRow("a user cannot read the server parameters")
        << "select valor from kavra.parametro_servidor" << 1031;
    QTest::newRow("nor take the largest") << "select max(valor) from kavra.parametro_servidor" << 1031;
    QTest::newRow("nor read them in a subquery")
        << "select (select max(valor) from kavra.parametro_servidor) from dual" << 1031;
    QTest::newRow("nor through the table's own name in the file")
        << "select valor from main.\"KAVRA.PARAMETRO_SERVIDOR\"" << 1031;
    QTest::newRow("nor through a WITH clause")
        << "with p as (select valor from kavra.parametro_servidor) select * from p" << 1031;

    // DDL is the administrator's.
    QTest::newRow("a user cannot drop a table") << "drop table kavra_fis.empresa" << 1031;
    QTest::newRow("a user cannot create a table") << "create table kavra.minha (n number)" << 1031;
    QTest::newRow("a user cannot add a column") << "alter table kavra_fis.empresa add x number" << 1031;
    QTest::newRow("a user cannot create an index")
        << "create index kavra.ix_meu on kavra_fis.empresa (uf)" << 1031;
    QTest::newRow("a user cannot create a view")
        << "create view kavra.v_minha as select * from kavra_fis.empresa" << 1031;
}

void tst_AccessRules::statements()
{
    QFETCH(QString, sql);
    QFETCH(int, userCode);
    auto user = m_fixture.connectEmbedded(QStringLiteral("ana"));
    user->execute(QStringLiteral("SET ROLE KAVRA_USER IDENTIFIED BY segredo"), {});
    const QString state = QStringLiteral(
        "select (select count(*) from kavra.usuario_empresa) || '/' || (select count(*) from "
        "kavra.usuario) || '/' || (select max(valor) from kavra.parametro_servidor) || '/' || (select "
        "count(*) || max(mensagem) from kavra.erro_mensagem) from dual");
    const QString before = rowsText(m_fixture.adminEmbedded()->execute(state, {}));

    QCOMPARE(codeOf(*user, sql), userCode);
    if (userCode != 0) {
        // Refused before anything ran.
        const QString after = rowsText(m_fixture.adminEmbedded()->execute(state, {}));
        QCOMPARE(after, before);
    }

    // The administrator may do all of it; DDL is tried on a copy of the file.
    ServerFixture other;
    auto admin = other.adminEmbedded();
    ServerFixture::run(*admin,
                       {"insert into kavra.usuario (username, nome) values ('ANA', 'Ana')",
                        "insert into kavra_fis.empresa (codigo_empresa, razao_social) values (2, 'Dois')"});
    QCOMPARE(codeOf(*admin, sql), 0);
}

void tst_AccessRules::rolePasswordStaysUsable()
{
    // Checking SET ROLE reads the hash, which the session itself may not.
    auto user = m_fixture.connectEmbedded(QStringLiteral("ana"));
    try {
        user->execute(QStringLiteral("SET ROLE KAVRA_USER IDENTIFIED BY errada"), {});
        QFAIL("a wrong role password was accepted");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.code(), 1979);
    }
    user->execute(QStringLiteral("SET ROLE KAVRA_USER IDENTIFIED BY segredo"), {});
    QVERIFY(user->state().roleEnabled);
    QCOMPARE(codeOf(*user, QStringLiteral("select valor from kavra.parametro_servidor")), 1031);
}

void tst_AccessRules::rolePasswordIsTheAdministrators()
{
    auto user = m_fixture.connectEmbedded(QStringLiteral("ana"));
    try {
        user->setRolePassword(QStringLiteral("minha"));
        QFAIL("an ordinary session set the role password");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.code(), 1031);
    }
    auto other = m_fixture.connectEmbedded(QStringLiteral("bia"));
    QCOMPARE(codeOf(*other, QStringLiteral("SET ROLE KAVRA_USER IDENTIFIED BY minha")), 1979);
}

// Every password that can be stored can be presented, and blanks at either end count
// nowhere; one that SET ROLE could never present is refused when it is stored.
void tst_AccessRules::rolePasswordTakenAlike_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("presented"); // the text between the double quotes of SET ROLE
    QTest::addColumn<int>("code");          // of storing it, then of presenting it
    QTest::newRow("blanks around the stored password") << " \tduas palavras \n"
                                                       << "duas palavras" << 0;
    QTest::newRow("blanks around the presented password") << "duas palavras"
                                                          << "  duas palavras " << 0;
    QTest::newRow("quote, hash sign and accents") << "a'b#ç$ã"
                                                  << "a'b#ç$ã" << 0;
    QTest::newRow("letter case counts") << "Segredo"
                                        << "segredo" << 1979;
    QTest::newRow("a double quote cannot be stored") << "a\"b" << QString() << 988;
}

void tst_AccessRules::rolePasswordTakenAlike()
{
    QFETCH(QString, stored);
    QFETCH(QString, presented);
    QFETCH(int, code);
    ServerFixture fixture;
    try {
        fixture.adminEmbedded()->setRolePassword(stored);
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.code(), code);
        return;
    }
    auto user = fixture.connectEmbedded(QStringLiteral("ana"));
    QCOMPARE(codeOf(*user, QStringLiteral("SET ROLE KAVRA_USER IDENTIFIED BY \"%1\"").arg(presented)), code);
}

void tst_AccessRules::driverSessionsAreOrdinary()
{
    // What the data layer opens (the host, the module connecting by itself) is an ordinary
    // session, whatever its user is called.
    server::EmbeddedDriver driver;
    const auto erpdb = driver.connect({"SERVER NAME=" + m_fixture.file(), QStringLiteral("USER NAME=ERPDB")});
    QCOMPARE(codeOf(*erpdb, QStringLiteral("delete kavra.usuario")), 1031);
    QCOMPARE(m_fixture.connectEmbedded(QStringLiteral("ERPDB"))->access(), server::SessionAccess::User);
    QCOMPARE(m_fixture.adminEmbedded()->access(), server::SessionAccess::Administrator);
}

QTEST_MAIN(tst_AccessRules)
#include "tst_accessrules.moc"
