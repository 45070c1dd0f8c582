// SPDX-License-Identifier: MIT
// Report VEN111 run from its window on a small fixture whose figures are worked out by hand:
// the lines, subtotals, summary and overall rate it prints, its messages, and the PDF it
// writes on the printer.
//
// The fixture and its figures are described in ven111fixture.h.
#include "U_Datamodule_Library.h"
#include "U_Preview.h"
#include "U_RComissoesFaturamentoLiquidacao.h"
#include "cursorwatch.h"
#include "erpfixture.h"
#include "ven111fixture.h"
#include "ven111relatorio.h"

#include "NumEdit.h"
#include "db/database.h"
#include "db/query.h"
#include "report/pagedump.h"
#include "report/pagelist.h"
#include "report/printerdevice.h"
#include "report/report.h"
#include "report/subreport.h"
#include "report/textcomponent.h"
#include "report/textmetrics.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/messagedialog.h"
#include "ui/widgets/dateedit.h"
#include "ui/widgets/elidedlabel.h"
#include "ui/widgets/lookupcombobox.h"
#include "ui/widgets/speedbutton.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

namespace {

// The fields of a listing line in the order of the columns.
const QStringList lineFields = {"EQUIPE",
                                "AGENTE",
                                "QUANTIDADE_FATURADO",
                                "PESO_FATURADO",
                                "VALOR_FATURADO",
                                "QUANTIDADE_RECEBIDO",
                                "PESO_RECEBIDO",
                                "VALOR_RECEBIDO",
                                "NUMERO_TABELA",
                                "ALIQUOTA_COMISSAO",
                                "VALOR_COMISSAO"};

// Every band the report printed, in order, as "band: cell|cell|...": the listing's lines
// (detail, agent and team footers) and the summary's lines with the cells in column order,
// empty where nothing printed, after any caption of the line; other bands by their texts in
// the order printed.
QStringList printedLines(const report::PageList &pages)
{
    // Items are gathered into a current line until one arrives from another band or from clearly
    // further down the page; that closes the line and starts the next. The working variables live
    // inside the page loop, so no line runs over from one page to another.
    QStringList out;
    for (int p = 0; p < pages.pageCount(); ++p) {
        QString band;
        double top = -1;
        // Keyed by field, so the cells come out in column order whatever order the items were
        // printed in.
        std::map<QString, QString> cells; // by field
        QStringList texts;
        // Writes the gathered line and empties the variables for the next one. Before the first
        // item the band is empty and nothing is written.
        auto flush = [&] {
            if (band.isEmpty())
                return;
            QStringList row;
            // One item that belongs to a column is enough to make this a line of eleven cells.
            // Looking up a missing field yields an empty text, which keeps the separators in
            // place.
            if (!cells.empty()) {
                for (const QString &field : lineFields)
                    row << cells[field];
                // A caption comes before the cells: the texts "Total Geral:" and the totals become
                // "totalGeral: Total Geral: ||16,000|...".
                out << band + ": " + (texts.isEmpty() ? QString() : texts.join(' ') + ' ') + row.join('|');
            } else {
                out << band + ": " + texts.join('|');
            }
            band.clear();
            cells.clear();
            texts.clear();
        };
        for (const report::PageItem &item : pages.page(p).items) {
            if (item.kind != report::PageItem::Kind::Text)
                continue;
            // A source reads like "detail/ppDBTextEQUIPE": the band before the slash, the
            // component after it.
            const QString source = pages.source(item.source);
            const QString itemBand = source.section('/', 0, 0);
            // Only the page's own header and footer are left out; a name such as
            // "groupFooter[ppGroup1]" is not equal to either and stays.
            if (itemBand == "header" || itemBand == "footer")
                continue;
            // Consecutive detail lines share a band name, so only the drop down the page separates
            // them. Items up to 2.5 below the first one of a line still count as part of it.
            if (itemBand != band || item.y - top > 2.5) {
                flush();
                band = itemBand;
                top = item.y;
            }
            const QString component = source.section('/', 1);
            // Removing the prefix leaves the field: ppDBTextEQUIPE gives EQUIPE. The expression is
            // static so that it is compiled once and not for every item.
            static const QRegularExpression prefix("^pp(DBText|DBCalcAgente|DBCalcEquipe|DBCalcTotal)");
            const QRegularExpressionMatch m = prefix.match(component);
            QString field = m.hasMatch() ? component.mid(m.capturedLength()) : QString();
            // These three totals do not carry the field's name. Without the prefix,
            // ppDBCalcTotalRecebido would leave "Recebido", which is no column, and its figure
            // would be taken for a caption.
            if (component == "ppDBCalcTotalRecebido")
                field = "VALOR_RECEBIDO";
            else if (component == "ppDBCalcTotalComissao")
                field = "VALOR_COMISSAO";
            else if (component == "ppVariableAliquotaComissaoGeral")
                field = "ALIQUOTA_COMISSAO";
            if (lineFields.contains(field))
                cells[field] = item.text;
            else
                texts << item.text;
        }
        // The last line of a page has no following item to close it.
        flush();
    }
    return out;
}

// The preview window on the screen, if any.
TF_Preview *shownPreview()
{
    // The list of top-level widgets includes hidden windows, hence the test for visibility.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *preview = qobject_cast<TF_Preview *>(w); preview && preview->isVisible())
            return preview;
    return nullptr;
}

// A component of the report or of its summary's child report.
report::Component *component(report::Report &report, const QString &name)
{
    if (report::Component *found = report.findComponent(name))
        return found;
    // The cast is not checked at run time, so ppSubReport1 must remain a Subreport. A null result
    // passes through the cast and is handled on the next line.
    auto *sub = static_cast<report::Subreport *>(report.findComponent("ppSubReport1"));
    return sub ? sub->report().findComponent(name) : nullptr;
}

// A Windows bitmap of `size`, as the ERP stores company logos.
QByteArray bitmap(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    // The buffer writes straight into the byte array and has to be open before the image is saved
    // to it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QString headerText(const report::PageList &pages, const QString &component)
{
    for (const report::PageItem &item : pages.page(0).items)
        if (pages.source(item.source) == "header/" + component)
            return item.text;
    return "<none>";
}

} // namespace

// run() fills the window and clicks a button, and pages() then builds the report again so that its
// content can be compared. What went wrong shows in two separate places: messages to the user in
// MessageDialog::records(), exceptions that leave a click in m_exceptions. A silent abort shows up
// in neither. Each data row gets a new window, while the sessions, the application object and the
// data module are shared.
class tst_Ven111Report : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void lines_data();
    void lines();
    void header();
    void overallRate_data();
    void overallRate();
    void messages_data();
    void messages();
    void serverErrorReachesExceptionEvent();
    void printsToPdf();
    void doubleClickMakesOnePreview();
    void figuresAndNamesWhole();
    void longAgentNameInTheWindow();
    void logoOfTheReportsCompany_data();
    void logoOfTheReportsCompany();
    void refusedAgentStopsTheRun_data();
    void refusedAgentStopsTheRun();
    void statementsRunUnderTheBusyCursor();

private:
    // Fills the filters and clicks `button`; a preview that opens is closed at once.
    void run(ui::SpeedButton *button, const QString &teams = QString(), double agent = 0,
             QDate first = QDate(2026, 11, 1), QDate last = QDate(2026, 11, 30));
    // Builds the pages afresh from the report as the last run left it, so call it after run() and
    // while the window still exists.
    std::shared_ptr<const report::PageList> pages() { return m_form->ppRelatorio->generate(); }

    ErpFixture m_erp;
    // Two sessions with different users: GERENTE runs the reports, and under ERRO the report's
    // statement fails on the server.
    db::ConnectionHandle m_gerente = nullptr;
    db::ConnectionHandle m_erro = nullptr;
    std::unique_ptr<ui::Application> m_application;
    std::unique_ptr<TDataModule_Library> m_data;
    // Declared after the data module and the application object, so that it is destroyed before
    // them.
    std::unique_ptr<TF_RComissoesFaturamentoLiquidacao> m_form;
    QStringList m_exceptions;
};

void tst_Ven111Report::initTestCase()
{
    report::PrinterDevice::install(); // as the module does when it loads
    ui::MessageDialog::setNonInteractive(true);
    m_erp.admin(ven111Fixture);
    m_erp.admin(ven111FixtureEmpresa2);
    m_gerente = m_erp.openSession("GERENTE");
    m_erp.connection(m_gerente).execute(
        "update kavra_fis.empresa set logotipo = :logo where codigo_empresa = 2",
        {{"LOGO", bitmap({40, 10})}});
    m_erro = m_erp.openSession("ERRO");
    for (db::ConnectionHandle h : {m_gerente, m_erro})
        ErpFixture::rows(m_erp.connection(h), "BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(1); END;");
    m_application = std::make_unique<ui::Application>();
    m_application->setOnException(
        [this](QObject *, const std::exception &error) { m_exceptions << QString::fromUtf8(error.what()); });
    m_data = std::make_unique<TDataModule_Library>();
    // Whatever the preview's printer dialog is asked in these tests, nobody is there.
    report::PrinterDevice::setDialogHook(
        [](QPrinter &, const report::PrinterDevice::DialogRequest &) { return false; });
}

void tst_Ven111Report::init()
{
    // Set again for each row, because serverErrorReachesExceptionEvent() leaves the other session
    // in place. It comes before the window is made, as the window queries through it.
    m_data->Database1->setHandle(m_gerente);
    ui::MessageDialog::clearRecords();
    m_exceptions.clear();
    m_form = std::make_unique<TF_RComissoesFaturamentoLiquidacao>();
    m_form->show();
}

void tst_Ven111Report::cleanup()
{
    // This also drops a timer of run() that has not fired yet, since the window is its context
    // object.
    m_form.reset();
}

void tst_Ven111Report::run(ui::SpeedButton *button, const QString &teams, double agent, QDate first,
                           QDate last)
{
    // The company is left as it stands, so a test can choose another one before calling run().
    m_form->mmEquipe->setPlainText(teams);
    m_form->edtRep->setValue(agent);
    // A refused agent makes this call throw ui::Abort out of run(), before any button is clicked,
    // so pass only agents the check accepts.
    m_form->edtRepExit(m_form->edtRep); // as leaving the field does
    m_form->edtDataFatIni->setDate(first);
    m_form->edtDataFatFim->setDate(last);
    // Set up before the click, because the click does not return while a preview is open. When the
    // report is printed or stopped by a message there is no preview to close.
    QTimer::singleShot(0, m_form.get(), [] {
        if (TF_Preview *preview = shownPreview())
            preview->close();
    });
    button->click();
}

void tst_Ven111Report::lines_data()
{
    QTest::addColumn<QString>("teams");
    QTest::addColumn<double>("agent");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // Written in the form printedLines() returns, with eleven cells in the order of lineFields.
    QTest::addColumn<QStringList>("expected");

    // The rates are commission over received value, in per cent. In the run over all teams, table
    // 2 earns 17,00 on 700,00, which is 2,43, and table 1 earns 13,00 on 500,00, which is 2,60.
    // Together that is 30,00 on 1.200,00, or 2,50.
    const QDate nov1(2026, 11, 1);
    const QDate nov30(2026, 11, 30);
    // Team 9 before team 10 (codes read as numbers); the agent's subtotal only for Ana, who
    // has two lines; the team and agent texts only on the first line of their runs; Carla
    // received without an invoice.
    QTest::newRow("all teams and agents")
        << QString() << 0.0 << nov1 << nov30
        << QStringList{
               "detail: Equipe Nove|201 Ana|10,000|5,00|400,00|10,000|5,00|400,00|1|2,00|8,00",
               "detail: ||4,000|20,00|200,00|4,000|20,00|200,00|2|3,00|6,00",
               "groupFooter[ppGroup2]: ||14,000|25,00|600,00|14,000|25,00|600,00|||14,00",
               "detail: |202 Bruno|2,000|2,00|200,00|1,000|1,00|100,00|1|5,00|5,00",
               "groupFooter[ppGroup1]: ||16,000|27,00|800,00|15,000|26,00|700,00|||19,00",
               "detail: Equipe Dez|203 Carla|0,000|0,00|0,00|5,000|0,00|500,00|2|2,20|11,00",
               "groupFooter[ppGroup1]: ||0,000|0,00|0,00|5,000|0,00|500,00|||11,00",
               "title: Resumo",
               "resumo: ||4,000|20,00|200,00|9,000|20,00|700,00|2|2,43|17,00",
               "resumo: ||12,000|7,00|600,00|11,000|6,00|500,00|1|2,60|13,00",
               "totalGeral: Total Geral: ||16,000|27,00|800,00|20,000|26,00|1.200,00||2,50|30,00",
           };
    // Bruno has a single line, so no agent subtotal follows it. His rate is 5,00 on 100,00
    // received, not on the 200,00 invoiced.
    QTest::newRow("agent filter")
        << QString() << 202.0 << nov1 << nov30
        << QStringList{
               "detail: Equipe Nove|202 Bruno|2,000|2,00|200,00|1,000|1,00|100,00|1|5,00|5,00",
               "groupFooter[ppGroup1]: ||2,000|2,00|200,00|1,000|1,00|100,00|||5,00",
               "title: Resumo",
               "resumo: ||2,000|2,00|200,00|1,000|1,00|100,00|1|5,00|5,00",
               "totalGeral: Total Geral: ||2,000|2,00|200,00|1,000|1,00|100,00||5,00|5,00",
           };
    // Carla invoiced nothing, yet her team still prints, with a rate of 11,00 on 500,00, or 2,20.
    QTest::newRow("team filter")
        << QString("10") << 0.0 << nov1 << nov30
        << QStringList{
               "detail: Equipe Dez|203 Carla|0,000|0,00|0,00|5,000|0,00|500,00|2|2,20|11,00",
               "groupFooter[ppGroup1]: ||0,000|0,00|0,00|5,000|0,00|500,00|||11,00",
               "title: Resumo",
               "resumo: ||0,000|0,00|0,00|5,000|0,00|500,00|2|2,20|11,00",
               "totalGeral: Total Geral: ||0,000|0,00|0,00|5,000|0,00|500,00||2,20|11,00",
           };
    // Receipts and a reversal that net to exactly zero: the summary's rate is 0,00, not the
    // quadrillions a binary remainder of 5.5E-17 would give.
    QTest::newRow("reversal nets to zero")
        << QString() << 0.0 << QDate(2026, 12, 1) << QDate(2026, 12, 31)
        << QStringList{
               "detail: Equipe Nove|201 Ana|3,000|1,00|0,30|0,000|0,00|0,00|3|10,00|0,01",
               "groupFooter[ppGroup1]: ||3,000|1,00|0,30|0,000|0,00|0,00|||0,01",
               "title: Resumo",
               "resumo: ||3,000|1,00|0,30|0,000|0,00|0,00|3|0,00|0,01",
               "totalGeral: Total Geral: ||3,000|1,00|0,30|0,000|0,00|0,00||0,00|0,01",
           };
    // Both ends of the period count: with the same day as first and last, that day's figures still
    // appear.
    QTest::newRow("one day")
        << QString() << 0.0 << QDate(2026, 11, 10) << QDate(2026, 11, 10)
        << QStringList{
               "detail: Equipe Nove|202 Bruno|2,000|2,00|200,00|1,000|1,00|100,00|1|5,00|5,00",
               "groupFooter[ppGroup1]: ||2,000|2,00|200,00|1,000|1,00|100,00|||5,00",
               "title: Resumo",
               "resumo: ||2,000|2,00|200,00|1,000|1,00|100,00|1|5,00|5,00",
               "totalGeral: Total Geral: ||2,000|2,00|200,00|1,000|1,00|100,00||5,00|5,00",
           };
}

void tst_Ven111Report::lines()
{
    QFETCH(QString, teams);
    QFETCH(double, agent);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QStringList, expected);

    run(m_form->B_Visualiza, teams, agent, first, last);
    QCOMPARE(ui::MessageDialog::records().size(), 0);
    QVERIFY2(m_exceptions.isEmpty(), qPrintable(m_exceptions.join('\n')));
    // The preview is closed by now; the lines come from a second build of the same report.
    const QStringList printed = printedLines(*pages());
    // The whole list is compared, so a missing, extra or misplaced line fails as well as a wrong
    // figure. The message prints what was produced.
    QVERIFY2(printed == expected, qPrintable(printed.join('\n')));
}

void tst_Ven111Report::header()
{
    // The two memo lines come out in the header as "9, 10".
    run(m_form->B_Visualiza, "9\n10", 201, QDate(2026, 11, 1), QDate(2026, 11, 30));
    const auto p = pages();
    // The header must repeat the combo box's text. As that alone would accept any text, the next
    // check fixes how it ends.
    QCOMPARE(headerText(*p, "ppEmpresaRelatorio"), m_form->cmbEmpresa->currentText());
    QVERIFY(headerText(*p, "ppEmpresaRelatorio").endsWith(") Empresa Um"));
    QCOMPARE(headerText(*p, "ppAgenteRelatorio"), "201 Ana");
    QCOMPARE(headerText(*p, "ppEmpresaPeriodoRelatorio"), "01/11/2026 a 30/11/2026");
    QCOMPARE(headerText(*p, "ppEquipes"), "9, 10");
    QCOMPARE(headerText(*p, "ppCodigo"), "VEN111");
    QCOMPARE(headerText(*p, "ppTitulo"), "Relatório Análise Comissões Faturamento x Liquidação");
    // The fixture's company has no logo: the box stays empty and the rest prints.
    const QString dump = report::PageDump::dump(*p);
    // The dump has a line for each printed component, so an absent line means that nothing was
    // drawn in the box.
    QVERIFY(!dump.contains("header/ppImage1 image"));
    QVERIFY(dump.contains("footer/ppUsuario text"));
    QVERIFY(dump.contains("\"GERENTE\""));
}

void tst_Ven111Report::overallRate_data()
{
    QTest::addColumn<double>("commission");
    QTest::addColumn<double>("received");
    QTest::addColumn<QString>("text");
    // 30 / 1200 is 0.025, printed as the percentage 2,50.
    QTest::newRow("30 on 1200") << 30.0 << 1200.0 << "2,50";
    // Nothing received gives a rate of zero and not a division by zero, even when there is a
    // commission, as in the next row.
    QTest::newRow("nothing received") << 0.0 << 0.0 << "0,00";
    QTest::newRow("commission without receipts") << 5.0 << 0.0 << "0,00";
    // 107 / 4000 is 2.675 exactly, a half that binary arithmetic would round down.
    QTest::newRow("half rounds away from zero") << 107.0 << 4000.0 << "2,68";
    // The rate of -2.675 goes away from zero to -2,68, mirroring the positive case.
    QTest::newRow("negative half") << -107.0 << 4000.0 << "-2,68";
    // 1234567 / 1000 * 100 is 123456.7, which also shows the thousands separator.
    QTest::newRow("thousands") << 1234567.0 << 1000.0 << "123.456,70";
    // 1005 / 100000 is 1.005 exactly: rounded on its decimal value it is 1,01. Dividing the
    // binary 1.005 by 0.01 gives 100.49999999999999, which the ERP's recipe turns into 1,00.
    QTest::newRow("a half the binary value hides") << 1005.0 << 100000.0 << "1,01";
}

void tst_Ven111Report::overallRate()
{
    QFETCH(double, commission);
    QFETCH(double, received);
    QFETCH(QString, text);
    // Called directly, without a window or a query, so halves and zeros need no rows in the
    // fixture.
    QCOMPARE(ven111::aliquotaComissaoGeral(commission, received), text);
}

void tst_Ven111Report::messages_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("message");
    // Whether the run got as far as opening its queries. The date checks stop it before that; a
    // lack of data is known only once they are open.
    QTest::addColumn<bool>("queriesOpen");
    // A default QDate is null and leaves the date field empty.
    QTest::newRow("empty initial date")
        << QDate() << QDate(2026, 11, 30) << "Informe a Data do Faturamento!" << false;
    QTest::newRow("empty final date")
        << QDate(2026, 11, 1) << QDate() << "Informe a Data do Faturamento!" << false;
    // One day too early is enough to be refused; equal dates are accepted, as the "one day" row of
    // lines_data() shows.
    QTest::newRow("final before initial")
        << QDate(2026, 11, 30) << QDate(2026, 11, 29)
        << "Data Inicial do Faturamento não pode ser maior que a final!" << false;
    QTest::newRow("no data") << QDate(2025, 1, 1) << QDate(2025, 1, 31) << "Não Existe Dados para Exibição"
                             << true;
}

void tst_Ven111Report::messages()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QString, message);
    QFETCH(bool, queriesOpen);

    run(m_form->B_Imprime, QString(), 0, first, last);
    const QList<ui::MessageDialog::Record> records = ui::MessageDialog::records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].text, message);
    // These are notices, unlike the refusal of an agent, which is recorded as a warning.
    QCOMPARE(records[0].kind, ui::MessageDialog::Information);
    QVERIFY(m_exceptions.isEmpty()); // the silent abort after the message
    QCOMPARE(m_form->Q_Relatorio->isActive(), queriesOpen);
    QCOMPARE(m_form->QResumo->isActive(), queriesOpen);
    // The click guard must be released after an aborted run too, or the next click would be
    // dropped.
    QVERIFY(!m_form->botaoClicado());
}

void tst_Ven111Report::serverErrorReachesExceptionEvent()
{
    // The window that init() made belongs to GERENTE's session, so it is removed before the
    // session changes and another is made for ERRO. The next init() puts GERENTE back.
    m_form.reset();
    m_data->Database1->setHandle(m_erro);
    m_form = std::make_unique<TF_RComissoesFaturamentoLiquidacao>();
    m_form->show();
    run(m_form->B_Visualiza);
    QCOMPARE(m_exceptions.size(), 1);
    // ORA-01722 is Oracle's "invalid number". Finding it here means the server's own text reached
    // the handler unchanged.
    QVERIFY2(m_exceptions[0].contains("ORA-01722"), qPrintable(m_exceptions[0]));
    QVERIFY(ui::MessageDialog::records().isEmpty());
    // After the failure the query is closed again and the click guard released, so the window can
    // be used for another attempt.
    QVERIFY(!m_form->Q_Relatorio->isActive());
    QVERIFY(!m_form->botaoClicado());
}

// Imprime goes to the printer without a preview; here the printer's dialog answers "print to
// this PDF file", and the file read back holds the report.
void tst_Ven111Report::printsToPdf()
{
    // The check reads the file back with an outside program, so without that program the test is
    // skipped and not failed.
    if (!hasPdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed");
    // The directory deletes itself with its contents at the end of the test, whether it passes or
    // not.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ven111.pdf");
    int dialogs = 0;
    report::PrinterDevice::setDialogHook(
        [&](QPrinter &printer, const report::PrinterDevice::DialogRequest &request) {
            ++dialogs;
            // Returning false cancels the dialog. If the report did not allow printing to a file,
            // there would be no PDF and the checks of its text would fail.
            if (!request.allowPrintToFile)
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
    // The hook above refers to local variables, so it must be replaced before they disappear, even
    // when a check returns early. The guard is declared after them and therefore runs first.
    const auto restore = qScopeGuard([] {
        report::PrinterDevice::setDialogHook(
            [](QPrinter &, const report::PrinterDevice::DialogRequest &) { return false; });
    });
    bool previewed = false;
    // Started before the timer in run(), so that it looks before that one would close a preview.
    QTimer::singleShot(0, m_form.get(), [&] { previewed = shownPreview() != nullptr; });
    run(m_form->B_Imprime);
    QVERIFY(!previewed);
    // Exactly one dialog: the print run asks once and does not fall back on a preview.
    QCOMPARE(dialogs, 1);
    QVERIFY(m_exceptions.isEmpty());

    const QString text = pdfText(pdf);
    QVERIFY2(text.contains("Relatório Análise Comissões Faturamento x Liquidação"), qPrintable(text));
    QVERIFY(text.contains("VEN111"));
    // The width of the gap depends on how the text is extracted, so any run of white space is
    // accepted.
    QVERIFY(text.contains(QRegularExpression("Período:\\s+01/11/2026 a 30/11/2026")));
    QVERIFY(text.contains(QRegularExpression("Total Geral:")));
    // The three figures of the grand total in their printed order: received value, rate and
    // commission.
    QVERIFY(text.contains(QRegularExpression("1\\.200,00\\s+2,50\\s+30,00")));
}

// The print form lets events through while the report is built; a second click on Visualiza
// then must not make a second preview.
void tst_Ven111Report::doubleClickMakesOnePreview()
{
    m_form->edtDataFatIni->setDate(QDate(2026, 11, 1));
    m_form->edtDataFatFim->setDate(QDate(2026, 11, 30));
    // A QPointer turns null when its window is deleted, so an entry cannot be left pointing at a
    // window that is gone.
    QList<QPointer<TF_Preview>> previews;
    // Stays at -1 if the timer never runs, which the comparison with 1 would reveal.
    int visibleAtSecondClick = -1;
    // Runs while the first click is still busy with its preview. The test does not use run(),
    // whose timer would close the preview before the second click.
    QTimer::singleShot(0, m_form.get(), [&] {
        previews << shownPreview();
        m_form->B_Visualiza->click(); // dropped by the click guard
        previews << F_Preview;
        visibleAtSecondClick = 0;
        // The conjunction binds tighter than the conditional, so a window counts only if it is a
        // preview and visible.
        for (QWidget *w : QApplication::topLevelWidgets())
            visibleAtSecondClick += qobject_cast<TF_Preview *>(w) && w->isVisible() ? 1 : 0;
        // Without this the first click would not return.
        if (TF_Preview *preview = shownPreview())
            preview->close();
    });
    m_form->B_Visualiza->click();
    QCOMPARE(previews.size(), 2);
    // A preview was already open at the second click. If the pointer were null, the comparison
    // below could hold with no window at all.
    QVERIFY(previews[0]);
    QCOMPARE(previews[1], previews[0]);
    QCOMPARE(visibleAtSecondClick, 1);
    QVERIFY(ui::MessageDialog::records().isEmpty());
    QVERIFY(m_exceptions.isEmpty());
    // The preview is released once shown; the global no longer points at it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // deleteLater() takes effect only when its event is delivered. No event loop runs between the
    // statements of a test, so the line above delivers it by hand.
    QVERIFY(!F_Preview);
}

// Company 2 of the fixture: figures wider than their columns at full size, an agent who ends one
// team and starts the next, long team and agent names.
void tst_Ven111Report::figuresAndNamesWhole()
{
    // run() leaves the company alone, so the choice holds for the report.
    m_form->cmbEmpresa->setKeyValue(2);
    run(m_form->B_Visualiza);
    QVERIFY(ui::MessageDialog::records().isEmpty());
    QVERIFY2(m_exceptions.isEmpty(), qPrintable(m_exceptions.join('\n')));
    const auto p = pages();

    // Every figure prints whole, inside its column's box, smaller where it must.
    int shrunk = 0;
    for (int page = 0; page < p->pageCount(); ++page) {
        for (const report::PageItem &item : p->page(page).items) {
            const QString source = p->source(item.source);
            // Texts, the page header and footer, and images are passed over; only figures in the
            // body are measured.
            if (item.kind != report::PageItem::Kind::Text || source.startsWith("header/") ||
                source.startsWith("footer/") || !report::TextComponent::isFigure(item.text))
                continue;
            const report::ItemStyle &style = p->style(item.style);
            // Measured in the size the item was printed with, which may be smaller than that of
            // its component.
            const double width =
                report::TextMetrics::width(report::TextMetrics::font(style, style.fontSize), item.text);
            // The small tolerance absorbs rounding in the measured widths. The item must not be
            // clipped either, as a clipped figure would lose digits.
            QVERIFY2(!item.clip && width <= item.width + 1e-3, qPrintable(source + ' ' + item.text));
            // Figures of the summary belong to the child report, which component() searches as
            // well.
            const report::Component *box = component(*m_form->ppRelatorio, source.section('/', 1));
            QVERIFY2(box, qPrintable(source));
            // The item's position is compared with its box moved right by 6.35, at both the left
            // and the right edge.
            QVERIFY2(item.x >= 6.35 + box->left() - 1e-3 &&
                         item.x + item.width <= 6.35 + box->left() + box->width() + 1e-3,
                     qPrintable(source + ' ' + item.text));
            shrunk += style.fontSize < 7 ? 1 : 0;
        }
    }
    // If nothing had shrunk, the fixture's figures would all fit at full size and the loop above
    // would prove little.
    QVERIFY(shrunk > 0);

    const QStringList printed = printedLines(*p);
    const QStringList expected = {
        "detail: Equipe Nove|201 "
        "Ana|3.156.300,000|10,00|252.504.000,00|3.156.300,000|10,00|252.504.000,00|1|2,00|"
        "5.050.080,00",
        "detail: |205 Zeca|1,000|1,00|10,00|1,000|1,00|10,00|1|2,00|0,20",
        "groupFooter[ppGroup1]: ||3.156.301,000|11,00|252.504.010,00|3.156.301,000|11,00|252.504.010,00|||"
        "5.050.080,20",
        // Zeca ended team 9 and starts team 10: named again.
        "detail: Equipe Dez|205 Zeca|1,000|1,00|20,00|1,000|1,00|20,00|1|2,00|0,40",
        "groupFooter[ppGroup1]: ||1,000|1,00|20,00|1,000|1,00|20,00|||0,40",
    };
    // Only the first five lines are compared whole; the sixth, with the long names, is examined by
    // parts below.
    QVERIFY2(printed.mid(0, expected.size()) == expected, qPrintable(printed.join('\n')));

    // The long names end with an ellipsis inside their columns.
    const QStringList longLine =
        printed.value(expected.size()).mid(QStringLiteral("detail: ").size()).split('|');
    // value() returns an empty text if there is no sixth line. That splits into one part and not
    // eleven, so this check fails before the parts are read.
    QVERIFY2(longLine.size() == 11, qPrintable(printed.value(expected.size())));
    QVERIFY2(longLine[0].startsWith("Equipe Regional") && longLine[0].endsWith(QChar(0x2026)),
             qPrintable(longLine[0]));
    QVERIFY2(longLine[1].startsWith("206 Representante") && longLine[1].endsWith(QChar(0x2026)),
             qPrintable(longLine[1]));
    for (const QString &name : {QStringLiteral("ppDBTextEQUIPE"), QStringLiteral("ppDBTextAGENTE")}) {
        for (int page = 0; page < p->pageCount(); ++page) {
            for (const report::PageItem &item : p->page(page).items) {
                // The same text components are followed through all pages, but only where they
                // printed in the detail band.
                if (p->source(item.source) != "detail/" + name)
                    continue;
                const report::ItemStyle &style = p->style(item.style);
                QVERIFY(!item.clip);
                // A shortened name has to fit its column with the ellipsis included.
                QVERIFY(
                    report::TextMetrics::width(report::TextMetrics::font(style, style.fontSize), item.text) <=
                    component(*m_form->ppRelatorio, name)->width() + 1e-3);
            }
        }
    }
}

// The window's label ends a long name with an ellipsis; the report's header, which has room,
// prints it whole.
void tst_Ven111Report::longAgentNameInTheWindow()
{
    const QString name = "Representante Comercial Autônomo de Nome Muito Comprido da Silva Ltda";
    // Agent 206 belongs to the rows of company 2, so that company is chosen before the agent's
    // check runs.
    m_form->cmbEmpresa->setKeyValue(2);
    m_form->edtRep->setValue(206);
    m_form->edtRepExit(m_form->edtRep);
    // The member is reached through its general type; the cast finds the label class that can tell
    // the full text from the shown one.
    auto *label = qobject_cast<ui::ElidedLabel *>(m_form->lblRep);
    QVERIFY(label);
    // The label keeps the whole name, and only what it draws is shortened.
    QCOMPARE(label->text(), name);
    const QString shown = label->shownText();
    // Without its last character, the ellipsis, the shown text must be a true beginning of the
    // name.
    QVERIFY2(shown.endsWith(QChar(0x2026)) && name.startsWith(shown.chopped(1)), qPrintable(shown));
    QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
    // A short one shows whole.
    m_form->edtRep->setValue(205);
    m_form->edtRepExit(m_form->edtRep);
    QCOMPARE(label->shownText(), "Zeca");

    m_form->edtRep->setValue(206);
    m_form->edtRepExit(m_form->edtRep);
    // run() sets the agent and calls the check once more, so the header is built from an accepted
    // agent.
    run(m_form->B_Visualiza, QString(), 206);
    QCOMPARE(headerText(*pages(), "ppAgenteRelatorio"), "206 " + name);
}

void tst_Ven111Report::logoOfTheReportsCompany_data()
{
    QTest::addColumn<int>("company");
    QTest::addColumn<QSize>("logo"); // invalid: none printed
    // The session's company is 1, which has no logo, in both rows.
    QTest::newRow("company with a logo") << 2 << QSize(40, 10);
    // A default QSize is not valid, which the test reads as "no image expected".
    QTest::newRow("company without one") << 1 << QSize();
}

void tst_Ven111Report::logoOfTheReportsCompany()
{
    QFETCH(int, company);
    QFETCH(QSize, logo);
    m_form->cmbEmpresa->setKeyValue(company);
    run(m_form->B_Visualiza);
    const auto p = pages();
    const QString dump = report::PageDump::dump(*p);
    // One comparison covers both rows: the image is there exactly when a size is given. Taking the
    // logo from the session's company instead of the chosen one would fail the first row.
    QCOMPARE(dump.contains("header/ppImage1 image"), logo.isValid());
    if (logo.isValid()) {
        QCOMPARE(p->imageCount(), 1);
        // The size is that of the stored picture in pixels, so the logo keeps its own 40 by 10
        // whatever size it is drawn at.
        QCOMPARE(p->image(0).size(), logo);
    }
}

void tst_Ven111Report::refusedAgentStopsTheRun_data()
{
    // Object names, by which the test finds the button in the window.
    QTest::addColumn<QString>("button");
    QTest::newRow("Visualiza") << "B_Visualiza";
    QTest::newRow("Imprime") << "B_Imprime";
}

// The agent is typed and the button clicked at once: the agent's check runs as the click takes
// the focus, refuses him, and the click goes no further.
void tst_Ven111Report::refusedAgentStopsTheRun()
{
    QFETCH(QString, button);
    int dialogs = 0;
    // Counts the requests and refuses them, so that a print run getting this far is noticed
    // without printing.
    report::PrinterDevice::setDialogHook([&](QPrinter &, const report::PrinterDevice::DialogRequest &) {
        ++dialogs;
        return false;
    });
    const auto restore = qScopeGuard([] {
        report::PrinterDevice::setDialogHook(
            [](QPrinter &, const report::PrinterDevice::DialogRequest &) { return false; });
    });
    // Both dates are filled in, so that the date check cannot be what stops the run.
    m_form->edtDataFatIni->setDate(QDate(2026, 11, 1));
    m_form->edtDataFatFim->setDate(QDate(2026, 11, 30));
    // A widget reports the focus only in an active window, and the check under test depends on the
    // agent field having it.
    QApplication::setActiveWindow(m_form.get());
    m_form->edtRep->setFocus();
    QVERIFY(m_form->edtRep->hasFocus());
    // Typed and not set through run(), because run() calls the exit handler itself and the abort
    // would then come before the click.
    QTest::keyClicks(m_form->edtRep, "111");
    bool previewed = false;
    QTimer::singleShot(0, m_form.get(), [&] {
        if (TF_Preview *preview = shownPreview()) {
            previewed = true;
            preview->close();
        }
    });
    m_form->findChild<ui::SpeedButton *>(button)->click();

    const QList<ui::MessageDialog::Record> records = ui::MessageDialog::records();
    // A single warning: the refusal is not repeated, and no message of the report's own follows
    // it.
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].kind, ui::MessageDialog::Warning);
    QVERIFY(records[0].text.startsWith("Representante Inválido!"));
    QVERIFY(!m_form->Q_Relatorio->isActive());
    QVERIFY(!previewed);
    QCOMPARE(dialogs, 0);
    // The abort that ends the click is silent and is not reported as an error.
    QVERIFY(m_exceptions.isEmpty());
    QCOMPARE(m_form->edtRep->Value(), 0.0);
    // A later click on either button must still be accepted.
    QVERIFY(!m_form->botaoClicado());
}

// Every statement the window runs shows the SQL-wait cursor (the report's pages the hourglass),
// and the cursor is back to normal after each path: a report shown, an agent refused, no data.
void tst_Ven111Report::statementsRunUnderTheBusyCursor()
{
    std::shared_ptr<CursorWatch> watch;
    // Gives a second handle for GERENTE's connection whose statements are noted together with the
    // cursor shown at the time.
    const db::ConnectionHandle watched = CursorWatch::start(m_gerente, watch);
    // The order matters: the window goes first, as it still uses the watched handle, then the data
    // module returns to the plain session, and only then is the handle unregistered. As a guard it
    // also runs when a check fails.
    const auto restore = qScopeGuard([&] {
        m_form.reset();
        m_data->Database1->setHandle(m_gerente);
        db::Session::defaultSession().unregisterConnection(watched);
    });
    // The window from init() was made on the plain session. It is replaced so that the statements
    // of opening are watched too.
    m_form.reset();
    m_data->Database1->setHandle(watched);
    m_form = std::make_unique<TF_RComissoesFaturamentoLiquidacao>();
    m_form->show();
    // Opening the window ran queries, and none of them may leave its cursor behind.
    QVERIFY(!QGuiApplication::overrideCursor());

    run(m_form->B_Visualiza, QString(), 201);
    QVERIFY(!QGuiApplication::overrideCursor());
    // Printed (to a file): the printer's dialog without the hourglass, the pages with it.
    QTemporaryDir dir;
    // Starts as true, so the check below also fails if the dialog is never asked for.
    bool busyAtDialog = true;
    report::PrinterDevice::setDialogHook(
        [&](QPrinter &printer, const report::PrinterDevice::DialogRequest &) {
            busyAtDialog = QGuiApplication::overrideCursor() != nullptr;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(dir.filePath("ven111.pdf"));
            return true;
        });
    // Marks where the print run begins, so that the logo query looked for below cannot be one from
    // the preview.
    const qsizetype beforePrint = watch->statements.size();
    run(m_form->B_Imprime, QString(), 202);
    // Put back at once, since the hook refers to local variables and the later runs are not meant
    // to print.
    report::PrinterDevice::setDialogHook(
        [](QPrinter &, const report::PrinterDevice::DialogRequest &) { return false; });
    QVERIFY(!busyAtDialog);
    QVERIFY(QFileInfo(dir.filePath("ven111.pdf")).size() > 0);
    // Printing reads the company's logo while it builds the pages, so that statement comes under
    // the watch as well.
    QVERIFY(watch->statements.mid(beforePrint).filter("LOGOTIPO").size() > 0);
    QVERIFY(!QGuiApplication::overrideCursor());
    // The refusal path leaves by an exception, which must not skip restoring the cursor.
    m_form->edtRep->setValue(999);
    QVERIFY_THROWS_EXCEPTION(ui::Abort, m_form->edtRepExit(m_form->edtRep));
    QVERIFY(!QGuiApplication::overrideCursor());
    run(m_form->B_Imprime, QString(), 0, QDate(2025, 1, 1), QDate(2025, 1, 31));
    QVERIFY(!QGuiApplication::overrideCursor());

    QCOMPARE(ui::MessageDialog::records().size(), 2); // the refused agent, no data
    QVERIFY(m_exceptions.isEmpty());
    // Shows that the watch really saw statements; otherwise the empty list below would prove
    // nothing.
    QVERIFY(watch->statements.size() > 10);
    // On failure the statements that ran without the wait cursor are printed.
    QVERIFY2(watch->withoutCursor().isEmpty(), qPrintable(watch->withoutCursor().join('\n')));
}

// The moc file follows because the test class is declared in this source file.
QTEST_MAIN(tst_Ven111Report)
#include "tst_ven111report.moc"
