// SPDX-License-Identifier: MIT
// The export dialog: its controls, the save step with its path rules and messages, and the
// files it makes through its own print form, read back with openpyxl under a Brazilian locale.
#include "exportformsupport.h"
#include "workbookreader.h"

#include "C_Print_Form5.h"
#include "U_RelatorioExportar.h"

#include "export/exportpath.h"
#include "ui/application.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include <cstdio>

using namespace exportform;

namespace {

const QString concluida =
    QStringLiteral("confirmation: Exportação concluída! \nDeseja visualizar a planilha?");
const QString exportado = QStringLiteral("information: Relatório exportado com sucesso");

QByteArray printedByC(double value)
{
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", value);
    return printed;
}

} // namespace

class tst_RelatorioExportar : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void looks();
    void emptyPathIsRefused();
    void altSSaves();
    void twoExcelExportsThroughTheDialog();
    void cells_data();
    void cells();
    void excelPathIsUsedAsTyped_data();
    void excelPathIsUsedAsTyped();
    void pdfPathGetsTheSuffix_data();
    void pdfPathGetsTheSuffix();
    void fileChooser_data();
    void fileChooser();
    void missingFolder_data();
    void missingFolder();

private:
    // Runs exportar_relatorio on a print form; `work` runs while the dialog is open, which
    // is closed afterwards.
    void withDialog(const std::function<void(TF_RelatorioExportar &dialog)> &work);
    void save(TF_RelatorioExportar &dialog, int format, const QString &path);

    ExportFolders m_folders;
    WorkbookReader m_reader;
    std::unique_ptr<BrazilianLocale> m_locale;
    std::unique_ptr<ui::Application> m_app;
    std::unique_ptr<FakeQuery> m_query;
    std::unique_ptr<SmallReport> m_report;
    std::unique_ptr<ProgramStarts> m_programs;
    QStringList m_exceptions;
    QJsonObject m_cellsBook; // what cells() reads, written by its first row
};

void tst_RelatorioExportar::initTestCase()
{
    QVERIFY(m_folders.setUp());
    m_locale = std::make_unique<BrazilianLocale>();
    if (!m_locale->why().isEmpty())
        qWarning("the workbooks are written under the C locale only: %s", qPrintable(m_locale->why()));
    else
        QCOMPARE(printedByC(1.5), QByteArray("1,50")); // the trap is set
    ui::MessageDialog::setNonInteractive(true);
    m_app = std::make_unique<ui::Application>();
    m_app->setOnException(
        [this](QObject *, const std::exception &error) { m_exceptions << QString::fromUtf8(error.what()); });
}

void tst_RelatorioExportar::init()
{
    m_query = std::make_unique<FakeQuery>(sampleResult());
    labelSample(m_query->query);
    m_report = std::make_unique<SmallReport>();
    m_programs = std::make_unique<ProgramStarts>();
    m_programs->installed = {QStringLiteral("soffice")};
    ui::MessageDialog::clearRecords();
    m_exceptions.clear();
}

void tst_RelatorioExportar::cleanup()
{
    QCOMPARE(m_exceptions, QStringList());
    QCOMPARE(entries(m_folders.tmp()), QStringList());
    m_folders.clearWork();
    m_programs.reset();
    m_report.reset();
    m_query.reset();
    TSaveDialog::setChooser({});
}

void tst_RelatorioExportar::withDialog(const std::function<void(TF_RelatorioExportar &dialog)> &work)
{
    TF_Print_Form5 form;
    form.XLS.setDisplayFormat(QStringLiteral("COMISSAO"), QStringLiteral("#,##0.00"));
    bool ran = false;
    // Waits for the dialog's own loop: showing it lets events through (FormCreate) before.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!F_RelatorioExportar || QApplication::activeModalWidget() != F_RelatorioExportar)
            return;
        poll.stop();
        // Closed whatever the checks in `work` found, or exec() would never return.
        const auto close = qScopeGuard([] { F_RelatorioExportar->B_Sair->click(); });
        ran = true;
        work(*F_RelatorioExportar);
    });
    poll.start(10);
    form.exportar_relatorio(&m_query->query, &m_report->report, 3);
    QVERIFY(ran);
    // Released after its pending events, with the print form it exported through.
    QVERIFY(F_RelatorioExportar);
    QVERIFY(F_Print_Form5);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!F_RelatorioExportar);
    QVERIFY(!F_Print_Form5);
}

void tst_RelatorioExportar::save(TF_RelatorioExportar &dialog, int format, const QString &path)
{
    dialog.cxComboFormaExportar->setCurrentIndex(format);
    dialog.caminho->setText(path);
    dialog.B_Localiza->click();
}

void tst_RelatorioExportar::looks()
{
    withDialog([](TF_RelatorioExportar &d) {
        QCOMPARE(d.windowTitle(), QStringLiteral("Exportar"));
        QCOMPARE(d.objectName(), QStringLiteral("F_RelatorioExportar"));
        QCOMPARE(d.size(), QSize(489, 168));
        QCOMPARE(d.B_Localiza->text(), QStringLiteral("&Salvar"));
        QCOMPARE(d.B_Localiza->toolTip(), QStringLiteral("Salvar"));
        QVERIFY(d.B_Localiza->isVisible());
        QVERIFY(d.B_Sair->isVisible());
        QVERIFY(!d.b_detalhe->isVisible());
        QVERIFY(!d.b_imprime->isVisible());
        QVERIFY(!d.b_grafico->isVisible());
        QCOMPARE(d.cxComboFormaExportar->count(), 2);
        QCOMPARE(d.cxComboFormaExportar->itemText(0), QStringLiteral("Excel"));
        QCOMPARE(d.cxComboFormaExportar->itemText(1), QStringLiteral("PDF"));
        QCOMPARE(d.cxComboFormaExportar->currentIndex(), 0); // chosen on show
        QCOMPARE(d.caminho->text(), QString());
        QCOMPARE(d.Label1->text(), QStringLiteral("Formato"));
        QCOMPARE(d.Label11->text(), QStringLiteral("Caminho"));
        // Each caption ends where it did, beside its field, and has room for every letter.
        QCOMPARE(d.Label1->geometry().right() + 1, 24 + 38);
        QCOMPARE(d.Label11->geometry().right() + 1, 23 + 41);
        for (QLabel *label : {d.Label1, d.Label11})
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        QCOMPARE(d.SaveDialog1->DefaultExt, QStringLiteral("xlsx"));
        QCOMPARE(d.NumeroTotalColunas, 3);
        // The exporting print form exists and is never shown.
        QVERIFY(F_Print_Form5);
        QVERIFY(!F_Print_Form5->isVisible());
        QCOMPARE(d.exportador(), F_Print_Form5.data());
    });
}

void tst_RelatorioExportar::emptyPathIsRefused()
{
    withDialog([this](TF_RelatorioExportar &d) {
        for (int format : {0, 1}) {
            save(d, format, QString());
            QCOMPARE(messages(),
                     QStringList(QLatin1String("information: ") + exporting::exportPathMissingMessage()));
            QCOMPARE(d.focusWidget(), d.caminho);
        }
        QCOMPARE(entries(m_folders.work()), QStringList());
    });
}

// "&Sair" and "&Salvar" share Alt+S: the save takes it, at every press, and the dialog stays.
void tst_RelatorioExportar::altSSaves()
{
    withDialog([this](TF_RelatorioExportar &d) {
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(d.B_Sair->text(), QStringLiteral("&Sair"));
        for (int press = 0; press < 3; ++press) {
            d.caminho->setFocus();
            QTest::keyClick(&d, Qt::Key_S, Qt::AltModifier);
            QCOMPARE(messages(),
                     QStringList(QLatin1String("information: ") + exporting::exportPathMissingMessage()));
            QVERIFY(d.isVisible());
        }
    });
}

// The second export's workbook has one more empty sheet: the exporting print form keeps its
// workbook while the dialog lives.
void tst_RelatorioExportar::twoExcelExportsThroughTheDialog()
{
    REQUIRE_READER();
    const QString first = m_folders.path(QStringLiteral("primeira.xlsx"));
    const QString second = m_folders.path(QStringLiteral("segunda.xlsx"));
    withDialog([&](TF_RelatorioExportar &d) {
        save(d, 0, first);
        QCOMPARE(messages(), QStringList(concluida));
        save(d, 0, second);
        QCOMPARE(messages(), QStringList(concluida));
    });
    // "Yes" to viewing (the default answer) opened each file in LibreOffice.
    QCOMPARE(m_programs->calls.size(), 2);
    QCOMPARE(m_programs->calls[0].first, QStringLiteral("soffice"));
    QCOMPARE(m_programs->calls[0].second, QStringList(first));
    QCOMPARE(m_programs->calls[1].second, QStringList(second));
    QCOMPARE(entries(m_folders.work()), QStringList({"primeira.xlsx", "segunda.xlsx"}));

    QString error;
    const QJsonObject firstBook = m_reader.read(first, &error);
    QVERIFY2(!firstBook.isEmpty(), qPrintable(error));
    const QJsonObject secondBook = m_reader.read(second, &error);
    QVERIFY2(!secondBook.isEmpty(), qPrintable(error));
    QCOMPARE(WorkbookReader::sheetNames(firstBook), QStringList({"Relatório", "Sheet2"}));
    QCOMPARE(WorkbookReader::sheetNames(secondBook), QStringList({"Relatório", "Sheet2", "Sheet3"}));
    for (const QJsonObject &book : {firstBook, secondBook}) {
        QCOMPARE(book[QStringLiteral("commaNumbers")].toInt(), 0);
        for (int sheet = 1; sheet < WorkbookReader::sheetNames(book).size(); ++sheet)
            QCOMPARE(WorkbookReader::cells(book, sheet), QJsonObject());
    }
    QCOMPARE(WorkbookReader::cells(secondBook, 0), WorkbookReader::cells(firstBook, 0));
}

void tst_RelatorioExportar::cells_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("type"); // openpyxl's: s text, n number, d date; "" no value
    QTest::addColumn<QVariant>("value");

    QTest::newRow("title: display label") << "A1"
                                          << "s" << QVariant("Valor");
    QTest::newRow("title: field name") << "B1"
                                       << "s" << QVariant("QTD");
    QTest::newRow("title: accented label") << "E1"
                                           << "s" << QVariant("Comissão");
    QTest::newRow("float") << "A2"
                           << "n" << QVariant(1234.5);
    QTest::newRow("integer") << "B2"
                             << "n" << QVariant(42.0);
    QTest::newRow("date") << "C2"
                          << "d" << QVariant("2026-12-15T00:00:00");
    QTest::newRow("text") << "D2"
                          << "s" << QVariant("Ação");
    QTest::newRow("Bcd with the calling form's format") << "E2"
                                                        << "s" << QVariant("1.234.567,50");
    QTest::newRow("null float") << "A3"
                                << "n" << QVariant(0.0);
    QTest::newRow("null integer") << "B3"
                                  << "n" << QVariant(0.0);
    QTest::newRow("null text") << "D3"
                               << "" << QVariant();
    QTest::newRow("null Bcd") << "E3"
                              << "" << QVariant();
    QTest::newRow("negative float") << "A4"
                                    << "n" << QVariant(-0.25);
    QTest::newRow("next day") << "C4"
                              << "d" << QVariant("2026-12-16T00:00:00");
    QTest::newRow("negative Bcd") << "E4"
                                  << "s" << QVariant("-0,50");
    QTest::newRow("nothing below") << "A5"
                                   << "" << QVariant();
    QTest::newRow("nothing beside") << "F1"
                                    << "" << QVariant();
}

void tst_RelatorioExportar::cells()
{
    REQUIRE_READER();
    QFETCH(QString, cell);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    if (m_cellsBook.isEmpty()) {
        // One workbook through the dialog serves every row; the folder is emptied after each.
        const QString file = m_folders.path(QStringLiteral("celulas.xlsx"));
        withDialog([&](TF_RelatorioExportar &d) { save(d, 0, file); });
        QCOMPARE(messages(), QStringList(concluida));
        QString error;
        m_cellsBook = m_reader.read(file, &error);
        QVERIFY2(!m_cellsBook.isEmpty(), qPrintable(error));
    }
    compareCell(WorkbookReader::cells(m_cellsBook, 0), cell, type, value);
}

void tst_RelatorioExportar::excelPathIsUsedAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("without an extension") << "relatorio";
    QTest::newRow("ending in .pdf") << "relatorio.pdf";
    QTest::newRow("ending in .xlsx") << "relatorio.xlsx";
}

void tst_RelatorioExportar::excelPathIsUsedAsTyped()
{
    QFETCH(QString, typed);
    withDialog([&](TF_RelatorioExportar &d) { save(d, 0, m_folders.path(typed)); });
    QCOMPARE(entries(m_folders.work()), QStringList(typed));
    QVERIFY(contents(m_folders.path(typed)).startsWith("PK")); // a zip package
    QCOMPARE(messages(), QStringList(concluida));
}

void tst_RelatorioExportar::pdfPathGetsTheSuffix_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("without an extension") << "relatorio"
                                          << "relatorio.pdf";
    QTest::newRow("ending in .pdf: twice") << "relatorio.pdf"
                                           << "relatorio.pdf.pdf";
    QTest::newRow("ending in .xlsx") << "relatorio.xlsx"
                                     << "relatorio.xlsx.pdf";
}

void tst_RelatorioExportar::pdfPathGetsTheSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, written);
    withDialog([&](TF_RelatorioExportar &d) { save(d, 1, m_folders.path(typed)); });
    QCOMPARE(entries(m_folders.work()), QStringList(written));
    QVERIFY(isPdf(m_folders.path(written)));
    QCOMPARE(messages(), QStringList(exportado));
    // The report keeps the settings of the export.
    QCOMPARE(m_report->report.deviceType(), QStringLiteral("PDFFile"));
    QCOMPARE(m_report->report.textFileName(), m_folders.path(written));
    QVERIFY(!m_report->report.showPrintDialog());
    QCOMPARE(m_programs->calls.size(), 0);
}

void tst_RelatorioExportar::fileChooser_data()
{
    QTest::addColumn<QString>("chosen"); // empty: cancelled
    QTest::addColumn<QString>("path");   // the text of caminho afterwards
    QTest::addColumn<QString>("pdf");    // what "PDF" writes then

    QTest::newRow("name without an extension gets xlsx") << "relatorio"
                                                         << "relatorio.xlsx"
                                                         << "relatorio.xlsx.pdf";
    QTest::newRow("name with an extension keeps it") << "relatorio.ods"
                                                     << "relatorio.ods"
                                                     << "relatorio.ods.pdf";
    QTest::newRow("cancelled keeps the typed path") << ""
                                                    << "digitado"
                                                    << "digitado.pdf";
}

void tst_RelatorioExportar::fileChooser()
{
    QFETCH(QString, chosen);
    QFETCH(QString, path);
    QFETCH(QString, pdf);
    QString askedExtension;
    TSaveDialog::setChooser([&](const TSaveDialog &dialog) -> std::optional<QString> {
        askedExtension = dialog.DefaultExt;
        if (chosen.isEmpty())
            return std::nullopt;
        return m_folders.path(chosen);
    });
    withDialog([&](TF_RelatorioExportar &d) {
        d.caminho->setText(m_folders.path(QStringLiteral("digitado")));
        d.b_arquivo->click();
        QCOMPARE(d.caminho->text(), m_folders.path(path));
        save(d, 1, d.caminho->text());
    });
    QCOMPARE(askedExtension, QStringLiteral("xlsx"));
    QCOMPARE(entries(m_folders.work()), QStringList(pdf));
}

void tst_RelatorioExportar::missingFolder_data()
{
    QTest::addColumn<int>("format");
    QTest::newRow("Excel") << 0;
    QTest::newRow("PDF") << 1;
}

// Nothing is written, the user is told which folder is missing, and the dialog goes on
// working: the next export to an existing folder succeeds.
void tst_RelatorioExportar::missingFolder()
{
    QFETCH(int, format);
    const QString folder = m_folders.path(QStringLiteral("nao-existe"));
    withDialog([&](TF_RelatorioExportar &d) {
        save(d, format, folder + QLatin1String("/relatorio"));
        save(d, format, m_folders.path(QStringLiteral("relatorio")));
    });
    const QString detail =
        QStringLiteral("A pasta \"%1\" não existe. Escolha uma pasta existente e exporte novamente.")
            .arg(folder);
    if (format == 0) {
        QCOMPARE(messages(),
                 QStringList({QLatin1String("information: ") + exporting::spreadsheetExportFailedMessage() +
                                  QLatin1String("\n\n") + detail,
                              concluida}));
        QCOMPARE(entries(m_folders.work()), QStringList({"relatorio"}));
    } else {
        // The PDF export's errors go to the application's exception event.
        QCOMPARE(m_exceptions, QStringList(detail));
        m_exceptions.clear();
        QCOMPARE(messages(), QStringList(exportado));
        QCOMPARE(entries(m_folders.work()), QStringList({"relatorio.pdf"}));
    }
}

QTEST_MAIN(tst_RelatorioExportar)
#include "tst_relatorioexportar.moc"
