// SPDX-License-Identifier: MIT
// The erpdb administration tool: script splitting and the command line end to end.
#include "sqlscript.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sys/stat.h>

class tst_Erpdb : public QObject
{
    Q_OBJECT

private slots:
    void splitScript_data();
    void splitScript();
    void commandLine();
    void errors_data();
    void errors();
    void administratorAndUsers();
    void rolePassword_data();
    void rolePassword();
    void check();
    void initOnAFullDisk();
    void unknownOptions_data();
    void unknownOptions();
    void helpAndVersion_data();
    void helpAndVersion();
    void rolePasswordAtATerminal();
    void rolePasswordFileReadableByOthers_data();
    void rolePasswordFileReadableByOthers();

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

    // Fixtures create users as the administrator; the user's own session then runs.
    const Result created = erpdb({"sql", file, "--admin"},
                                 "insert into kavra.usuario (username, nome) values ('NOVO', 'Novo');\n");
    QCOMPARE(created.err, QString());
    const Result session =
        erpdb({"sql", file, "--user", "novo"}, "BEGIN\n  KAVRA.PKG_KAVRA.SET_EMPRESA(3);\nEND;\n/\n"
                                               "select username, nome, kavra.pkg_kavra.get_empresa empresa "
                                               "from kavra.usuario where username = user;\n");
    QCOMPARE(session.err, QString());
    QCOMPARE(session.out, QStringLiteral("USERNAME\tNOME\tEMPRESA\nNOVO\tNovo\t3\n"));

    const Result bound = erpdb({"sql", file, "--bind", "d=2026-12-15", "--bind", "n=2.5", "--bind", "t=abc"},
                               "select to_char(:d, 'DD/MM/YYYY') d, :n * 2 n, :t || 'd' t from dual;\n");
    QCOMPARE(bound.out, QStringLiteral("D\tN\tT\n15/12/2026\t5\tabcd\n"));

    // The company and the team must exist for a user to get them.
    QCOMPARE(erpdb({"sql", file, "--admin"},
                   "insert into kavra_fis.empresa (codigo_empresa, razao_social) values (1, 'Um');\n"
                   "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao, "
                   "codigo_empresa) values (7, '70', 'Sete', 1);\n")
                 .err,
             QString());
    const Result user = erpdb({"user", file, "maria", "--name", "Maria", "--company", "1", "--team", "7:0"});
    QCOMPARE(user.exitCode, 0);
    // Saved, and told why the report will not offer the company yet.
    QVERIFY2(user.err.contains("warning: company 1 has no sales parameters (kavra_ven.parametros)"),
             qPrintable(user.err));
    QCOMPARE(erpdb({"sql", file}, "select username, nome from kavra_rh.funcionario;\n").out,
             QStringLiteral("USERNAME\tNOME\nMARIA\tMaria\n"));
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

// The administrator alone writes the users and their rights, and changes the schema; an
// ordinary session is told so, and told how to run as the administrator.
void tst_Erpdb::administratorAndUsers()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("erp.db");
    QCOMPARE(erpdb({"init", file}).exitCode, 0);
    const QByteArray grant =
        "insert into kavra.usuario_empresa (username, codigo_empresa) values ('ANA', 9);\n";
    for (const QStringList &session : {QStringList{"--user", "ana"}, QStringList{}}) {
        const Result refused = erpdb(QStringList{"sql", file} + session, grant);
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.err.contains("statement 1: ORA-01031: insufficient privileges"),
                 qPrintable(refused.err));
        QVERIFY2(refused.err.contains("run erpdb sql FILE --admin"), qPrintable(refused.err));
    }
    const Result dropped = erpdb({"sql", file, "--user", "ana"}, "drop table kavra_fis.empresa;\n");
    QVERIFY2(dropped.err.contains("ORA-01031"), qPrintable(dropped.err));

    QCOMPARE(erpdb({"sql", file, "--admin"}, grant).exitCode, 0);
    QCOMPARE(erpdb({"sql", file, "--admin"}, "create table kavra.extra (n number);\n").exitCode, 0);
    QCOMPARE(erpdb({"sql", file, "--user", "ana"},
                   "select codigo_empresa from kavra.usuario_empresa where username = user;\n")
                 .out,
             QStringLiteral("CODIGO_EMPRESA\n9\n"));
    const Result both = erpdb({"sql", file, "--admin", "--user", "ana"}, grant);
    QCOMPARE(both.exitCode, 1);
    QVERIFY2(both.err.contains("--admin and --user exclude each other"), qPrintable(both.err));
}

// What role-password stores is what SET ROLE, with the same text, presents: blanks at
// either end count nowhere.
void tst_Erpdb::rolePassword_data()
{
    QTest::addColumn<QByteArray>("line");      // as typed into role-password
    QTest::addColumn<QString>("presented");    // between the double quotes of SET ROLE
    QTest::addColumn<QString>("storeMessage"); // empty: stored
    QTest::addColumn<bool>("accepted");
    QTest::newRow("a plain password") << QByteArray("segredo\n") << "segredo" << QString() << true;
    QTest::newRow("blanks around it when stored")
        << QByteArray("  duas palavras \t\r\n") << "duas palavras" << QString() << true;
    QTest::newRow("blanks around it when presented")
        << QByteArray("segredo") << " segredo  " << QString() << true;
    QTest::newRow("quote, hash and accents") << QByteArray("o'ç#ã\n") << "o'ç#ã" << QString() << true;
    QTest::newRow("a wrong one") << QByteArray("segredo\n") << "Segredo" << QString() << false;
    QTest::newRow("a double quote cannot be presented, so it is not stored")
        << QByteArray("aspa\"dupla\n") << QString() << "ORA-00988" << false;
}

void tst_Erpdb::rolePassword()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, presented);
    QFETCH(QString, storeMessage);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString file = dir.filePath("erp.db");
    QCOMPARE(erpdb({"init", file}).exitCode, 0);
    const Result stored = erpdb({"role-password", file}, line);
    if (!storeMessage.isEmpty()) {
        QCOMPARE(stored.exitCode, 1);
        QVERIFY2(stored.err.contains(storeMessage), qPrintable(stored.err));
        QVERIFY2(stored.err.contains("double quote"), qPrintable(stored.err));
        return;
    }
    QCOMPARE(stored.out, QStringLiteral("Role password stored.\n"));
    const Result role =
        erpdb({"sql", file, "--user", "ana"},
              QStringLiteral("SET ROLE KAVRA_USER IDENTIFIED BY \"%1\";\nselect 1 ok from dual;\n")
                  .arg(presented)
                  .toUtf8());
    QCOMPARE(role.exitCode, accepted ? 0 : 1);
    if (!accepted)
        QVERIFY2(role.err.contains("ORA-01979"), qPrintable(role.err));
}

void tst_Erpdb::check()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("erp.db");
    QCOMPARE(erpdb({"init", file, "--demo", "--scale", "1"}).exitCode, 0);
    const Result good = erpdb({"check", file});
    QCOMPARE(good.exitCode, 0);
    QCOMPARE(good.out, file + QStringLiteral(": no fault found.\n"));

    // A byte of an index key changed on the disk: the table still has the row, the index
    // points elsewhere, and a report reading through the index would count it wrong.
    const int root = erpdb({"sql", file, "--admin"},
                           "select rootpage from sqlite_master where name = 'IX_EQUIPE_CODIGO';\n")
                         .out.section('\n', 1, 1)
                         .toInt();
    QVERIFY(root > 1);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const qint64 page = qint64(root - 1) * 4096;
    const qsizetype end = page + 4096;
    // In the cells, past the page's header and its array of cell pointers.
    qsizetype at =
        page + qFromBigEndian<quint16>(reinterpret_cast<const uchar *>(bytes.constData()) + page + 5);
    while (at < end &&
           !(bytes[at] >= '1' && bytes[at] <= '8' && bytes[at - 1] >= '0' && bytes[at - 1] <= '9'))
        ++at;
    QVERIFY(at < end);
    bytes[at] = char(bytes[at] + 1);
    QVERIFY(f.seek(0));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();

    const Result damaged = erpdb({"check", file});
    QCOMPARE(damaged.exitCode, 1);
    QVERIFY2(damaged.err.startsWith("erpdb: ORA-01578: "), qPrintable(damaged.err));
    QVERIFY2(damaged.err.contains("restore it from the last backup copy"), qPrintable(damaged.err));
}

// A tmpfs too small for the schema, in a user and mount namespace of its own: the tool says
// the disk is full and leaves nothing behind.
void tst_Erpdb::initOnAFullDisk()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("cheio");
    QVERIFY(QDir().mkpath(folder));
    const QString script = QStringLiteral("mount -t tmpfs -o size=48k tmpfs \"$1\" || exit 97\n"
                                          "\"$2\" init \"$1/erp.db\"\n"
                                          "echo \"@@exit $?\"\n"
                                          "echo @@files; ls -A \"$1\"\n");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"),
                                        script, QStringLiteral("sh"), folder, QStringLiteral(ERPDB_PATH)});
    QVERIFY(p.waitForFinished(60000));
    const QString output = QString::fromUtf8(p.readAll());
    if (p.exitCode() != 0)
        QSKIP(qPrintable(
            QLatin1String("a small tmpfs cannot be mounted here (unshare -Urm, mount -t tmpfs): ") + output));
    QVERIFY2(output.contains("erpdb: ORA-01653: "), qPrintable(output));
    QVERIFY2(output.contains("is full"), qPrintable(output));
    QVERIFY2(!output.contains("ORA-00600"), qPrintable(output));
    QVERIFY2(output.endsWith("@@exit 1\n@@files\n"), qPrintable(output));
}

// Whatever a command does not know ends the run with the usage and status 2, before it
// touches a database: a mistyped option never makes or changes one.
void tst_Erpdb::unknownOptions_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("init --dmeo makes no empty database")
        << QStringList{"init", "@new", "--dmeo"} << "init: unknown option --dmeo";
    QTest::newRow("user --compnay") << QStringList{"user", "@", "ze", "--compnay", "1"}
                                    << "user: unknown option --compnay";
    QTest::newRow("sql --usr") << QStringList{"sql", "@", "--usr", "ze"} << "sql: unknown option --usr";
    QTest::newRow("an option of another command")
        << QStringList{"check", "@", "--demo"} << "check: unknown option --demo";
    QTest::newRow("an option without its value")
        << QStringList{"user", "@", "ze", "--team"} << "user: --team needs a value";
    QTest::newRow("a value for a flag")
        << QStringList{"init", "@new", "--demo=yes"} << "init: --demo takes no value";
    QTest::newRow("an extra argument")
        << QStringList{"summary", "@", "more"} << "summary: unexpected argument \"more\"";
    QTest::newRow("a missing argument") << QStringList{"user", "@"} << "user: NAME is missing";
    QTest::newRow("an unknown command") << QStringList{"frobnicate", "@"} << "unknown command \"frobnicate\"";
    QTest::newRow("nothing at all") << QStringList{} << "a command is missing";
}

void tst_Erpdb::unknownOptions()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString file = dir.filePath("erp.db");
    QCOMPARE(erpdb({"init", file}).exitCode, 0);
    const QString created = dir.filePath("new.db");
    for (QString &a : args) {
        if (a == QLatin1String("@"))
            a = file;
        else if (a == QLatin1String("@new"))
            a = created;
    }
    const Result r = erpdb(args);
    QCOMPARE(r.exitCode, 2);
    QVERIFY2(r.err.startsWith("erpdb: " + message + "\nUsage"), qPrintable(r.err));
    QVERIFY2(r.err.contains("erpdb user DATABASE NAME"), qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QVERIFY(!QFile::exists(created));
    QCOMPARE(erpdb({"users", file}).out, QString()); // no user made either
}

void tst_Erpdb::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("output");
    QTest::newRow("-h") << QStringList{"-h"} << "Usage";
    QTest::newRow("--help") << QStringList{"--help"} << "Usage";
    QTest::newRow("--help after a command") << QStringList{"init", "x.db", "--help"} << "Usage";
    QTest::newRow("--version") << QStringList{"--version"}
                               << QStringLiteral("erpdb %1\n").arg(VEN111_VERSION);
}

void tst_Erpdb::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(QString, output);
    const Result r = erpdb(args);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.err, QString());
    QVERIFY2(r.out.startsWith(output), qPrintable(r.out));
    if (output == QLatin1String("Usage"))
        QVERIFY(r.out.contains("erpdb --version"));
    QVERIFY(!QFile::exists("x.db"));
}

// At a terminal (a pseudo-terminal that script(1) gives it) role-password asks for the
// password twice and the terminal does not show what is typed.
void tst_Erpdb::rolePasswordAtATerminal()
{
    const QString script = QStandardPaths::findExecutable(QStringLiteral("script"));
    if (script.isEmpty())
        QSKIP("script(1) from util-linux is needed to give erpdb a terminal");
    QTemporaryDir dir;
    const QString file = dir.filePath("erp.db");
    QCOMPARE(erpdb({"init", file}).exitCode, 0);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(script, {QStringLiteral("-qec"),
                     QStringLiteral("'%1' role-password '%2'").arg(QStringLiteral(ERPDB_PATH), file),
                     QStringLiteral("/dev/null")});
    QVERIFY(p.waitForStarted());
    QByteArray seen;
    const auto waitFor = [&](const QByteArray &text) {
        while (!seen.contains(text) && p.waitForReadyRead(20000))
            seen += p.readAll();
        return seen.contains(text);
    };
    QVERIFY2(waitFor("Password of the role KAVRA_USER"), seen.constData());
    p.write("Segredo-De-Terminal\n");
    QVERIFY2(waitFor("The same password again"), seen.constData());
    p.write("Segredo-De-Terminal\n");
    QVERIFY2(waitFor("Role password stored."), seen.constData());
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(20000));
    seen += p.readAll();
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(!seen.contains("Segredo"), seen.constData());
    const Result role =
        erpdb({"sql", file, "--user", "ana"},
              "SET ROLE KAVRA_USER IDENTIFIED BY \"Segredo-De-Terminal\";\nselect 1 ok from dual;\n");
    QCOMPARE(role.err, QString());
}

// As libpq ignores a password file that others may read, role-password refuses one.
void tst_Erpdb::rolePasswordFileReadableByOthers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("taken");
    QTest::newRow("0600") << 0600 << true;
    QTest::newRow("0400") << 0400 << true;
    QTest::newRow("0640: the group reads it") << 0640 << false;
    QTest::newRow("0604: everyone reads it") << 0604 << false;
}

void tst_Erpdb::rolePasswordFileReadableByOthers()
{
    QFETCH(int, mode);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    const QString file = dir.filePath("erp.db");
    QCOMPARE(erpdb({"init", file}).exitCode, 0);
    const QString secret = dir.filePath("senha.txt");
    {
        QFile f(secret);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Senha-Do-Arquivo\n");
    }
    QVERIFY(QFile::setPermissions(secret, QFileDevice::Permissions()));
    QCOMPARE(::chmod(QFile::encodeName(secret).constData(), mode_t(mode)), 0);
    QProcess p;
    p.setStandardInputFile(secret);
    p.start(QStringLiteral(ERPDB_PATH), {QStringLiteral("role-password"), file});
    QVERIFY(p.waitForFinished(60000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), taken ? 0 : 1);
    if (!taken) {
        QVERIFY2(err.contains("may be read by others") && err.contains("chmod 600"), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("mode %1").arg(mode, 4, 8, QLatin1Char('0'))), qPrintable(err));
    }
    // Without a stored password any presented one is refused (ORA-01979 only with one stored).
    const Result role = erpdb({"sql", file, "--user", "ana"},
                              "SET ROLE KAVRA_USER IDENTIFIED BY \"outra\";\nselect 1 ok from dual;\n");
    QCOMPARE(role.exitCode, taken ? 1 : 0);
}

QTEST_GUILESS_MAIN(tst_Erpdb)
#include "tst_erpdb.moc"
