// SPDX-License-Identifier: MIT
// Report VEN111 as a workbook, run from its window on the fixture whose figures are worked out
// by hand (ven111fixture.h), read back with openpyxl: types, formats, SUBTOTAL formulas and
// the values stored with them, outline levels, frozen heading, autofilter, the summary sheet;
// the stored values against what the printed report shows; and the export from the preview.
// When LibreOffice is installed, its conversion of the workbook keeps the figures numbers.
#include "U_Datamodule_Library.h"
#include "U_Preview.h"
#include "U_RComissoesFaturamentoLiquidacao.h"
#include "erpfixture.h"
#include "exporttestsupport.h"
#include "pdftext.h"
#include "ui/languagedispatcher.h"
#include "ven111fixture.h"
#include "ven111planilha.h"
#include "workbookreader.h"

#include "NumEdit.h"
#include "SaveDialog.h"
#include "core/floatformat.h"
#include "core/wholefile.h"
#include "db/database.h"
#include "db/query.h"
#include "export/exporterror.h"
#include "report/pagelist.h"
#include "report/printerdevice.h"
#include "report/report.h"
#include "report/viewer.h"
#include "ui/application.h"
#include "ui/messagedialog.h"
#include "ui/printanswer.h"
#include "ui/widgets/dateedit.h"
#include "ui/widgets/lookupcombobox.h"
#include "ui/widgets/speedbutton.h"

#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <cmath>
#include <functional>
#include <memory>

namespace {

TF_Preview *shownPreview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *preview = qobject_cast<TF_Preview *>(w); preview && preview->isVisible())
            return preview;
    return nullptr;
}

// A formula cell read back: its text, and the value stored with it.
void compareFormula(const QJsonObject &cells, const QString &cell, const QString &formula, double value,
                    const QString &format)
{
    QVERIFY2(cells.contains(cell), qPrintable(cell + QLatin1String(" is empty")));
    const QJsonObject c = cells[cell].toObject();
    QCOMPARE(c[QStringLiteral("t")].toString(), QStringLiteral("f"));
    QCOMPARE(c[QStringLiteral("v")].toString(), formula);
    QVERIFY2(c.contains(QStringLiteral("c")) && c[QStringLiteral("c")].isDouble(),
             qPrintable(cell + QLatin1String(" has no stored value")));
    QVERIFY2(std::fabs(c[QStringLiteral("c")].toDouble() - value) < 1e-9,
             qPrintable(QStringLiteral("%1 holds %2, not %3")
                            .arg(cell)
                            .arg(c[QStringLiteral("c")].toDouble())
                            .arg(value)));
    QCOMPARE(c[QStringLiteral("f")].toString(), format);
}

// The value a cell shows to a reader that computes nothing: its number, or a formula's
// stored value.
double shown(const QJsonObject &cells, const QString &cell)
{
    const QJsonObject c = cells[cell].toObject();
    const bool formula = c[QStringLiteral("t")].toString() == QLatin1String("f");
    return c[formula ? QStringLiteral("c") : QStringLiteral("v")].toDouble();
}

} // namespace

class tst_Ven111Planilha : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void detailSheet_data();
    void detailSheet();
    void subtotals_data();
    void subtotals();
    void outlineFilterAndFrozenHeading();
    void headerBlock();
    void widthsFitTheTexts();
    void summarySheet_data();
    void summarySheet();
    void storedValuesArePrintedFigures();
    void reversalNetsToZero();
    void closedQueryLeavesTargetAlone();
    void previewExportsWorkbookAndPdf();
    void batchWorkbookOnlyWithoutUser();
    void batchWorkbookKeepsTheHostsLock();
    void previewButtonFollowsTheLanguage_data();
    void previewButtonFollowsTheLanguage();
    void numbersUnderABrazilianLocale();
    void libreOfficeKeepsNumbers();

private:
    void run(QDate first = QDate(2026, 11, 1), QDate last = QDate(2026, 11, 30));
    // The workbook of the last run, written and read back.
    QJsonObject workbook();

    ErpFixture m_erp;
    db::ConnectionHandle m_gerente = nullptr;
    std::unique_ptr<ui::Application> m_application;
    std::unique_ptr<TDataModule_Library> m_data;
    std::unique_ptr<TF_RComissoesFaturamentoLiquidacao> m_form;
    QStringList m_exceptions;
    WorkbookReader m_reader;
    QTemporaryDir m_dir;
    int m_written = 0;
};

void tst_Ven111Planilha::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_erp.admin(ven111Fixture);
    m_gerente = m_erp.openSession("GERENTE");
    ErpFixture::rows(m_erp.connection(m_gerente), "BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(1); END;");
    m_application = std::make_unique<ui::Application>();
    m_application->setOnException(
        [this](QObject *, const std::exception &error) { m_exceptions << QString::fromUtf8(error.what()); });
    m_data = std::make_unique<TDataModule_Library>();
    // As the module's load makes it: the forms' translators follow its language switch.
    DataModule_Library = m_data.get();
    report::PrinterDevice::setDialogHook(
        [](QPrinter &, const report::PrinterDevice::DialogRequest &) { return false; });
}

void tst_Ven111Planilha::cleanupTestCase()
{
    m_form.reset();
    DataModule_Library = nullptr;
}

void tst_Ven111Planilha::init()
{
    m_data->Database1->setHandle(m_gerente);
    ui::MessageDialog::clearRecords();
    m_exceptions.clear();
    m_form = std::make_unique<TF_RComissoesFaturamentoLiquidacao>();
    m_form->show();
}

void tst_Ven111Planilha::cleanup()
{
    TSaveDialog::setChooser({});
    m_form.reset();
}

void tst_Ven111Planilha::run(QDate first, QDate last)
{
    m_form->mmEquipe->setPlainText(QString());
    m_form->edtRep->setValue(0);
    m_form->edtRepExit(m_form->edtRep);
    m_form->edtDataFatIni->setDate(first);
    m_form->edtDataFatFim->setDate(last);
    QTimer::singleShot(0, m_form.get(), [] {
        if (TF_Preview *preview = shownPreview())
            preview->close();
    });
    m_form->B_Visualiza->click();
}

QJsonObject tst_Ven111Planilha::workbook()
{
    const QString path = m_dir.filePath(QStringLiteral("ven111-%1.xlsx").arg(++m_written));
    m_form->m_planilha->writeWorkbook(path);
    QString error;
    const QJsonObject book = m_reader.read(path, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return book;
}

void tst_Ven111Planilha::detailSheet_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");

    const QString qtde = "#,##0.000";
    const QString valor = "#,##0.00";
    const QString pct = "0.00%";
    QTest::newRow("heading team") << "A6"
                                  << "s" << QVariant("Equipe") << "";
    QTest::newRow("heading received value") << "H6"
                                            << "s" << QVariant("Recebido Valor") << "";
    QTest::newRow("heading rate") << "J6"
                                  << "s" << QVariant("% Comissão") << "";
    // Team 9 before team 10, as the report orders them; team and agent on every line.
    QTest::newRow("first line team") << "A7"
                                     << "s" << QVariant("Equipe Nove") << "";
    QTest::newRow("first line agent") << "B7"
                                      << "s" << QVariant("201 Ana") << "";
    QTest::newRow("second line team again") << "A8"
                                            << "s" << QVariant("Equipe Nove") << "";
    QTest::newRow("second line agent again") << "B8"
                                             << "s" << QVariant("201 Ana") << "";
    QTest::newRow("invoiced quantity") << "C7"
                                       << "n" << QVariant(10.0) << qtde;
    QTest::newRow("invoiced weight") << "D8"
                                     << "n" << QVariant(20.0) << valor;
    QTest::newRow("invoiced value") << "E7"
                                    << "n" << QVariant(400.0) << valor;
    QTest::newRow("received quantity") << "F10"
                                       << "n" << QVariant(1.0) << qtde;
    QTest::newRow("received value") << "H13"
                                    << "n" << QVariant(500.0) << valor;
    QTest::newRow("price table") << "I8"
                                 << "n" << QVariant(2.0) << "0";
    QTest::newRow("rate as a percentage") << "J7"
                                          << "n" << QVariant(0.02) << pct;
    QTest::newRow("rate 2,2%") << "J13"
                               << "n" << QVariant(0.022) << pct;
    QTest::newRow("commission") << "K10"
                                << "n" << QVariant(5.0) << valor;
    QTest::newRow("nothing invoiced is 0") << "E13"
                                           << "n" << QVariant(0.0) << valor;
    QTest::newRow("kind of line") << "L7"
                                  << "s" << QVariant("Detalhe") << "";
}

void tst_Ven111Planilha::detailSheet()
{
    REQUIRE_READER();
    QFETCH(QString, cell);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    run();
    const QJsonObject book = workbook();
    QCOMPARE(WorkbookReader::sheetNames(book), QStringList({"VEN111", "Resumo"}));
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    if (type == QLatin1String("n"))
        QVERIFY2(std::fabs(cells[cell].toObject()["v"].toDouble() - value.toDouble()) < 1e-12,
                 qPrintable(cell));
    compareCell(cells, cell, type,
                type == QLatin1String("n") ? QVariant(cells[cell].toObject()["v"].toDouble()) : value,
                format);
}

// SUBTOTAL(9, ...) over the rows above, so that a filter recomputes them, with the figures the
// fixture works out: Ana 600/600/14, Bruno, team 9 800/700/19, Carla, team 10, the grand total
// 1.200 received, 30 of commission, 2,50%.
void tst_Ven111Planilha::subtotals_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("formula");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    const QString qtde = "#,##0.000";
    const QString valor = "#,##0.00";
    QTest::newRow("Ana invoiced") << "E9"
                                  << "=SUBTOTAL(9,E7:E8)" << 600.0 << valor;
    QTest::newRow("Ana received quantity") << "F9"
                                           << "=SUBTOTAL(9,F7:F8)" << 14.0 << qtde;
    QTest::newRow("Ana commission") << "K9"
                                    << "=SUBTOTAL(9,K7:K8)" << 14.0 << valor;
    QTest::newRow("Bruno received") << "H11"
                                    << "=SUBTOTAL(9,H10:H10)" << 100.0 << valor;
    QTest::newRow("team 9 invoiced") << "E12"
                                     << "=SUBTOTAL(9,E7:E11)" << 800.0 << valor;
    QTest::newRow("team 9 received") << "H12"
                                     << "=SUBTOTAL(9,H7:H11)" << 700.0 << valor;
    QTest::newRow("team 9 weight") << "D12"
                                   << "=SUBTOTAL(9,D7:D11)" << 27.0 << valor;
    QTest::newRow("team 9 commission") << "K12"
                                       << "=SUBTOTAL(9,K7:K11)" << 19.0 << valor;
    QTest::newRow("Carla commission") << "K14"
                                      << "=SUBTOTAL(9,K13:K13)" << 11.0 << valor;
    QTest::newRow("team 10 received") << "H15"
                                      << "=SUBTOTAL(9,H13:H14)" << 500.0 << valor;
    QTest::newRow("grand total received") << "H17"
                                          << "=SUBTOTAL(9,H7:H15)" << 1200.0 << valor;
    QTest::newRow("grand total commission") << "K17"
                                            << "=SUBTOTAL(9,K7:K15)" << 30.0 << valor;
    QTest::newRow("grand total quantity") << "F17"
                                          << "=SUBTOTAL(9,F7:F15)" << 20.0 << qtde;
    QTest::newRow("overall rate") << "J17"
                                  << "=IF(H17=0,0,ROUND(K17/H17*100,2)/100)" << 0.025 << "0.00%";
}

void tst_Ven111Planilha::subtotals()
{
    REQUIRE_READER();
    QFETCH(QString, cell);
    QFETCH(QString, formula);
    QFETCH(double, value);
    QFETCH(QString, format);
    run();
    const QJsonObject cells = WorkbookReader::cells(workbook(), 0);
    compareFormula(cells, cell, formula, value, format);
    QVERIFY2(cells[cell].toObject()["b"].toBool(), qPrintable(cell + " is not bold"));
}

void tst_Ven111Planilha::outlineFilterAndFrozenHeading()
{
    REQUIRE_READER();
    run();
    const QJsonObject book = workbook();
    const QJsonObject sheet = WorkbookReader::sheet(book, 0);
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    // Details 3, agents' subtotals 2, teams' 1: collapsible by team, then by agent.
    const QJsonObject expected{{"7", 3},  {"8", 3},  {"9", 2},  {"10", 3}, {"11", 2},
                               {"12", 1}, {"13", 3}, {"14", 2}, {"15", 1}};
    QCOMPARE(sheet["levels"].toObject(), expected);
    QCOMPARE(sheet["freeze"].toString(), "A7");
    QCOMPARE(sheet["autofilter"].toString(), "A6:L15");
    compareCell(cells, "L9", "s", "Subtotal do agente");
    compareCell(cells, "L12", "s", "Subtotal da equipe");
    // A subtotal row names its team and agent, so that filtering on them keeps it.
    compareCell(cells, "A9", "s", "Equipe Nove");
    compareCell(cells, "B9", "s", "201 Ana");
    compareCell(cells, "A12", "s", "Equipe Nove");
    compareCell(cells, "B12", "", QVariant());
    compareCell(cells, "A16", "", QVariant());
    compareCell(cells, "A17", "s", "Total Geral:");
}

void tst_Ven111Planilha::headerBlock()
{
    REQUIRE_READER();
    run();
    const QJsonObject cells = WorkbookReader::cells(workbook(), 0);
    compareCell(cells, "A1", "s", "Relatório Análise Comissões Faturamento x Liquidação");
    compareCell(cells, "A2", "s", "Empresa:");
    compareCell(cells, "B2", "s", m_form->cmbEmpresa->currentText());
    QVERIFY(cells["B2"].toObject()["v"].toString().endsWith(") Empresa Um"));
    compareCell(cells, "B3", "s", "0 < Todos >");
    compareCell(cells, "F2", "s", "01/11/2026 a 30/11/2026");
    compareCell(cells, "F3", "s", "< Todas >");
    compareCell(cells, "E4", "s", "Usuário:");
    compareCell(cells, "F4", "s", "GERENTE");
    QCOMPARE(cells["B4"].toObject()["t"].toString(), "d");
    const QDateTime when = QDateTime::fromString(cells["B4"].toObject()["v"].toString(), Qt::ISODate);
    QVERIFY(when.isValid());
    QVERIFY(std::abs(when.secsTo(QDateTime::currentDateTime())) < 600);
}

void tst_Ven111Planilha::widthsFitTheTexts()
{
    REQUIRE_READER();
    run();
    const QJsonObject widths = WorkbookReader::sheet(workbook(), 0)["widths"].toObject();
    // Every column gets a width, at least its longest text's.
    QCOMPARE(widths.size(), ven111::Planilha::colunas);
    QVERIFY(widths["A"].toDouble() >= QStringLiteral("Total Geral:").size());
    QVERIFY(widths["A"].toDouble() < 30);
    QVERIFY(widths["B"].toDouble() >= QStringLiteral("dd/mm/yyyy hh:mm:ss").size());
    QVERIFY(widths["L"].toDouble() >= QStringLiteral("Subtotal do agente").size());
    QVERIFY(widths["H"].toDouble() >= QStringLiteral("Recebido Valor").size());
}

void tst_Ven111Planilha::summarySheet_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("formula"); // empty: a plain number
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("format");
    // Tables in descending order of what was received: table 2 (700), then table 1 (500).
    QTest::newRow("table 2 first") << "A3"
                                   << "" << 2.0 << "0";
    QTest::newRow("table 2 received") << "G3"
                                      << "" << 700.0 << "#,##0.00";
    QTest::newRow("table 2 rate") << "H3"
                                  << "" << 17.0 / 700.0 << "0.00%";
    QTest::newRow("table 1") << "A4"
                             << "" << 1.0 << "0";
    QTest::newRow("table 1 commission") << "I4"
                                        << "" << 13.0 << "#,##0.00";
    QTest::newRow("total received") << "G5"
                                    << "=SUM(G3:G4)" << 1200.0 << "#,##0.00";
    QTest::newRow("total invoiced quantity") << "B5"
                                             << "=SUM(B3:B4)" << 16.0 << "#,##0.000";
    QTest::newRow("total commission") << "I5"
                                      << "=SUM(I3:I4)" << 30.0 << "#,##0.00";
    QTest::newRow("overall rate over the total's cells")
        << "H5"
        << "=IF(G5=0,0,ROUND(I5/G5*100,2)/100)" << 0.025 << "0.00%";
}

void tst_Ven111Planilha::summarySheet()
{
    REQUIRE_READER();
    QFETCH(QString, cell);
    QFETCH(QString, formula);
    QFETCH(double, value);
    QFETCH(QString, format);
    run();
    const QJsonObject book = workbook();
    const QJsonObject cells = WorkbookReader::cells(book, 1);
    compareCell(cells, "A5", "s", "Total Geral:");
    if (formula.isEmpty()) {
        QCOMPARE(cells[cell].toObject()["t"].toString(), "n");
        QVERIFY2(std::fabs(cells[cell].toObject()["v"].toDouble() - value) < 1e-12, qPrintable(cell));
        QCOMPARE(cells[cell].toObject()["f"].toString(), format);
    } else {
        compareFormula(cells, cell, formula, value, format);
    }
    QCOMPARE(WorkbookReader::sheet(book, 1)["freeze"].toString(), "A3");
}

// A reader that computes nothing shows the printed figures, to the cent: every sum the report
// prints (the agents' with more than one line, the teams', the summary, the grand total) is the
// value stored with its formula.
void tst_Ven111Planilha::storedValuesArePrintedFigures()
{
    REQUIRE_READER();
    run();
    const QJsonObject cells = WorkbookReader::cells(workbook(), 0);
    const auto pages = m_form->ppRelatorio->generate();
    // The printed sums of received value and commission, in the order printed.
    QStringList printed;
    for (int p = 0; p < pages->pageCount(); ++p)
        for (const report::PageItem &item : pages->page(p).items) {
            const QString source = pages->source(item.source);
            if (source.endsWith("VALOR_RECEBIDO") && source.contains("/ppDBCalc"))
                printed << item.text;
            else if (source.endsWith("ppDBCalcTotalRecebido") ||
                     source.endsWith("ppVariableAliquotaComissaoGeral"))
                printed << item.text;
        }
    const auto cents = [](double v) { return core::formatFloat(QStringLiteral("#,##0.00"), v); };
    // Ana's subtotal (row 9), team 9 (12), team 10 (15), grand total (17); Bruno and Carla have
    // one line each, which the printed report does not subtotal.
    QStringList stored{cents(shown(cells, "H9")), cents(shown(cells, "H12")), cents(shown(cells, "H15")),
                       cents(shown(cells, "H17")), cents(shown(cells, "J17") * 100)};
    QVERIFY2(printed == stored, qPrintable(printed.join('|') + " against " + stored.join('|')));
}

// Receipts and a reversal that net to exactly zero: the stored totals are 0, the rate 0,00%.
void tst_Ven111Planilha::reversalNetsToZero()
{
    REQUIRE_READER();
    run(QDate(2026, 12, 1), QDate(2026, 12, 31));
    const QJsonObject cells = WorkbookReader::cells(workbook(), 0);
    compareCell(cells, "H7", "n", 0.0);
    compareFormula(cells, "H8", "=SUBTOTAL(9,H7:H7)", 0.0, "#,##0.00");
    compareFormula(cells, "K11", "=SUBTOTAL(9,K7:K9)", 0.01, "#,##0.00");
    compareFormula(cells, "J11", "=IF(H11=0,0,ROUND(K11/H11*100,2)/100)", 0.0, "0.00%");
}

void tst_Ven111Planilha::closedQueryLeavesTargetAlone()
{
    const QString path = m_dir.filePath("closed.xlsx");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("before");
    }
    m_form->Q_Relatorio->close();
    try {
        m_form->m_planilha->writeWorkbook(path);
        QFAIL("a closed query was exported");
    } catch (const exporting::ExportError &e) {
        QCOMPARE(e.reason(), exporting::ExportError::Reason::QueryClosed);
        QVERIFY(e.message().contains("Gere o relatório e exporte novamente"));
    }
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("before"));
}

// Exportar in the preview of VEN111 offers PDF and .xlsx; the workbook is the report's own,
// the PDF holds the pages shown. A name without an extension takes the chosen filter's.
void tst_Ven111Planilha::previewExportsWorkbookAndPdf()
{
    REQUIRE_READER();
    QStringList filters;
    QStringList answers{m_dir.filePath("preview.xlsx"), m_dir.filePath("preview")};
    TSaveDialog::setChooser([&](const TSaveDialog &dialog) -> std::optional<QString> {
        filters << dialog.Filter;
        return answers.isEmpty() ? std::nullopt : std::optional<QString>(answers.takeFirst());
    });
    bool exported = false;
    m_form->mmEquipe->setPlainText(QString());
    m_form->edtDataFatIni->setDate(QDate(2026, 11, 1));
    m_form->edtDataFatFim->setDate(QDate(2026, 11, 30));
    QTimer::singleShot(0, m_form.get(), [&] {
        TF_Preview *preview = shownPreview();
        if (!preview)
            return;
        const bool complete = QTest::qWaitFor(
            [preview] { return preview->ppViewer1->pages() && preview->ppViewer1->pages()->isComplete(); });
        if (!complete)
            return;
        preview->activateWindow();
        if (!QTest::qWaitForWindowActive(preview))
            return;
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(Qt::CTRL | Qt::Key_E)); // .xlsx
        preview->B_Exportar->click(); // "preview" -> PDF
        preview->B_Exportar->click(); // cancelled
        exported = true;
        preview->close();
    });
    m_form->B_Visualiza->click();
    QVERIFY(exported);
    QVERIFY2(m_exceptions.isEmpty(), qPrintable(m_exceptions.join('\n')));
    QCOMPARE(filters.size(), 3);
    QCOMPARE(filters[0], "Documento PDF (*.pdf);;Planilha do Excel (*.xlsx)");
    QStringList texts;
    for (const ui::MessageDialog::Record &r : ui::MessageDialog::records())
        texts << r.text;
    QCOMPARE(texts, QStringList({"Relatório exportado com sucesso", "Relatório exportado com sucesso"}));

    QString error;
    const QJsonObject book = m_reader.read(m_dir.filePath("preview.xlsx"), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    compareFormula(WorkbookReader::cells(book, 0), "H17", "=SUBTOTAL(9,H7:H15)", 1200.0, "#,##0.00");
    QVERIFY(QFileInfo::exists(m_dir.filePath("preview.pdf")));
    if (hasPdfToText())
        QVERIFY(pdfText(m_dir.filePath("preview.pdf")).contains("Total Geral:"));
}

// A batch Imprime with a workbook asked for and no PDF (the print dialog cancelled) writes the
// workbook from the run's rows; with a user at the screen nothing of the kind happens.
void tst_Ven111Planilha::batchWorkbookOnlyWithoutUser()
{
    REQUIRE_READER();
    const QString path = m_dir.filePath("lote.xlsx");
    ui::PrintAnswer::setWorkbookFile(path);
    m_form->edtDataFatIni->setDate(QDate(2026, 11, 1));
    m_form->edtDataFatFim->setDate(QDate(2026, 11, 30));
    m_form->B_Imprime->click();
    ui::PrintAnswer::setWorkbookFile(QString());
    QCOMPARE(ui::MessageDialog::records().size(), 0);
    QString error;
    const QJsonObject book = m_reader.read(path, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    compareFormula(WorkbookReader::cells(book, 1), "I5", "=SUM(I3:I4)", 30.0, "#,##0.00");
}

// The batch's private file is locked for as long as the run holds it, so that another run's
// clean-up of abandoned files leaves it alone; the workbook is written into that very file,
// never swapped for a new, unlocked one under the same name.
void tst_Ven111Planilha::batchWorkbookKeepsTheHostsLock()
{
    REQUIRE_READER();
    const QString target = m_dir.filePath("trancada.xlsx");
    core::WholeFile partial(target);
    ui::PrintAnswer::setWorkbookFile(partial.fileName());
    m_form->edtDataFatIni->setDate(QDate(2026, 11, 1));
    m_form->edtDataFatFim->setDate(QDate(2026, 11, 30));
    m_form->B_Imprime->click();
    ui::PrintAnswer::setWorkbookFile(QString());
    QCOMPARE(ui::MessageDialog::records().size(), 0);
    // What a second run starting in the same folder does first.
    QCOMPARE(core::WholeFile::removeRemnants(m_dir.path(), QFileInfo(target).fileName()), 0);
    QVERIFY(QFileInfo::exists(partial.fileName()));
    partial.commit();
    QString error;
    const QJsonObject book = m_reader.read(target, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    compareFormula(WorkbookReader::cells(book, 1), "I5", "=SUM(I3:I4)", 30.0, "#,##0.00");
}

void tst_Ven111Planilha::previewButtonFollowsTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("Portuguese") << 1 << "E&xportar"
                                << "Exportar o relatório em PDF ou planilha";
    QTest::newRow("Spanish") << 2 << "E&xportar"
                             << "Exportar el informe en PDF u hoja de cálculo";
    QTest::newRow("English") << 3 << "E&xport"
                             << "Export the report as PDF or workbook";
}

void tst_Ven111Planilha::previewButtonFollowsTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    m_data->siLangDispatcher_Main->setActiveLanguage(language);
    QString shownCaption;
    QString shownHint;
    m_form->edtDataFatIni->setDate(QDate(2026, 11, 1));
    m_form->edtDataFatFim->setDate(QDate(2026, 11, 30));
    QTimer::singleShot(0, m_form.get(), [&] {
        if (TF_Preview *preview = shownPreview()) {
            shownCaption = preview->B_Exportar->text();
            shownHint = preview->B_Exportar->toolTip();
            preview->close();
        }
    });
    m_form->B_Visualiza->click();
    m_data->siLangDispatcher_Main->setActiveLanguage(1);
    QCOMPARE(shownCaption, caption);
    QCOMPARE(shownHint, hint);
}

// A Brazilian user's process prints numbers with a decimal comma; the workbook's cells must not.
void tst_Ven111Planilha::numbersUnderABrazilianLocale()
{
    REQUIRE_READER();
    const QString why = provideBrazilianLocale();
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    run();
    const QByteArray previous = std::setlocale(LC_ALL, nullptr);
    QVERIFY(std::setlocale(LC_ALL, "pt_BR.UTF-8"));
    const QJsonObject book = workbook();
    std::setlocale(LC_ALL, previous.constData());
    QCOMPARE(book["commaNumbers"].toInt(), 0);
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    compareCell(cells, "D8", "n", 20.0, "#,##0.00");
    compareFormula(cells, "J17", "=IF(H17=0,0,ROUND(K17/H17*100,2)/100)", 0.025, "0.00%");
}

void tst_Ven111Planilha::libreOfficeKeepsNumbers()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed (apt-get install libreoffice-calc); the workbook is read with "
              "openpyxl only");
    run();
    const QString path = m_dir.filePath("libreoffice.xlsx");
    m_form->m_planilha->writeWorkbook(path);
    QTemporaryDir profile;
    QProcess convert;
    convert.start(soffice, {"-env:UserInstallation=file://" + profile.path(), "--headless", "--convert-to",
                            "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false",
                            "--outdir", m_dir.path(), path});
    QVERIFY(convert.waitForFinished(180000));
    QFile csv(m_dir.filePath("libreoffice.csv"));
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(convert.readAllStandardError())));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split('\n');
    // Row 17, the grand total: raw numbers, as LibreOffice computed them again.
    QVERIFY(lines.size() >= 17);
    const QStringList total = lines[16].split(',');
    QCOMPARE(total.value(0), "Total Geral:");
    bool ok = false;
    QCOMPARE(total.value(7).toDouble(&ok), 1200.0);
    QVERIFY(ok);
    QCOMPARE(total.value(10).toDouble(&ok), 30.0);
    QVERIFY(ok);
}

QTEST_MAIN(tst_Ven111Planilha)
#include "tst_ven111planilha.moc"
