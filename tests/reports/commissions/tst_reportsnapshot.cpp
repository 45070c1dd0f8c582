// SPDX-License-Identifier: MIT
// One report, one snapshot: the listing and the summary of report VEN111 read the same data
// however many receipts other sessions post while it runs, so that the team subtotals always
// add up to "Total Geral:". On the hand-worked fixture with a receipt posted exactly between
// the two statements, and with the real host printing sixteen PDFs at once while a cashier
// posts receipts throughout.
#include "U_Datamodule_Library.h"
#include "U_RComissoesFaturamentoLiquidacao.h"
#include "erpfixture.h"
#include "passthroughconnection.h"
#include "pgtestcluster.h"
#include "ven111fixture.h"
#include "ven111statements.h"

#include "NumEdit.h"
#include "db/database.h"
#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"
#include "db/query.h"
#include "db/session.h"
#include "postgres/pgdatabase.h"
#include "postgres/postgresconnection.h"
#include "report/printerdevice.h"
#include "sqlite/embeddedconnection.h"
#include "ui/messagedialog.h"
#include "ui/widgets/dateedit.h"
#include "ui/widgets/speedbutton.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <future>

namespace {

// A session that runs every statement on another one and, right after the report's listing,
// lets `afterListing` write in a session of its own: the moment a receipt posted meanwhile
// would make the summary disagree with the listing.
class WriterBetween : public PassThroughConnection
{
public:
    WriterBetween(std::shared_ptr<db::Connection> inner, std::function<void()> afterListing)
        : PassThroughConnection(std::move(inner)), m_afterListing(std::move(afterListing))
    {
    }

    db::ResultSet execute(const QString &sql, const db::ParamValues &params) override
    {
        db::ResultSet result = PassThroughConnection::execute(sql, params);
        if (sql == ven111::qRelatorioSql().join(QLatin1Char('\n')))
            m_afterListing();
        return result;
    }

private:
    std::function<void()> m_afterListing;
};

qint64 cents(double value)
{
    return std::llround(value * 100);
}

// The sum of a column of an open query, in cents.
qint64 columnCents(db::Query &query, const QString &column)
{
    const int c = query.fieldNames().indexOf(column);
    qint64 sum = 0;
    for (int r = 0; r < query.recordCount(); ++r)
        sum += cents(query.valueAt(r, c).toDouble());
    return sum;
}

// "12.315,02" in cents.
qint64 printedCents(const QString &number)
{
    QString digits = number;
    digits.remove(QLatin1Char('.'));
    const QStringList parts = digits.split(QLatin1Char(','));
    const qint64 whole = parts.value(0).toLongLong();
    const QString fraction = QString(parts.value(1) + QStringLiteral("00")).left(2);
    const qint64 value = std::llabs(whole) * 100 + fraction.toLongLong();
    return number.startsWith(QLatin1Char('-')) ? -value : value;
}

// What a printed VEN111 says of itself: the team subtotals and "Total Geral:", each as its
// invoiced value, received value and commission in cents.
struct Printed
{
    QList<std::array<qint64, 3>> teams;
    std::optional<std::array<qint64, 3>> total;
    QString problem; // why the text could not be read as a VEN111 report
};

Printed readReport(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(-?\d{1,3}(?:\.\d{3})*,\d+)"));
    Printed printed;
    QString team;                                // the team being listed
    std::optional<std::array<qint64, 3>> footer; // its last subtotal line so far
    const auto closeTeam = [&] {
        if (!team.isEmpty()) {
            if (footer)
                printed.teams << *footer;
            else
                printed.problem = QStringLiteral("team \"%1\" has no subtotal").arg(team);
        }
        footer.reset();
    };
    bool inSummary = false;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        QStringList numbers;
        for (auto it = number.globalMatch(line); it.hasNext();)
            numbers << it.next().captured();
        const QString words = QString(line).remove(number).simplified();
        if (line.trimmed() == QLatin1String("Resumo")) {
            closeTeam();
            team.clear();
            inSummary = true;
        } else if (line.contains(QLatin1String("Total Geral:")) && numbers.size() == 8) {
            printed.total = {printedCents(numbers[2]), printedCents(numbers[5]), printedCents(numbers[7])};
        } else if (!inSummary && numbers.size() == 7 && words.isEmpty()) {
            // A subtotal: the agent's, or the team's when it is the team's last.
            footer = {printedCents(numbers[2]), printedCents(numbers[5]), printedCents(numbers[6])};
        } else if (!inSummary && numbers.size() == 8 && line.size() > 1 && !line.at(1).isSpace()) {
            // A detail line that begins with its team's name (again on a new page).
            const QString name = line.left(48).simplified();
            if (name != team) {
                closeTeam();
                team = name;
            }
        }
    }
    if (!inSummary)
        printed.problem = QStringLiteral("no \"Resumo\"");
    else if (!printed.total)
        printed.problem = QStringLiteral("no \"Total Geral:\"");
    else if (printed.teams.isEmpty())
        printed.problem = QStringLiteral("no team");
    return printed;
}

QString pdfToText(const QString &pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"),
                                                QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

void runTool(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        throw std::runtime_error(QString(program + u' ' + args.join(u' ') + u": " +
                                         QString::fromUtf8(process.readAllStandardError()))
                                     .toStdString());
}

} // namespace

class tst_ReportSnapshot : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void summaryAgreesWithListing_data();
    void summaryAgreesWithListing();
    void sixteenReportsWhileReceiptsArePosted();

private:
    ErpFixture m_erp;
    db::ConnectionHandle m_gerente = nullptr;
    db::ConnectionHandle m_caixa = nullptr;
    std::unique_ptr<TDataModule_Library> m_data;
};

void tst_ReportSnapshot::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_erp.admin(ven111Fixture);
    m_gerente = m_erp.openSession(QStringLiteral("GERENTE"));
    m_caixa = m_erp.openWriterSession(QStringLiteral("CAIXA"));
    ErpFixture::rows(m_erp.connection(m_gerente),
                     QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(1); END;"));
    m_data = std::make_unique<TDataModule_Library>();
    // Printing asks the printer's dialog, which nobody answers: the queries stay open.
    report::PrinterDevice::setDialogHook(
        [](QPrinter &, const report::PrinterDevice::DialogRequest &) { return false; });
}

void tst_ReportSnapshot::summaryAgreesWithListing_data()
{
    QTest::addColumn<QString>("write"); // what the cashier does between the two statements
    QTest::addColumn<qint64>("change"); // how far the received total moves, in cents

    // Agent Ana, team 9, rate 2, table 1: an order of the fixture's November.
    QTest::newRow("a receipt posted")
        << "insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, codigo_representante, "
           "sequencial_pedido, sequencial_produto, quantidade_recebido, peso_recebido, valor_recebido, "
           "aliquota_comissao, valor_comissao) values (900, 1, 201, 1, 1, 1, 1, 123.45, 2, 2.47)"
        << qint64(12345);
    QTest::newRow("a receipt corrected")
        << "update kavra_fin.conta_corrente_agente set valor_recebido = 450, valor_comissao = 9 where id = 1"
        << qint64(5000);
    QTest::newRow("a receipt cancelled")
        << "delete kavra_fin.conta_corrente_agente where id = 3" << qint64(-10000);
}

void tst_ReportSnapshot::summaryAgreesWithListing()
{
    QFETCH(QString, write);
    QFETCH(qint64, change);
    db::Connection &caixa = m_erp.connection(m_caixa);
    // Each row starts from the fixture's receipts.
    const QString restore = ErpFixture::rows(
        caixa, QStringLiteral("select count(*) from kavra_fin.conta_corrente_agente where id = 900"));
    if (restore != QLatin1String("0"))
        caixa.execute(QStringLiteral("delete kavra_fin.conta_corrente_agente where id = 900"), {});

    bool written = false;
    auto watch = std::make_shared<WriterBetween>(db::Session::defaultSession().connectionFor(m_gerente), [&] {
        if (!written)
            caixa.execute(write, {});
        written = true;
    });
    const db::ConnectionHandle handle = db::Session::defaultSession().registerConnection(watch);
    const auto unregister =
        qScopeGuard([handle] { db::Session::defaultSession().unregisterConnection(handle); });
    m_data->Database1->setHandle(handle);

    TF_RComissoesFaturamentoLiquidacao form;
    form.show();
    form.edtDataFatIni->setDate(QDate(2026, 11, 1));
    form.edtDataFatFim->setDate(QDate(2026, 11, 30));
    form.B_Imprime->click();
    QVERIFY(written);

    // Team 9 and 10: received 1200 and commission 30 before the cashier's write.
    QCOMPARE(columnCents(*form.Q_Relatorio, QStringLiteral("VALOR_RECEBIDO")), qint64(120000));
    QCOMPARE(columnCents(*form.QResumo, QStringLiteral("VALOR_RECEBIDO")),
             columnCents(*form.Q_Relatorio, QStringLiteral("VALOR_RECEBIDO")));
    QCOMPARE(columnCents(*form.QResumo, QStringLiteral("VALOR_COMISSAO")),
             columnCents(*form.Q_Relatorio, QStringLiteral("VALOR_COMISSAO")));
    QCOMPARE(columnCents(*form.QResumo, QStringLiteral("VALOR_FATURADO")),
             columnCents(*form.Q_Relatorio, QStringLiteral("VALOR_FATURADO")));

    // The write did land: the next run sees it, in both statements.
    form.B_Imprime->click();
    QCOMPARE(columnCents(*form.Q_Relatorio, QStringLiteral("VALOR_RECEBIDO")), qint64(120000) + change);
    QCOMPARE(columnCents(*form.QResumo, QStringLiteral("VALOR_RECEBIDO")), qint64(120000) + change);

    // Back to the fixture's receipts for the next row.
    if (change == 5000)
        caixa.execute(QStringLiteral("update kavra_fin.conta_corrente_agente set valor_recebido = 400, "
                                     "valor_comissao = 8 where id = 1"),
                      {});
    else if (change < 0)
        caixa.execute(QStringLiteral("insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, "
                                     "codigo_representante, sequencial_pedido, sequencial_produto, "
                                     "quantidade_recebido, peso_recebido, valor_recebido, aliquota_comissao, "
                                     "valor_comissao) values (3, 1, 202, 2, 1, 1, 1, 100, 5, 5)"),
                      {});
    else
        caixa.execute(QStringLiteral("delete kavra_fin.conta_corrente_agente where id = 900"), {});
}

// The real host, sixteen times at once on a demo database, while a cashier posts receipts to
// the orders those reports list for as long as they run: every PDF must agree with itself.
void tst_ReportSnapshot::sixteenReportsWhileReceiptsArePosted()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed; it reads the PDFs back");
    QTemporaryDir folder;
    QString database;
    try {
        database =
            ServerFixture::onPostgres()
                ? pgtest::withDatabase(pgtest::adminUri(),
                                       QStringLiteral("snapshot_%1").arg(QCoreApplication::applicationPid()))
                : folder.filePath(QStringLiteral("demo.db"));
        runTool(QStringLiteral(ERPDB_FILE),
                {QStringLiteral("init"), database, QStringLiteral("--demo"), QStringLiteral("--scale"),
                 QStringLiteral("1"), QStringLiteral("--seed"), QStringLiteral("26"),
                 QStringLiteral("--today"), QStringLiteral("2026-12-15")});
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }
    const QString period = QStringLiteral(
        "pd.codigo_empresa = 1 and pd.data_faturamento between date '2026-09-15' and date '2026-12-15'");
    std::unique_ptr<db::Connection> cashier;
    if (ServerFixture::onPostgres()) {
        // A login of the ERP's writers: the application role only reads the receipts.
        {
            auto admin = db::postgres::PgConnection::open(database);
            server::postgres::ensureLoginRole(*admin, QStringLiteral("CAIXA"));
            server::postgres::grantWriterRole(*admin, QStringLiteral("CAIXA"));
        }
        auto session = server::postgres::PostgresConnection::open(database, QStringLiteral("CAIXA"));
        session->client().executeUnprepared(QStringLiteral("SET ROLE \"KAVRA_WRITER\""));
        cashier = std::move(session);
    } else {
        cashier = server::EmbeddedConnection::open(database, QStringLiteral("CAIXA"));
    }
    // A receipt of an order that DEMO's report lists, copied again and again.
    const db::ResultSet model = cashier->execute(
        QStringLiteral("select cca.codigo_representante, cca.sequencial_pedido, cca.sequencial_produto, "
                       "cca.aliquota_comissao, (select max(id) from kavra_fin.conta_corrente_agente) ultimo "
                       "from kavra_fin.conta_corrente_agente cca, kavra_ven.pedido pd "
                       "where pd.sequencial_pedido = cca.sequencial_pedido and %1 and pd.id_equipe_venda in "
                       "(select id_equipe_venda from kavra_ven.equipe_venda_usuario where username = 'DEMO') "
                       "order by cca.id")
            .arg(period),
        {});
    QVERIFY2(!model.rows.isEmpty(), "the demo has no receipt that DEMO's report lists");
    const QList<QVariant> item = model.rows.first();

    std::atomic<bool> reporting{true};
    auto writer = std::async(std::launch::async, [&]() -> int {
        int written = 0;
        double next = item.value(4).toDouble();
        while (reporting.load() || written == 0) {
            cashier->execute(
                QStringLiteral("insert into kavra_fin.conta_corrente_agente (id, codigo_empresa, "
                               "codigo_representante, sequencial_pedido, sequencial_produto, "
                               "data_liquidacao, quantidade_recebido, peso_recebido, "
                               "valor_recebido, aliquota_comissao, valor_comissao) values (:id, 1, "
                               ":agente, :pedido, :produto, sysdate, 1, 1, 37.11, :aliquota, 0.93)"),
                {{QStringLiteral("ID"), ++next},
                 {QStringLiteral("AGENTE"), item.value(0)},
                 {QStringLiteral("PEDIDO"), item.value(1)},
                 {QStringLiteral("PRODUTO"), item.value(2)},
                 {QStringLiteral("ALIQUOTA"), item.value(3)}});
            ++written;
        }
        return written;
    });

    constexpr int reports = 16;
    std::vector<std::unique_ptr<QProcess>> hosts;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (int i = 0; i < reports; ++i) {
        auto host = std::make_unique<QProcess>();
        host->setProcessEnvironment(environment);
        host->start(QStringLiteral(ERP_HOST_FILE),
                    {QStringLiteral("--db"), database, QStringLiteral("--user"), QStringLiteral("DEMO"),
                     QStringLiteral("--batch"), QStringLiteral("ven111"), QStringLiteral("--empresa"),
                     QStringLiteral("1"), QStringLiteral("--de"), QStringLiteral("15/09/2026"),
                     QStringLiteral("--ate"), QStringLiteral("15/12/2026"), QStringLiteral("--pdf"),
                     folder.filePath(QStringLiteral("VEN111-%1.pdf").arg(i))});
        hosts.push_back(std::move(host));
    }
    QStringList failures;
    for (int i = 0; i < reports; ++i) {
        QProcess &host = *hosts[size_t(i)];
        if (!host.waitForFinished(600000) || host.exitStatus() != QProcess::NormalExit ||
            host.exitCode() != 0)
            failures
                << QStringLiteral("report %1: %2").arg(i).arg(QString::fromUtf8(host.readAllStandardError()));
    }
    reporting = false;
    int written = 0;
    try {
        written = writer.get();
    } catch (const std::exception &e) {
        QFAIL(qPrintable(QStringLiteral("the cashier could not post: ") + QString::fromUtf8(e.what())));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
    QVERIFY2(written > reports, qPrintable(QStringLiteral("only %1 receipts posted").arg(written)));

    QSet<qint64> totals;
    for (int i = 0; i < reports; ++i) {
        const Printed printed =
            readReport(pdfToText(folder.filePath(QStringLiteral("VEN111-%1.pdf").arg(i))));
        QVERIFY2(printed.problem.isEmpty(),
                 qPrintable(QStringLiteral("report %1: ").arg(i) + printed.problem));
        std::array<qint64, 3> sum{0, 0, 0};
        for (const auto &team : printed.teams)
            for (size_t k = 0; k < sum.size(); ++k)
                sum[k] += team[k];
        const char *const what[] = {"invoiced", "received", "commission"};
        for (size_t k = 0; k < sum.size(); ++k)
            QVERIFY2(
                sum[k] == (*printed.total)[k],
                qPrintable(QStringLiteral("report %1: the teams' %2 add up to %3, \"Total Geral:\" says %4")
                               .arg(i)
                               .arg(QLatin1String(what[k]))
                               .arg(sum[k])
                               .arg((*printed.total)[k])));
        totals.insert((*printed.total)[1]);
    }
    // The receipts reached the reports while they ran: not all of them read the same data.
    qInfo("%d receipts posted; %lld different received totals in %d reports", written,
          qlonglong(totals.size()), reports);
}

QTEST_MAIN(tst_ReportSnapshot)
#include "tst_reportsnapshot.moc"
