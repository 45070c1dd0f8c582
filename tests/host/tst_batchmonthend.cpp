// SPDX-License-Identifier: MIT
// erp-host's month-end batch: a period relative to the server's today (whose clock runs far
// from this machine's here) in place of --de and --ate; one PDF and workbook per agent or
// team from one run, each equal to a run for that agent or team alone; the run log; a failed
// run that leaves the earlier run's files as they were.
//
// Beside the report's fixture, GERENTE's teams have members: Ana and Bruno (and Dora, who
// sells nothing) in team 9, Carla in team 10.
#include "erpfixture.h"
#include "pdftext.h"
#include "ven111fixture.h"
#include "workbookreader.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class tst_BatchMonthEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void relativePeriod_data();
    void relativePeriod();
    void periodWithDatesRefused();
    void perAgentEqualsSeparateRuns();
    void perTeamEqualsSeparateRuns();
    void runLog_data();
    void runLog();
    void failedRunKeepsEarlierFiles();
    void wholeReportLogged();
    void refusedPatterns_data();
    void refusedPatterns();

private:
    struct Result
    {
        int status = -1;
        QString out;
        QString err;
    };
    Result run(const QStringList &args);
    // The batch of the fixture for GERENTE in company 1, with `args` added.
    Result batch(const QStringList &args);
    // Sets the server's today for the sessions opened from now on.
    void serverToday(const QDate &today);
    // The workbook's cells as an independent reader sees them, without the moment of the run.
    QString workbookText(const QString &xlsx);

    ErpFixture m_erp;
    WorkbookReader m_reader;
};

void tst_BatchMonthEnd::initTestCase()
{
    m_erp.admin(ven111Fixture);
    m_erp.admin({
        "insert into kavra_fin.representante (codigo_representante, razao_social, id_entidade) values (204, "
        "'Dora', 204)",
        "insert into kavra_ven.v_entidade (id_entidade, nome) values (201, 'Ana')",
        "insert into kavra_ven.v_entidade (id_entidade, nome) values (202, 'Bruno')",
        "insert into kavra_ven.v_entidade (id_entidade, nome) values (203, 'Carla')",
        "insert into kavra_ven.v_entidade (id_entidade, nome) values (204, 'Dora')",
        "insert into kavra_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) values (2, 201)",
        "insert into kavra_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) values (2, 202)",
        "insert into kavra_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) values (2, 204)",
        "insert into kavra_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) values (1, 203)",
    });
    m_erp.server().addLogin(QStringLiteral("GERENTE"));
}

void tst_BatchMonthEnd::serverToday(const QDate &today)
{
    const QDateTime now = QDateTime::currentDateTime();
    m_erp.setClockOffset(now.secsTo(QDateTime(today, now.time())));
}

tst_BatchMonthEnd::Result tst_BatchMonthEnd::run(const QStringList &args)
{
    QProcess process;
    process.start(ERP_HOST_FILE, args);
    Result r;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        return r;
    }
    r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    r.out = QString::fromUtf8(process.readAllStandardOutput());
    r.err = QString::fromUtf8(process.readAllStandardError());
    return r;
}

tst_BatchMonthEnd::Result tst_BatchMonthEnd::batch(const QStringList &args)
{
    return run(QStringList{"--db", m_erp.file(), "--user", "gerente", "--batch", "ven111", "--empresa", "1"} +
               args);
}

void tst_BatchMonthEnd::relativePeriod_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("period");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QString>("total");
    QTest::newRow("last month, on the 1st") << QDate(2026, 12, 1) << "mes-anterior"
                                            << "01/11/2026 a 30/11/2026"
                                            << "1\\.200,00\\s+2,50\\s+30,00";
    QTest::newRow("this month, up to the 20th") << QDate(2026, 11, 20) << "mes-atual"
                                                << "01/11/2026 a 20/11/2026"
                                                << "1\\.200,00\\s+2,50\\s+30,00";
    QTest::newRow("last 10 days leave Ana out") << QDate(2026, 11, 20) << "ultimos-10-dias"
                                                << "11/11/2026 a 20/11/2026"
                                                << "500,00\\s+2,20\\s+11,00";
}

// The period is the server's: the PDF's period and figures are those of its dates.
void tst_BatchMonthEnd::relativePeriod()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QFETCH(QDate, today);
    QFETCH(QString, period);
    QFETCH(QString, printed);
    QFETCH(QString, total);
    serverToday(today);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ven111.pdf");
    const Result r = batch({"--periodo", period, "--pdf", pdf});
    serverToday(QDate::currentDate());
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QRegularExpression("Período:\\s+" + printed)), qPrintable(text));
    QVERIFY2(text.contains(QRegularExpression("Total Geral:.*" + total)), qPrintable(text));
}

void tst_BatchMonthEnd::periodWithDatesRefused()
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ven111.pdf");
    const Result r = batch({"--periodo", "mes-anterior", "--de", "01/11/2026", "--pdf", pdf});
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains("Informe o período com --periodo ou com --de e --ate, não com os dois."),
             qPrintable(r.err));
    QVERIFY(!QFile::exists(pdf));
}

namespace {

// Texts of two runs compare without the moment each was printed.
QString withoutTimes(QString text)
{
    static const QRegularExpression times(QStringLiteral("T?\\d{2}:\\d{2}(:\\d{2})?(\\.\\d+)?"));
    return text.replace(times, QStringLiteral("hh:mm"));
}

QByteArray bytes(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines of a run log, each split at its tabs.
QList<QStringList> logLines(const QString &text)
{
    QList<QStringList> lines;
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts))
        lines << line.split('\t');
    return lines;
}

} // namespace

QString tst_BatchMonthEnd::workbookText(const QString &xlsx)
{
    QString error;
    const QJsonObject book = m_reader.read(xlsx, &error);
    if (!error.isEmpty())
        return error;
    return withoutTimes(QString::fromUtf8(QJsonDocument(book).toJson(QJsonDocument::Compact)));
}

// One run, one PDF and one workbook per agent: each the report a run for that agent alone
// gives, page by page and cell by cell; the agent without rows is skipped.
void tst_BatchMonthEnd::perAgentEqualsSeparateRuns()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    REQUIRE_READER();
    QTemporaryDir dir;
    const QString pdfs = dir.filePath("saida/{ano}-{mes}/VEN111-{agente}-{nome}.pdf");
    const QString books = dir.filePath("saida/{ano}-{mes}/VEN111-{agente}.xlsx");
    const Result r = batch({"--de", "01/11/2026", "--ate", "30/11/2026", "--por", "agente", "--pular-vazios",
                            "--pdf", pdfs, "--xlsx", books});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    const QDir month(dir.filePath("saida/2026-11"));
    QCOMPARE(month.entryList(QDir::Files | QDir::Hidden),
             QStringList({"VEN111-201-Ana.pdf", "VEN111-201.xlsx", "VEN111-202-Bruno.pdf", "VEN111-202.xlsx",
                          "VEN111-203-Carla.pdf", "VEN111-203.xlsx"}));
    for (const auto &[code, name] :
         {std::pair<QString, QString>{"201", "Ana"}, {"202", "Bruno"}, {"203", "Carla"}}) {
        const QString single = dir.filePath(QStringLiteral("so-%1.pdf").arg(code));
        const QString singleBook = dir.filePath(QStringLiteral("so-%1.xlsx").arg(code));
        const Result alone = batch({"--de", "01/11/2026", "--ate", "30/11/2026", "--agente", code, "--pdf",
                                    single, "--xlsx", singleBook});
        QVERIFY2(alone.status == 0, qPrintable(alone.out + alone.err));
        const QString part = month.filePath(QStringLiteral("VEN111-%1-%2.pdf").arg(code, name));
        const QStringList pages = pdfPages(part);
        QVERIFY(!pages.isEmpty());
        QCOMPARE(pages.size(), pdfPages(single).size());
        for (qsizetype i = 0; i < pages.size(); ++i)
            QCOMPARE(withoutTimes(pages[i]), withoutTimes(pdfPages(single)[i]));
        const QString book = workbookText(month.filePath(QStringLiteral("VEN111-%1.xlsx").arg(code)));
        QVERIFY2(book.contains(code + " " + name), qPrintable(book));
        QCOMPARE(book, workbookText(singleBook));
    }
    // The agent in the header is the one of the file.
    QVERIFY(pdfText(month.filePath("VEN111-202-Bruno.pdf")).contains(QRegularExpression("202\\s+Bruno")));
    QVERIFY(!pdfText(month.filePath("VEN111-202-Bruno.pdf")).contains("Ana"));
}

// One file per team, each the report of a run with that team typed in.
void tst_BatchMonthEnd::perTeamEqualsSeparateRuns()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    QTemporaryDir dir;
    const Result r = batch({"--de", "01/11/2026", "--ate", "30/11/2026", "--por", "equipe", "--pdf",
                            dir.filePath("{equipe}-{nome}.pdf")});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"10-Equipe Dez.pdf", "9-Equipe Nove.pdf"}));
    for (const auto &[code, name] : {std::pair<QString, QString>{"9", "Equipe Nove"}, {"10", "Equipe Dez"}}) {
        const QString single = dir.filePath(QStringLiteral("so-%1.pdf").arg(code));
        const Result alone =
            batch({"--de", "01/11/2026", "--ate", "30/11/2026", "--equipes", code, "--pdf", single});
        QVERIFY2(alone.status == 0, qPrintable(alone.out + alone.err));
        QCOMPARE(withoutTimes(pdfText(dir.filePath(QStringLiteral("%1-%2.pdf").arg(code, name)))),
                 withoutTimes(pdfText(single)));
    }
    QVERIFY(pdfText(dir.filePath("10-Equipe Dez.pdf"))
                .contains(QRegularExpression("Total Geral:.*500,00\\s+2,20\\s+11,00")));
}

// The log: one line per file, written or not, then the summary; an agent without rows is
// "vazio" (and the run fails) unless --pular-vazios makes it "pulado".
void tst_BatchMonthEnd::runLog_data()
{
    QTest::addColumn<bool>("skipEmpty");
    QTest::addColumn<bool>("toFile");
    QTest::newRow("empty ones reported, on standard output") << false << false;
    QTest::newRow("empty ones skipped, to a file") << true << true;
}

void tst_BatchMonthEnd::runLog()
{
    QFETCH(bool, skipEmpty);
    QFETCH(bool, toFile);
    QTemporaryDir dir;
    const QString pattern = dir.filePath("{agente}.pdf");
    const QString logFile = dir.filePath("logs/ven111.log");
    QStringList args = {"--de",   "01/11/2026", "--ate", "30/11/2026", "--por",
                        "agente", "--pdf",      pattern, "--log",      toFile ? logFile : "-"};
    if (skipEmpty)
        args << "--pular-vazios";
    const Result r = batch(args);
    QCOMPARE(r.status, skipEmpty ? 0 : 1);
    const QString text = toFile ? QString::fromUtf8(bytes(logFile)) : r.out;
    QList<QStringList> expected = {
        {"gravado", "201 Ana", "2", "1", "14.00", dir.filePath("201.pdf")},
        {"gravado", "202 Bruno", "1", "1", "5.00", dir.filePath("202.pdf")},
        {"gravado", "203 Carla", "1", "1", "11.00", dir.filePath("203.pdf")},
        {QString::fromLatin1(skipEmpty ? "pulado" : "vazio"), "204 Dora", "0", "-", "0.00",
         dir.filePath("204.pdf")},
        {"fim", "gravados=3", QString::fromLatin1(skipEmpty ? "pulados=1" : "pulados=0"),
         QString::fromLatin1(skipEmpty ? "vazios=0" : "vazios=1"), "falhas=0", "descartados=0",
         QString::fromLatin1(skipEmpty ? "status=0" : "status=1")},
    };
    QList<QStringList> logged;
    for (const QStringList &line : logLines(text))
        if (!line.first().contains(':')) // the lines of the log, not "PDF gravado: ..."
            logged << line;
    QCOMPARE(logged, expected);
    QVERIFY(!QFile::exists(dir.filePath("204.pdf")));
    QCOMPARE(pdfPages(dir.filePath("201.pdf")).size(), 1);
    if (!skipEmpty)
        QVERIFY2(r.err.contains("204 Dora não tem dados no período"), qPrintable(r.err));
}

// A run that fails on one agent's file puts none of its files in place: every file of the
// earlier run stays as it was, and no private file is left behind.
void tst_BatchMonthEnd::failedRunKeepsEarlierFiles()
{
    QTemporaryDir dir;
    const QString pattern = dir.filePath("{agente}.pdf");
    const Result first = batch(
        {"--de", "01/11/2026", "--ate", "30/11/2026", "--por", "agente", "--pular-vazios", "--pdf", pattern});
    QVERIFY2(first.status == 0, qPrintable(first.out + first.err));
    {
        QFile bruno(dir.filePath("202.pdf"));
        QVERIFY(bruno.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bruno.write("notas do Bruno, não um relatório\n");
    }
    const QByteArray ana = bytes(dir.filePath("201.pdf"));
    const QByteArray bruno = bytes(dir.filePath("202.pdf"));
    const QByteArray carla = bytes(dir.filePath("203.pdf"));

    const Result second = batch({"--de", "01/11/2026", "--ate", "29/11/2026", "--por", "agente",
                                 "--pular-vazios", "--pdf", pattern, "--log", "-"});
    QCOMPARE(second.status, 1);
    QVERIFY2(second.err.contains("os arquivos da execução anterior ficaram como estavam"),
             qPrintable(second.err));
    QCOMPARE(bytes(dir.filePath("201.pdf")), ana);
    QCOMPARE(bytes(dir.filePath("202.pdf")), bruno);
    QCOMPARE(bytes(dir.filePath("203.pdf")), carla);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({"201.pdf", "202.pdf", "203.pdf"}));
    QStringList statuses;
    for (const QStringList &line : logLines(second.out))
        if (line.size() == 6)
            statuses << line[0] + " " + line[1];
    QCOMPARE(statuses, QStringList({"descartado 201 Ana", "falhou 202 Bruno", "descartado 203 Carla",
                                    "pulado 204 Dora"}));
    QVERIFY(second.out.contains("\tstatus=1"));
}

// The one report under a pattern, with its log line; an empty month is "vazio" and fails.
void tst_BatchMonthEnd::wholeReportLogged()
{
    QTemporaryDir dir;
    const QString pattern = dir.filePath("{ano}-{mes}/VEN111-{empresa}-{de}-{ate}.pdf");
    const Result r = batch({"--de", "01/11/2026", "--ate", "30/11/2026", "--pdf", pattern, "--log", "-"});
    QVERIFY2(r.status == 0, qPrintable(r.out + r.err));
    const QString file = dir.filePath("2026-11/VEN111-1-2026-11-01-2026-11-30.pdf");
    QVERIFY(QFile::exists(file));
    QVERIFY2(r.out.contains("gravado\ttodos\t4\t1\t30.00\t" + file + "\n"), qPrintable(r.out));
    QVERIFY(r.out.endsWith("fim\tgravados=1\tpulados=0\tvazios=0\tfalhas=0\tdescartados=0\tstatus=0\n"));

    const Result empty = batch({"--de", "01/01/2025", "--ate", "31/01/2025", "--pdf", pattern, "--log", "-"});
    QCOMPARE(empty.status, 1);
    QVERIFY2(empty.out.contains("vazio\ttodos\t0\t-\t0.00\t" +
                                dir.filePath("2025-01/VEN111-1-2025-01-01-2025-01-31.pdf")),
             qPrintable(empty.out));
    QVERIFY(!QDir(dir.filePath("2025-01")).exists());
    const Result skipped = batch(
        {"--de", "01/01/2025", "--ate", "31/01/2025", "--pdf", pattern, "--log", "-", "--pular-vazios"});
    QCOMPARE(skipped.status, 0);
    QVERIFY(skipped.out.contains("\tpulados=1\t"));
}

void tst_BatchMonthEnd::refusedPatterns_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("error");
    QTest::newRow("one file for every agent") << QStringList{"--por", "agente", "--pdf", "VEN111.pdf"}
                                              << "Com --por agente, o nome de cada arquivo precisa de "
                                                 "{agente} ou {nome}, para que cada agente tenha o "
                                                 "seu: VEN111.pdf.";
    QTest::newRow("team pattern without the team")
        << QStringList{"--por", "equipe", "--pdf", "{equipe}.pdf", "--xlsx", "{agente}.xlsx"}
        << "Com --por equipe, o nome de cada arquivo precisa de {equipe} ou {nome}, para que cada equipe "
           "tenha a "
           "sua: {agente}.xlsx.";
    QTest::newRow("misspelt field")
        << QStringList{"--pdf", "{agnete}.pdf"}
        << "O nome de arquivo {agnete}.pdf tem {agnete}, que não existe; use {empresa}, "
           "{equipe}, {agente}, {nome}, {de}, {ate}, {ano} ou {mes}.";
    QTest::newRow("by what") << QStringList{"--por", "vendedor", "--pdf", "{nome}.pdf"}
                             << "--por aceita agente ou equipe, não \"vendedor\".";
}

void tst_BatchMonthEnd::refusedPatterns()
{
    QFETCH(QStringList, args);
    QFETCH(QString, error);
    QTemporaryDir dir;
    QVERIFY(QDir::setCurrent(dir.path()));
    const Result r = batch(QStringList{"--de", "01/11/2026", "--ate", "30/11/2026"} + args);
    QCOMPARE(r.status, 2);
    QVERIFY2(r.err.contains(error), qPrintable(r.err));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             QStringList());
}

QTEST_GUILESS_MAIN(tst_BatchMonthEnd)
#include "tst_batchmonthend.moc"
