// SPDX-License-Identifier: MIT
// The window mode when it cannot start: started from a desktop menu nobody reads standard
// error, so every failure shows in a box as well, in the module's language, saying what to do.
#include "erpfixture.h"
#include "erphost.h"
#include "postgres/pgdatabase.h"

#include "ui/messagedialog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_HostStart : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void failureShownInABox_data();
    void failureShownInABox();

private:
    ErpFixture m_erp;
    QTemporaryDir m_dir;
};

void tst_HostStart::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_erp.admin({"insert into kavra.usuario (username, nome) values ('DEMO', 'Demo')"});
    m_erp.server().addLogin("DEMO");
    // A login the server knows and the ERP does not.
    m_erp.server().addLogin("FORA");
    QFile text(m_dir.filePath("planilha.db"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("empresa;nome\n1;Um\n").repeated(10));
}

void tst_HostStart::failureShownInABox_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("module"); // empty: the built one
    QTest::addColumn<QString>("rolePassword");
    QTest::addColumn<QStringList>("said"); // parts of the message, in order
    const QString db = m_erp.file();
    QTest::newRow("a user the ERP does not know")
        << db << "fora" << 1 << ""
        << ""
        << QStringList{"Usuário FORA não cadastrado em " + db, "Cadastre-o com: erpdb user " + db + " FORA"};
    QTest::newRow("the same in Spanish")
        << db << "fora" << 2 << ""
        << "" << QStringList{"Usuario FORA no registrado", "Regístrelo con: erpdb user"};
    QTest::newRow("the same in English")
        << db << "fora" << 3 << ""
        << "" << QStringList{"User FORA is not registered", "Register them with"};
    QTest::newRow("a wrong role password")
        << db << "demo" << 1 << ""
        << "errada"
        << QStringList{"O servidor recusou o papel KAVRA_USER", "Confira a senha em ERP_ROLE_PASSWORD"};
    QTest::newRow("the module missing")
        << db << "demo" << 3 << "/nonexistent/libven111.so"
        << ""
        << QStringList{"The VEN111 module (/nonexistent/libven111.so) could not be loaded",
                       "Reinstall the ERP, or check the file given with --module."};
    if (ServerFixture::onPostgres()) {
        const QString missing = server::postgres::uriWithDatabase(db, "nao_existe");
        QTest::newRow("no such database on the server")
            << missing << "demo" << 1 << ""
            << ""
            << QStringList{"O banco de dados de " + missing + " não existe no servidor",
                           "crie o banco com: erpdb init URI --demo", "(ORA-12154)"};
        const QString nobody = QStringLiteral("sem_login_%1").arg(QCoreApplication::applicationPid());
        QTest::newRow("a login the server refuses")
            << db << nobody << 1 << ""
            << ""
            << QStringList{"O servidor de " + db + " recusou a entrada do usuário " + nobody.toUpper(),
                           "PGPASSWORD", "~/.pgpass", "erpdb user URI " + nobody.toUpper(), "(ORA-01017)"};
        const QString wrongPort = db + (db.contains('?') ? "&port=1" : "?port=1");
        QTest::newRow("no server at that port")
            << wrongPort << "demo" << 2 << ""
            << ""
            << QStringList{"El servidor de base de datos de " + wrongPort + " no responde",
                           "Revise la dirección", "(ORA-12541)"};
        QString withPassword = db;
        withPassword.replace("postgresql://", "postgresql://DEMO:segredo@");
        QTest::newRow("a password in the URI")
            << withPassword << "demo" << 1 << ""
            << "" << QStringList{"A URI informada em --db traz uma senha", "PGPASSWORD"};
    } else {
        QTest::newRow("no such file") << db + ".nao"
                                      << "demo" << 1 << ""
                                      << ""
                                      << QStringList{"Banco de dados não encontrado: " + db + ".nao",
                                                     "Crie um com: erpdb init " + db + ".nao --demo"};
        QTest::newRow("not an ERP database")
            << m_dir.filePath("planilha.db") << "demo" << 2 << ""
            << ""
            << QStringList{"El archivo " + m_dir.filePath("planilha.db") + " no es una base de datos del ERP",
                           "erpdb init", "(ORA-27048)"};
    }
}

void tst_HostStart::failureShownInABox()
{
    QFETCH(QString, database);
    QFETCH(QString, user);
    QFETCH(int, language);
    QFETCH(QString, module);
    QFETCH(QString, rolePassword);
    QFETCH(QStringList, said);
    if (!rolePassword.isEmpty())
        m_erp.server().setRolePassword(QStringLiteral("certa"));
    qputenv("ERP_ROLE_PASSWORD", rolePassword.toUtf8());
    host::HostOptions options;
    options.databaseFile = database;
    options.user = user;
    options.language = language;
    options.modulePath = module.isEmpty() ? QStringLiteral(VEN111_MODULE_FILE) : module;
    options.mode = host::HostOptions::Gui;
    ui::MessageDialog::clearRecords();
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int status = host::runHost(options, outStream, errStream);
    qunsetenv("ERP_ROLE_PASSWORD");
    if (!rolePassword.isEmpty())
        m_erp.server().setRolePassword({});
    QCOMPARE(status, 1);

    const QList<ui::MessageDialog::Record> records = ui::MessageDialog::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().kind, ui::MessageDialog::Error);
    const QString text = records.first().text;
    qsizetype from = 0;
    for (const QString &part : said) {
        const qsizetype at = text.indexOf(part, from);
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("'%1' not in order in: %2").arg(part, text)));
        from = at + part.size();
    }
    // The same words on standard error, for a terminal or a log; the box's title in the language.
    QCOMPARE(err.trimmed(), "erp-host: " + text);
    QCOMPARE(ui::MessageDialog::language(), language);
    QVERIFY(!text.contains("segredo"));
    QVERIFY(!text.contains("errada"));
}

QTEST_MAIN(tst_HostStart)
#include "tst_hoststart.moc"
