// SPDX-License-Identifier: MIT
// The erp-host executable: exit statuses and the messages people read.
#include "erpfixture.h"
#include "postgres/pgdatabase.h"
#include "ven111fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class tst_ErpHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void runs_data();
    void runs();
    void rolePasswordNeverShown();
    void helpVersionAndRefusals_data();
    void helpVersionAndRefusals();
    void withoutDisplay_data();
    void withoutDisplay();
    void batchWritesPdf();
    void batchPdfSaysWhatItIs();
    void batchFailureKeepsTarget_data();
    void batchFailureKeepsTarget();
    void batchRefusesTarget_data();
    void batchRefusesTarget();
    void batchFileMode_data();
    void batchFileMode();
    void batchSweepsRemnants();

private:
    struct Result
    {
        int status = -1;
        QString out;
        QString err;
    };
    Result run(const QStringList &args,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(), int umask = -1);
    // The fixture's report of November 2026 for GERENTE, printed in batch to `pdf`.
    Result batch(const QString &pdf, int umask = -1);

    ErpFixture m_erp;
    QTemporaryDir m_dir;
    QByteArray m_hostPdf; // a PDF the host wrote
};

void tst_ErpHost::initTestCase()
{
    m_erp.admin({"insert into kavra.usuario (username, nome) values ('DEMO', 'Demo')"});
    m_erp.admin(ven111Fixture);
    for (const char *user : {"DEMO", "GERENTE"})
        m_erp.server().addLogin(QString::fromLatin1(user));
    const QString pdf = m_dir.filePath("primeiro.pdf");
    const Result r = batch(pdf);
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_hostPdf = file.readAll();
}

tst_ErpHost::Result tst_ErpHost::batch(const QString &pdf, int umask)
{
    return run({"--db", m_erp.file(), "--user", "gerente", "--batch", "ven111", "--empresa", "1", "--de",
                "01/11/2026", "--ate", "30/11/2026", "--pdf", pdf},
               QProcessEnvironment::systemEnvironment(), umask);
}

tst_ErpHost::Result tst_ErpHost::run(const QStringList &args, const QProcessEnvironment &env, int umask)
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (umask >= 0)
        process.setChildProcessModifier([umask] { ::umask(mode_t(umask)); });
    process.start(ERP_HOST_FILE, args);
    Result r;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

void tst_ErpHost::runs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message"); // a line of standard error

    const QString db = m_erp.file();
    const QStringList batch = {
        "--batch",    "ven111", "--empresa",  "1",     "--de",
        "01/12/2026", "--ate",  "31/12/2026", "--pdf", QDir::temp().filePath("ven111-host-test.pdf")};
    QTest::newRow("help") << QStringList{"--help"} << 0 << "";
    QTest::newRow("usage") << QStringList{"--db", db} << 2 << "erp-host: Informe o usuário com --user NOME.";
    if (ServerFixture::onPostgres()) {
        // The server answers for what it does not know: the database, and the user's login.
        const QString missing = server::postgres::uriWithDatabase(db, "nao_existe");
        QTest::newRow("missing database")
            << QStringList{"--db", missing, "--user", "demo"} + batch << 1
            << "erp-host: O banco de dados de " + missing + " não existe no servidor";
        // In batch: the window would ask for the password of a login the server refused. Logins
        // are the cluster's, shared by the tests' databases: this name is the process's own.
        const QString nobody = QStringLiteral("sem_login_%1").arg(QCoreApplication::applicationPid());
        QTest::newRow("unknown user") << QStringList{"--db", db, "--user", nobody} + batch << 1
                                      << "erp-host: O servidor de " + db + " recusou a entrada do usuário " +
                                             nobody.toUpper() + ": a senha não confere";
    } else {
        QTest::newRow("missing database") << QStringList{"--db", db + ".nao", "--user", "demo"} + batch << 1
                                          << "erp-host: Banco de dados não encontrado: " + db +
                                                 ".nao. Crie um com: erpdb init " + db + ".nao --demo";
        QTest::newRow("unknown user") << QStringList{"--db", db, "--user", "fulano"} + batch << 1
                                      << "erp-host: Usuário FULANO não cadastrado em " + db +
                                             ". Cadastre-o com: erpdb user " + db + " FULANO";
    }
    QTest::newRow("module missing")
        << QStringList{"--db", db, "--user", "demo", "--module", "/nonexistent/libven111.so"} + batch << 1
        << "erp-host: Não foi possível carregar o módulo VEN111 (/nonexistent/libven111.so): ";
    QTest::newRow("module without the exports")
        << QStringList{"--db", db, "--user", "demo", "--module", OTHER_LIBRARY_FILE} + batch << 1
        << "erp-host: O módulo " OTHER_LIBRARY_FILE
           " não exporta DBSync: não é o módulo VEN111 ou está incompleto.";
    QTest::newRow("batch into a missing folder")
        << QStringList{"--db",      db,
                       "--user",    "gerente",
                       "--batch",   "ven111",
                       "--empresa", "1",
                       "--de",      "01/11/2026",
                       "--ate",     "30/11/2026",
                       "--pdf",     "/nonexistent/ven111.pdf"}
        << 1 << "erp-host: a pasta do arquivo PDF não existe: /nonexistent";
    QTest::newRow("batch for a company the user cannot see")
        << QStringList{"--db", db, "--user", "demo"} + batch << 1
        << "erp-host: a empresa 1 não está entre as empresas que o usuário DEMO pode ver.";
}

void tst_ErpHost::runs()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, message);
    const Result r = run(args);
    QCOMPARE(r.status, status);
    if (message.isEmpty()) {
        QVERIFY(r.out.startsWith("Uso:"));
        return;
    }
    const QStringList lines = r.err.split('\n');
    // A message that only names its outcome is checked at the end of the line.
    const bool found = std::any_of(lines.begin(), lines.end(), [&](const QString &line) {
        const QString l = line.trimmed();
        return message.startsWith("erp-host: ") ? l.startsWith(message)
                                                : l.startsWith("erp-host: ") && l.endsWith(message);
    });
    QVERIFY2(found, qPrintable(r.err));
}

void tst_ErpHost::rolePasswordNeverShown()
{
    // A database of its own: the role password stays set.
    ErpFixture erp;
    erp.admin({"insert into kavra.usuario (username, nome) values ('DEMO', 'Demo')"});
    erp.server().addLogin("DEMO");
    QProcess setter;
    setter.start(ERPDB_FILE, {"role-password", erp.file()});
    setter.write("certa\n");
    setter.closeWriteChannel();
    QVERIFY(setter.waitForFinished(60000));
    QCOMPARE(setter.exitCode(), 0);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ERP_ROLE_PASSWORD", "errada-e-secreta");
    const Result r =
        run({"--db", erp.file(), "--user", "demo", "--batch", "ven111", "--empresa", "1", "--de",
             "01/11/2026", "--ate", "30/11/2026", "--pdf", QDir::temp().filePath("ven111-role.pdf")},
            env);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("O servidor recusou o papel KAVRA_USER"), qPrintable(r.err));
    QVERIFY(!r.err.contains("errada-e-secreta"));
    QVERIFY(!r.out.contains("errada-e-secreta"));
}

// What the tool answers without touching a database: the usage for help (status 0) and for
// every option it does not know (status 2, nothing done), and its version.
void tst_ErpHost::helpVersionAndRefusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err"); // its first line
    const QStringList gui{"--db", m_erp.file(), "--user", "demo", "--gui"};
    QTest::newRow("-h") << QStringList{"-h"} << 0 << "Uso:"
                        << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Uso:"
                            << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "erp-host " VEN111_VERSION << "";
    QTest::newRow("misspelt option") << gui + QStringList{"--dmeo"} << 2 << ""
                                     << "erp-host: Opção desconhecida: --dmeo";
    QTest::newRow("misspelt batch option") << QStringList{"--db",      m_erp.file(),
                                                          "--user",    "gerente",
                                                          "--batch",   "ven111",
                                                          "--empresa", "1",
                                                          "--de",      "01/11/2026",
                                                          "--ate",     "30/11/2026",
                                                          "--pdf",     m_dir.filePath("x.pdf"),
                                                          "--usr",     "x"}
                                           << 2 << ""
                                           << "erp-host: Opção desconhecida: --usr";
}

void tst_ErpHost::helpVersionAndRefusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Result r = run(args);
    QCOMPARE(r.status, status);
    if (!out.isEmpty())
        QCOMPARE(r.out.split('\n').value(0), out);
    if (err.isEmpty()) {
        QCOMPARE(r.err, "");
    } else {
        QCOMPARE(r.err.split('\n').value(0), err);
        QVERIFY2(r.err.contains("\nUso:\n"), qPrintable(r.err)); // the usage follows
        QCOMPARE(r.out, "");
        QVERIFY(!QFileInfo::exists(m_dir.filePath("x.pdf")));
    }
}

// Under cron, ssh or a systemd timer there is no display and no variable says what to do: the
// help and the batch run need none, and the window says in one line that it needs one.
void tst_ErpHost::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out"); // a line of standard output
    QTest::addColumn<QString>("err"); // the whole of standard error
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Uso:"
                          << "";
    const QString pdf = m_dir.filePath("sem-tela.pdf");
    QTest::newRow("batch") << QStringList{"--db",   m_erp.file(), "--user", "gerente", "--batch",
                                          "ven111", "--empresa",  "1",      "--de",    "01/11/2026",
                                          "--ate",  "30/11/2026", "--pdf",  pdf}
                           << 0 << "PDF gravado: " + pdf << "";
    QTest::newRow("window")
        << QStringList{"--db", m_erp.file(), "--user", "demo", "--gui"} << 1 << ""
        << "erp-host: o modo janela (--gui) precisa de uma tela, e não há nenhuma (DISPLAY "
           "vazio); para gerar o relatório sem tela, use --batch ven111 ... --pdf ARQUIVO.\n";
}

void tst_ErpHost::withoutDisplay()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_RUNTIME_DIR"})
        env.remove(QLatin1String(name));
    const Result r = run(args, env);
    QVERIFY2(r.status == status, qPrintable(r.out + r.err));
    if (!out.isEmpty())
        QVERIFY2(r.out.split('\n').contains(out), qPrintable(r.out));
    // Nothing else is said: no complaint of Qt's about the missing display or runtime folder.
    QCOMPARE(r.err, err);
}

// The report of the fixture printed in batch to a PDF, read back as text.
void tst_ErpHost::batchWritesPdf()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ven111.pdf");
    const Result r = run({"--db", m_erp.file(), "--user", "gerente", "--batch", "ven111", "--empresa", "1",
                          "--de", "01/11/2026", "--ate", "30/11/2026", "--pdf", pdf});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QVERIFY(r.out.contains("PDF gravado: " + pdf));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ven111.pdf"}); // nothing else left

    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("Relatório Análise Comissões Faturamento x Liquidação"), qPrintable(text));
    QVERIFY(text.contains("VEN111"));
    QVERIFY(text.contains(QRegularExpression("Período:\\s+01/11/2026 a 30/11/2026")));
    QVERIFY(text.contains(QRegularExpression("Total Geral:.*1\\.200,00\\s+2,50\\s+30,00")));
}

// The batch PDF names the report, its company and period, who ran it and what made it.
void tst_ErpHost::batchPdfSaysWhatItIs()
{
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        QSKIP("pdfinfo (poppler-utils) is not installed");
    const QHash<QString, QString> info = pdfInfo(m_dir.filePath("primeiro.pdf"));
    QCOMPARE(info.value("Title"), "VEN111 - Relatório Análise Comissões Faturamento x Liquidação");
    QVERIFY2(info.value("Subject").endsWith(" - Período: 01/11/2026 a 30/11/2026"),
             qPrintable(info.value("Subject")));
    QVERIFY2(info.value("Subject").contains(QRegularExpression("\\b0?1\\b")),
             qPrintable(info.value("Subject")));
    QCOMPARE(info.value("Author"), "GERENTE");
    QCOMPARE(info.value("Creator"), "VEN111");
}

// A run that prints nothing says why and leaves the file that was there as it was.
void tst_ErpHost::batchFailureKeepsTarget_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("message"); // a line of standard output
    QTest::newRow("no data") << QStringList{"--de", "01/01/2025", "--ate", "31/01/2025"}
                             << "Informação: Não Existe Dados para Exibição";
    QTest::newRow("dates reversed")
        << QStringList{"--de", "30/11/2026", "--ate", "01/11/2026"}
        << "Informação: Data Inicial do Faturamento não pode ser maior que a final!";
    QTest::newRow("agent of no team of the user")
        << QStringList{"--de", "01/11/2026", "--ate", "30/11/2026", "--agente", "999"}
        << "Aviso: Representante Inválido! Não Cadastrado no Sistema ou não pertence a esta equipe!";
}

void tst_ErpHost::batchFailureKeepsTarget()
{
    QFETCH(QStringList, filters);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ven111.pdf");
    {
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(m_hostPdf); // the report of last month
    }
    const Result r = run(QStringList{"--db", m_erp.file(), "--user", "gerente", "--batch", "ven111",
                                     "--empresa", "1", "--pdf", pdf} +
                         filters);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.out.split('\n').contains(message), qPrintable(r.out));
    QVERIFY2(r.err.contains("nenhum PDF foi gerado"), qPrintable(r.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"ven111.pdf"});
    QFile old(pdf);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QVERIFY(old.readAll() == m_hostPdf);
}

// Targets a report must not be written over: the run stops before the report, says why, and
// leaves them as they were.
void tst_ErpHost::batchRefusesTarget_data()
{
    QTest::addColumn<QString>("target"); // "@db" is the fixture's database file
    QTest::addColumn<QString>("message");
    QTest::newRow("the open database itself") << "@db"
                                              << "é o banco de dados aberto";
    QTest::newRow("a link to the open database") << "link"
                                                 << "é o banco de dados aberto";
    QTest::newRow("the database's log") << "@db-wal"
                                        << "é o banco de dados aberto (o seu arquivo -wal)";
    QTest::newRow("a file that is no PDF") << "planilha.pdf"
                                           << "já existe e não é um PDF de relatório";
    QTest::newRow("a PDF some other program wrote") << "outro.pdf"
                                                    << "já existe e não é um PDF de relatório";
    QTest::newRow("a folder") << "pasta"
                              << "é uma pasta";
}

void tst_ErpHost::batchRefusesTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    if ((target.startsWith('@') || target == QLatin1String("link")) && ServerFixture::onPostgres())
        QSKIP("a database on a PostgreSQL server is no file a PDF could overwrite");
    QTemporaryDir dir;
    if (target.startsWith('@')) {
        target = m_erp.file() + target.mid(3);
    } else if (target == QLatin1String("link")) {
        target = dir.filePath("ven111.pdf");
        QVERIFY(QFile::link(m_erp.file(), target));
    } else if (target == QLatin1String("pasta")) {
        target = dir.filePath(target);
        QVERIFY(QDir().mkpath(target));
    } else {
        target = dir.filePath(target);
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(target.endsWith("outro.pdf")
                       ? QByteArray("%PDF-1.4\n% another program's document\n%%EOF\n")
                       : QByteArray("codigo;valor\n1;1200,00\n"));
    }
    // A file of the test's own must come out as it went in (the database is checked below).
    QByteArray before;
    if (target.startsWith(dir.path()) && QFileInfo(target).isFile() && !QFileInfo(target).isSymLink()) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        before = file.readAll();
    }
    const Result r = batch(target);
    QCOMPARE(r.status, 1);
    QVERIFY2(r.err.contains("erp-host: o arquivo") && r.err.contains(message), qPrintable(r.err));
    QVERIFY2(r.err.contains("Nada foi gravado") || r.err.contains("não foi substituído"), qPrintable(r.err));
    QVERIFY2(!r.out.contains("PDF gravado"), qPrintable(r.out));
    if (!before.isEmpty()) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll() == before);
    }
    // The database is whole.
    QCOMPARE(ErpFixture::rows(m_erp.connection(m_erp.openSession("gerente", "tst_erphost")),
                              "select count(*) from kavra.usuario"),
             "3");
}

// The PDF gets the mode a program writing it in place would give it: a new one what the
// umask leaves of 0666, one that was there its own.
void tst_ErpHost::batchFileMode_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existing"); // mode of the PDF already there; 0: none
    QTest::addColumn<int>("expected");
    QTest::newRow("a new PDF under umask 022") << 022 << 0 << 0644;
    QTest::newRow("a new PDF under umask 027") << 027 << 0 << 0640;
    QTest::newRow("a new PDF under umask 077") << 077 << 0 << 0600;
    QTest::newRow("a private PDF stays private") << 022 << 0600 << 0600;
    QTest::newRow("a PDF shared with the group stays so") << 077 << 0660 << 0660;
}

void tst_ErpHost::batchFileMode()
{
    QFETCH(int, umask);
    QFETCH(int, existing);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ven111.pdf");
    if (existing != 0) {
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_hostPdf);
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(pdf).constData(), mode_t(existing)), 0);
    }
    const Result r = batch(pdf, umask);
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    struct stat info;
    QCOMPARE(::stat(QFile::encodeName(pdf).constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), expected);
}

// What runs that died left beside their targets (part of a confidential report) goes with
// the next run in that folder; a target name as long as the file system takes still works.
void tst_ErpHost::batchSweepsRemnants()
{
    QTemporaryDir dir;
    for (const QString &remnant : QStringList{".ven111-a1B2c3.part", "ven111.pdf.Xy12Zw.part"}) {
        QFile file(dir.filePath(remnant));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 half of a confidential report");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    const Result r = batch(dir.filePath("ven111.pdf"));
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ven111.pdf"});

    QTemporaryDir other;
    const QString name = QString(251, 'v') + ".pdf";
    const Result longName = batch(other.filePath(name));
    QVERIFY2(longName.status == 0, qPrintable(longName.out + longName.err));
    QCOMPARE(QDir(other.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

QTEST_MAIN(tst_ErpHost)
#include "tst_erphost.moc"
