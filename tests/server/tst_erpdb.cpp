// SPDX-License-Identifier: MIT
// The erpdb administration tool: script splitting and the command line end to end.
#include "sqlscript.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class tst_Erpdb : public QObject
{
    Q_OBJECT

private slots:
    void splitScript_data();
    void splitScript();
    void commandLine();
    void errors_data();
    void errors();

private:
    struct Result
    {
        int exitCode;
        QString out;
        QString err;
    };
    static Result erpdb(const QStringList &args, const QByteArray &input = {});
};

void tst_Erpdb::splitScript_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("two statements") << "select 1 from dual;\nselect 2\n  from dual;\n"
                                    << QStringList{"select 1 from dual", "select 2\n  from dual"};
    QTest::newRow("comments and blank lines between") << "-- first\n\nselect 1 from dual;\n\n-- end\n"
                                                      << QStringList{"select 1 from dual"};
    QTest::newRow("block ends with a slash line, its semicolons kept")
        << "BEGIN\n  KAVRA.SET_NLS_PARAMETERS;\nEND;\n/\nselect 1 from dual;\n"
        << QStringList{"BEGIN\n  KAVRA.SET_NLS_PARAMETERS;\nEND;", "select 1 from dual"};
    QTest::newRow("last statement without semicolon")
        << "select 1 from dual" << QStringList{"select 1 from dual"};
    QTest::newRow("windows line ends") << "select 1 from dual;\r\n" << QStringList{"select 1 from dual"};
}

void tst_Erpdb::splitScript()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(erpdb::splitScript(script), statements);
}

tst_Erpdb::Result tst_Erpdb::erpdb(const QStringList &args, const QByteArray &input)
{
    QProcess p;
    p.start(QStringLiteral(ERPDB_PATH), args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        qFatal("erpdb did not finish");
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void tst_Erpdb::commandLine()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("erp.db");
    QCOMPARE(erpdb({"init", file}).exitCode, 0);
    QCOMPARE(erpdb({"init", file}).exitCode, 1); // never overwrites

    // An unknown user can still administer, so that fixtures can create users.
    const Result created =
        erpdb({"sql", file, "--user", "novo"},
              "insert into kavra.usuario (username, nome) values (user, 'Novo');\n"
              "BEGIN\n  KAVRA.PKG_KAVRA.SET_EMPRESA(3);\nEND;\n/\n"
              "select username, nome, kavra.pkg_kavra.get_empresa empresa from kavra.usuario;\n");
    QCOMPARE(created.err, QString());
    QCOMPARE(created.out, QStringLiteral("USERNAME\tNOME\tEMPRESA\nNOVO\tNovo\t3\n"));

    const Result bound = erpdb({"sql", file, "--bind", "d=2026-12-15", "--bind", "n=2.5", "--bind", "t=abc"},
                               "select to_char(:d, 'DD/MM/YYYY') d, :n * 2 n, :t || 'd' t from dual;\n");
    QCOMPARE(bound.out, QStringLiteral("D\tN\tT\n15/12/2026\t5\tabcd\n"));

    const Result user = erpdb({"user", file, "maria", "--name", "Maria", "--company", "1", "--team", "7:0"});
    QCOMPARE(user.exitCode, 0);
    QCOMPARE(erpdb({"sql", file},
                   "select u.username, ue.codigo_empresa, evu.id_equipe_venda, evu.visualiza_pedido_equipe "
                   "from kavra.usuario u, kavra.usuario_empresa ue, kavra_ven.equipe_venda_usuario evu "
                   "where u.username = 'MARIA' and ue.username = u.username and evu.username = u.username;\n")
                 .out.section('\n', 1, 1),
             QStringLiteral("MARIA\t1\t7\t0"));
}

void tst_Erpdb::errors_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing file") << QStringList{"sql", "/nonexistent/erp.db"} << QByteArray() << "ORA-12154";
    QTest::newRow("server error stops the script")
        << QStringList{"sql", "@"} << QByteArray("select to_number('x') from dual;\nselect 1 from dual;\n")
        << "statement 1: ORA-01722: invalid number";
    QTest::newRow("bad scale") << QStringList{"init", "@new", "--demo", "--scale", "0"} << QByteArray()
                               << "--scale takes a whole number";
}

void tst_Erpdb::errors()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = dir.filePath("erp.db");
    QCOMPARE(erpdb({"init", file}).exitCode, 0);
    for (QString &a : args) {
        if (a == QLatin1String("@"))
            a = file;
        else if (a == QLatin1String("@new"))
            a = dir.filePath("new.db");
    }
    const Result r = erpdb(args, input);
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(r.out, QString());
}

QTEST_GUILESS_MAIN(tst_Erpdb)
#include "tst_erpdb.moc"
