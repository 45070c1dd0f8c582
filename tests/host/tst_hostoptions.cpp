// SPDX-License-Identifier: MIT
// The command line of erp-host.
#include "hostoptions.h"

#include "core/error.h"

#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class tst_HostOptions : public QObject
{
    Q_OBJECT

private slots:
    void accepted_data();
    void accepted();
    void refused_data();
    void refused();
    void batch();
    void period();
    void batchFiles_data();
    void batchFiles();
    void helpAndVersion_data();
    void helpAndVersion();
    void windowNeedsADisplay_data();
    void windowNeedsADisplay();
    void rolePassword_data();
    void rolePassword();
    void passwordFileReadableByOthers();
    void unreadablePasswordFile();
};

void tst_HostOptions::accepted_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("company");
    QTest::addColumn<QString>("module");
    QTest::newRow("defaults") << QStringList{"--db", "erp.db", "--user", "demo", "--gui"} << 1 << 1 << "";
    QTest::newRow("english, company 3")
        << QStringList{"--gui", "--language", "3", "--company", "3", "--db", "erp.db", "--user", "demo"} << 3
        << 3 << "";
    QTest::newRow("module given") << QStringList{"--db",  "erp.db",   "--user",    "demo",
                                                 "--gui", "--module", "/x/libv.so"}
                                  << 1 << 1 << "/x/libv.so";
}

void tst_HostOptions::accepted()
{
    QFETCH(QStringList, args);
    QFETCH(int, language);
    QFETCH(int, company);
    QFETCH(QString, module);
    const host::HostOptionsResult r = host::parseHostOptions(args);
    QCOMPARE(r.error, "");
    QCOMPARE(r.options.mode, host::HostOptions::Gui);
    QCOMPARE(r.options.databaseFile, "erp.db");
    QCOMPARE(r.options.user, "demo");
    QCOMPARE(r.options.language, language);
    QCOMPARE(r.options.company, company);
    QCOMPARE(r.options.modulePath, module);
}

void tst_HostOptions::refused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    const QStringList base = {"--db", "erp.db", "--user", "demo"};
    const QStringList batch = base + QStringList{"--batch",    "ven111", "--empresa",  "1",     "--de",
                                                 "01/12/2026", "--ate",  "31/12/2026", "--pdf", "out.pdf"};
    QTest::newRow("no mode") << base << "Informe --gui ou --batch ven111 (um dos dois).";
    QTest::newRow("both modes") << batch + QStringList{"--gui"}
                                << "Informe --gui ou --batch ven111 (um dos dois).";
    QTest::newRow("no database") << QStringList{"--user", "demo", "--gui"}
                                 << "Informe o banco de dados com --db ARQUIVO ou --db URI.";
    QTest::newRow("no user") << QStringList{"--db", "erp.db", "--gui"}
                             << "Informe o usuário com --user NOME.";
    QTest::newRow("missing value") << QStringList{"--gui", "--db"} << "A opção --db precisa de um valor.";
    QTest::newRow("language 4") << base + QStringList{"--gui", "--language", "4"}
                                << "--language aceita 1 (português), 2 (espanhol) ou 3 (inglês).";
    QTest::newRow("password on the command line")
        << base + QStringList{"--gui", "--role-password", "x"}
        << "A senha do papel não pode ir na linha de comando: use --role-password-file ou ERP_ROLE_PASSWORD.";
    QTest::newRow("user password on the command line")
        << base + QStringList{"--gui", "--password", "x"}
        << "A senha do usuário não pode ir na linha de comando: use PGPASSWORD, ~/.pgpass ou a pergunta da "
           "janela.";
    QTest::newRow("unknown option") << base + QStringList{"--gui", "--verbose"}
                                    << "Opção desconhecida: --verbose";
    QTest::newRow("misspelt option") << base + QStringList{"--gui", "--compnay", "2"}
                                     << "Opção desconhecida: --compnay";
    QTest::newRow("Qt's own option") << base + QStringList{"--gui", "-platform", "xcb"}
                                     << "Opção desconhecida: -platform";
    QTest::newRow("a word that is no option")
        << base + QStringList{"--gui", "extra"} << "Opção desconhecida: extra";
    QTest::newRow("other report") << QStringList(batch).replaceInStrings("ven111", "ven222")
                                  << "O modo batch só conhece o relatório ven111, não \"ven222\".";
    QTest::newRow("bad date") << QStringList(batch).replaceInStrings("31/12/2026", "31/02/2026")
                              << "--ate precisa de uma data DD/MM/AAAA válida, não \"31/02/2026\".";
    QTest::newRow("xlsx without a value")
        << batch + QStringList{"--xlsx"} << "A opção --xlsx precisa de um valor.";
    QTest::newRow("no pdf") << batch.mid(0, batch.size() - 2)
                            << "O modo batch precisa de --pdf ARQUIVO, de --xlsx ARQUIVO ou dos dois.";
    QTest::newRow("no company") << base + QStringList{"--batch", "ven111",     "--de",  "01/12/2026",
                                                      "--ate",   "31/12/2026", "--pdf", "x.pdf"}
                                << "O modo batch precisa de --empresa N.";
    QTest::newRow("agent not a number") << batch + QStringList{"--agente", "abc"}
                                        << "--agente precisa do código de um agente (0 para todos).";
    const QStringList relative =
        base + QStringList{"--batch", "ven111", "--empresa", "1", "--pdf", "out.pdf"};
    const QString accepted =
        "mes-anterior, mes-atual, trimestre-anterior, ano-atual ou ultimos-N-dias (N de 1 "
        "a 3660)";
    QTest::newRow("period and --de")
        << relative + QStringList{"--periodo", "mes-anterior", "--de", "01/12/2026"}
        << "Informe o período com --periodo ou com --de e --ate, não com os dois.";
    QTest::newRow("period and both dates")
        << batch + QStringList{"--periodo", "mes-atual"}
        << "Informe o período com --periodo ou com --de e --ate, não com os dois.";
    QTest::newRow("unknown period") << relative + QStringList{"--periodo", "mês-anterior"}
                                    << "--periodo aceita " + accepted + ", não \"mês-anterior\".";
    QTest::newRow("zero days") << relative + QStringList{"--periodo", "ultimos-0-dias"}
                               << "--periodo aceita " + accepted + ", não \"ultimos-0-dias\".";
    QTest::newRow("period without a value")
        << relative + QStringList{"--periodo"} << "A opção --periodo precisa de um valor.";
    QTest::newRow("no dates at all") << relative
                                     << "O modo batch precisa de --de e --ate, ou de --periodo (" + accepted +
                                            ").";
    QTest::newRow("--por without a value")
        << batch + QStringList{"--por"} << "A opção --por precisa de um valor.";
    QTest::newRow("--log without a value")
        << batch + QStringList{"--log"} << "A opção --log precisa de um valor.";
    QTest::newRow("--por with a fixed name")
        << batch + QStringList{"--por", "equipe"}
        << "Com --por equipe, o nome de cada arquivo precisa de {equipe} ou "
           "{nome}, para que cada equipe tenha a sua: out.pdf.";
    QTest::newRow("only --ate") << relative + QStringList{"--ate", "31/12/2026"}
                                << "O modo batch precisa de --de e --ate, ou de --periodo (" + accepted +
                                       ").";
}

void tst_HostOptions::refused()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QCOMPARE(host::parseHostOptions(args).error, error);
}

void tst_HostOptions::batch()
{
    const host::HostOptionsResult r = host::parseHostOptions(
        {"--db", "erp.db", "--user", "demo", "--batch", "VEN111", "--empresa", "2", "--equipes", "10, 20,,A1",
         "--agente", "33", "--de", "01/12/2026", "--ate", "31/12/2026", "--pdf", "out.pdf"});
    QCOMPARE(r.error, "");
    QCOMPARE(r.options.mode, host::HostOptions::Batch);
    QCOMPARE(r.options.empresa, 2);
    QCOMPARE(r.options.equipes, QStringList({"10", "20", "A1"}));
    QCOMPARE(r.options.agente, 33);
    QCOMPARE(r.options.de, QDate(2026, 12, 1));
    QCOMPARE(r.options.ate, QDate(2026, 12, 31));
    QCOMPARE(r.options.pdf, "out.pdf");
    QCOMPARE(r.options.xlsx, "");
}

void tst_HostOptions::period()
{
    const host::HostOptionsResult r =
        host::parseHostOptions({"--db", "erp.db", "--user", "demo", "--batch", "ven111", "--empresa", "1",
                                "--periodo", "ultimos-30-dias", "--pdf", "out.pdf"});
    QCOMPARE(r.error, "");
    QCOMPARE(r.options.periodo, "ultimos-30-dias");
    QVERIFY(!r.options.de.isValid());
    QVERIFY(!r.options.ate.isValid());

    const host::HostOptionsResult burst =
        host::parseHostOptions({"--db", "erp.db", "--user", "demo", "--batch", "ven111", "--empresa", "1",
                                "--periodo", "mes-anterior", "--por", "agente", "--pular-vazios", "--log",
                                "-", "--pdf", "s/{ano}-{mes}/{agente}-{nome}.pdf"});
    QCOMPARE(burst.error, "");
    QCOMPARE(burst.options.por, host::HostOptions::PerAgent);
    QVERIFY(burst.options.pularVazios);
    QCOMPARE(burst.options.log, "-");
    QCOMPARE(burst.options.pdf, "s/{ano}-{mes}/{agente}-{nome}.pdf");
}

void tst_HostOptions::batchFiles_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QString>("xlsx");
    QTest::newRow("pdf only") << QStringList{"--pdf", "a.pdf"} << "a.pdf"
                              << "";
    QTest::newRow("workbook only") << QStringList{"--xlsx", "a.xlsx"} << ""
                                   << "a.xlsx";
    QTest::newRow("both") << QStringList{"--xlsx", "b.xlsx", "--pdf", "b.pdf"} << "b.pdf"
                          << "b.xlsx";
}

void tst_HostOptions::batchFiles()
{
    QFETCH(QStringList, files);
    QFETCH(QString, pdf);
    QFETCH(QString, xlsx);
    const host::HostOptionsResult r =
        host::parseHostOptions(QStringList{"--db", "erp.db", "--user", "demo", "--batch", "ven111",
                                           "--empresa", "1", "--de", "01/12/2026", "--ate", "31/12/2026"} +
                               files);
    QCOMPARE(r.error, "");
    QCOMPARE(r.options.pdf, pdf);
    QCOMPARE(r.options.xlsx, xlsx);
}

void tst_HostOptions::helpAndVersion_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::newRow("-h") << QStringList{"-h"} << true << false;
    QTest::newRow("--help") << QStringList{"--help"} << true << false;
    QTest::newRow("--help after a good start") << QStringList{"--db", "x.db", "--help"} << true << false;
    QTest::newRow("--version") << QStringList{"--version"} << false << true;
}

void tst_HostOptions::helpAndVersion()
{
    QFETCH(QStringList, args);
    QFETCH(bool, help);
    QFETCH(bool, version);
    const host::HostOptionsResult r = host::parseHostOptions(args);
    QCOMPARE(r.help, help);
    QCOMPARE(r.version, version);
    QCOMPARE(r.error, "");
    QCOMPARE(host::hostVersion(), "erp-host " VEN111_VERSION);
    QVERIFY(host::hostUsage().contains("--version"));
}

void tst_HostOptions::windowNeedsADisplay_data()
{
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<bool>("refused");
    QTest::newRow("nothing set (cron, ssh)") << ""
                                             << ""
                                             << "" << true;
    QTest::newRow("X display") << ""
                               << ":0"
                               << "" << false;
    QTest::newRow("Wayland display") << ""
                                     << ""
                                     << "wayland-0" << false;
    QTest::newRow("xcb asked, no X display") << "xcb"
                                             << ""
                                             << "wayland-0" << true;
    QTest::newRow("wayland asked, no Wayland display") << "wayland"
                                                       << ":0"
                                                       << "" << true;
    QTest::newRow("offscreen asked") << "offscreen"
                                     << ""
                                     << "" << false;
    QTest::newRow("vnc asked") << "vnc:size=800x600"
                               << ""
                               << "" << false;
}

void tst_HostOptions::windowNeedsADisplay()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, wayland);
    QFETCH(bool, refused);
    QProcessEnvironment env;
    if (!platform.isEmpty())
        env.insert("QT_QPA_PLATFORM", platform);
    if (!display.isEmpty())
        env.insert("DISPLAY", display);
    if (!wayland.isEmpty())
        env.insert("WAYLAND_DISPLAY", wayland);
    const QString refusal = host::windowDisplayRefusal(env);
    QCOMPARE(!refusal.isEmpty(), refused);
    if (refused) {
        QVERIFY(refusal.contains("--batch"));
        QVERIFY(!refusal.contains('\n'));
    }
}

void tst_HostOptions::rolePassword_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file option
    QTest::addColumn<QByteArray>("environment");
    QTest::addColumn<QString>("password");
    QTest::newRow("environment") << QByteArray() << QByteArray("do ambiente") << "do ambiente";
    QTest::newRow("file wins") << QByteArray("do arquivo\n") << QByteArray("do ambiente") << "do arquivo";
    QTest::newRow("file, first line only")
        << QByteArray("primeira\r\nsegunda\n") << QByteArray() << "primeira";
    QTest::newRow("neither") << QByteArray() << QByteArray() << "";
}

void tst_HostOptions::rolePassword()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, environment);
    QFETCH(QString, password);
    QTemporaryDir dir;
    host::HostOptions options;
    if (!file.isEmpty()) {
        options.rolePasswordFile = dir.filePath("senha");
        QFile out(options.rolePasswordFile);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        QVERIFY(out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)); // as it should be kept
    }
    if (environment.isEmpty())
        qunsetenv("ERP_ROLE_PASSWORD");
    else
        qputenv("ERP_ROLE_PASSWORD", environment);
    QCOMPARE(host::rolePassword(options), password);
    qunsetenv("ERP_ROLE_PASSWORD");
}

// A role-password file that others may read is still taken, with a warning that says how to
// keep it private; one only its owner reads passes in silence.
void tst_HostOptions::passwordFileReadableByOthers()
{
    QTemporaryDir dir;
    host::HostOptions options;
    options.rolePasswordFile = dir.filePath("senha");
    QFile out(options.rolePasswordFile);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("segredo\n");
    out.close();
    QVERIFY(out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    QTest::ignoreMessage(
        QtWarningMsg,
        qPrintable(QStringLiteral("Aviso: outros usuários podem ler o arquivo da senha do papel "
                                  "%1; deixe-o só para você: chmod 600 %1")
                       .arg(options.rolePasswordFile)));
    QCOMPARE(host::rolePassword(options), QStringLiteral("segredo"));
    QVERIFY(out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QCOMPARE(host::rolePassword(options), QStringLiteral("segredo"));
}

void tst_HostOptions::unreadablePasswordFile()
{
    host::HostOptions options;
    options.rolePasswordFile = "/nonexistent/senha";
    QVERIFY_THROWS_EXCEPTION(core::Error, host::rolePassword(options));
}

QTEST_MAIN(tst_HostOptions)
#include "tst_hostoptions.moc"
