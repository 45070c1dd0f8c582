// SPDX-License-Identifier: MIT
// Cancelling report VEN111's long work, on both backends: during its statements (stopped on
// the server), while its pages are laid out, while its PDF or its workbook is written. Each
// time no error window shows, the window is back as it was with its filters and says
// "Cancelado pelo usuário", an earlier file of the same name is untouched, no temporary file
// is left, and the next report runs on the same session. The print form's click guard holds
// while the work runs.
#include "U_Datamodule_Library.h"
#include "U_Detalhe.h"
#include "U_RComissoesFaturamentoLiquidacao.h"
#include "erpfixture.h"
#include "passthroughconnection.h"
#include "ven111detalhe.h"
#include "ven111fixture.h"
#include "ven111statements.h"

#include "core/floatformat.h"
#include "core/progress.h"
#include "db/database.h"
#include "db/databaseerror.h"
#include "db/query.h"
#include "db/session.h"
#include "report/printerdevice.h"
#include "report/report.h"
#include "ui/messagedialog.h"
#include "ui/printanswer.h"
#include "ui/progresswindow.h"
#include "ui/widgets/dateedit.h"
#include "ui/widgets/speedbutton.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using Stage = core::Progress::Stage;
using ui::ProgressWindow;

namespace {

// The report's session, whose listing first runs a statement far too long to finish on the
// same server: the report's statement as a large database would make it, for the cancel to
// stop there.
class LongListing : public PassThroughConnection
{
public:
    using PassThroughConnection::PassThroughConnection;

    db::ResultSet execute(const QString &sql, const db::ParamValues &params) override
    {
        if (slow && sql == slowSql.join(QLatin1Char('\n'))) {
            ++listings;
            runEndlessCount(QStringLiteral("kavra_fin.conta_corrente_agente"));
        }
        return PassThroughConnection::execute(sql, params);
    }

    std::atomic<bool> slow = false;
    QStringList slowSql = ven111::qRelatorioSql(); // the statement made long
    std::atomic<int> listings = 0;
};

QByteArray contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

class tst_ReportCancel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cancelDuringTheStatements();
    void cancelDuringTheLayout();
    void cancelWhilePrinting();
    void cancelWhileWritingThePdf();
    void cancelWhileWritingTheWorkbook();
    void cancelTheDrillDownLists();
    void cancelWhileWaitingForTheRestOfTheLists();

private:
    // The form still as the test filled it, saying it was cancelled, with no error shown.
    void checkBackAsItWas(TF_RComissoesFaturamentoLiquidacao &form);
    // The next report runs on the same session.
    void checkNextRunWorks(TF_RComissoesFaturamentoLiquidacao &form);
    // Writes the earlier file that a cancel must keep; false when it could not.
    static bool writeOldFile(const QString &file);
    // Only the earlier file, as it was, is in the folder.
    void checkOldFileKept(const QString &file);

    ErpFixture m_erp;
    std::shared_ptr<LongListing> m_session;
    db::ConnectionHandle m_handle = nullptr;
    std::unique_ptr<TDataModule_Library> m_data;
    std::unique_ptr<TF_RComissoesFaturamentoLiquidacao> m_form;
    QTemporaryDir m_folder;
    QString m_printTo;                // where the printer's dialog sends the pages; empty: it is cancelled
    bool m_printToChosenFile = false; // the dialog's file is one a person chose there
};

void tst_ReportCancel::initTestCase()
{
    report::PrinterDevice::install(); // as the module does when it loads
    ui::MessageDialog::setNonInteractive(true);
    m_erp.admin(ven111Fixture);
    const db::ConnectionHandle gerente = m_erp.openSession(QStringLiteral("GERENTE"));
    ErpFixture::rows(m_erp.connection(gerente), QStringLiteral("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(1); END;"));
    m_session = std::make_shared<LongListing>(db::Session::defaultSession().connectionFor(gerente));
    m_handle = db::Session::defaultSession().registerConnection(m_session);
    m_data = std::make_unique<TDataModule_Library>();
    m_data->Database1->setHandle(m_handle);
    report::PrinterDevice::setDialogHook(
        [this](QPrinter &printer, const report::PrinterDevice::DialogRequest &) {
            if (m_printTo.isEmpty())
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(m_printTo);
            if (m_printToChosenFile)
                report::PrinterDevice::replaceFileWhenComplete();
            return true;
        });
}

void tst_ReportCancel::init()
{
    ui::MessageDialog::clearRecords();
    ProgressWindow::takeRecords();
    m_printTo.clear();
    m_printToChosenFile = false;
    m_session->slow = false;
    m_session->slowSql = ven111::qRelatorioSql();
    m_session->listings = 0;
    m_form = std::make_unique<TF_RComissoesFaturamentoLiquidacao>();
    m_form->show();
    m_form->edtDataFatIni->setDate(QDate(2026, 11, 1));
    m_form->edtDataFatFim->setDate(QDate(2026, 11, 30));
}

void tst_ReportCancel::cleanup()
{
    ProgressWindow::setCancelWhen({});
    ui::PrintAnswer::setWorkbookFile(QString());
    m_form.reset();
    const QDir folder(m_folder.path());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

void tst_ReportCancel::checkBackAsItWas(TF_RComissoesFaturamentoLiquidacao &form)
{
    QVERIFY(ui::MessageDialog::records().isEmpty()); // no error window, no message
    QCOMPARE(form.L_StatusLinha->text(), QStringLiteral("Cancelado pelo usuário"));
    QVERIFY(!form.L_StatusLinha->isHidden());
    QCOMPARE(form.edtDataFatIni->date(), QDate(2026, 11, 1));
    QCOMPARE(form.edtDataFatFim->date(), QDate(2026, 11, 30));
    QVERIFY(!form.botaoClicado());
}

void tst_ReportCancel::checkNextRunWorks(TF_RComissoesFaturamentoLiquidacao &form)
{
    ProgressWindow::setCancelWhen({});
    m_session->slow = false;
    m_printTo.clear();
    ui::PrintAnswer::setWorkbookFile(QString());
    form.B_Imprime->click();
    QVERIFY(ui::MessageDialog::records().isEmpty());
    QVERIFY(form.Q_Relatorio->isActive());
    QVERIFY(form.Q_Relatorio->recordCount() > 0);
    // The new click cleared it; on a standby the line says where the report was read.
    if (ServerFixture::onStandby())
        QVERIFY2(form.L_StatusLinha->text().startsWith(QStringLiteral("Lido numa réplica")),
                 qPrintable(form.L_StatusLinha->text()));
    else
        QVERIFY(form.L_StatusLinha->isHidden());
}

bool tst_ReportCancel::writeOldFile(const QString &file)
{
    QFile old(file);
    return old.open(QIODevice::WriteOnly) && old.write("o arquivo anterior") > 0 && old.flush();
}

void tst_ReportCancel::checkOldFileKept(const QString &file)
{
    QCOMPARE(contents(file), QByteArray("o arquivo anterior"));
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(file).fileName()});
}

void tst_ReportCancel::cancelDuringTheStatements()
{
    m_session->slow = true;
    int secondClicks = 0;
    ProgressWindow::setCancelWhen([&](const ProgressWindow::Record &r) {
        if (r.stage != Stage::Statement || r.elapsed < 300)
            return false;
        // The statement runs off this thread and the events go on meanwhile: a second click
        // of the same button is dropped by the form's guard.
        if (secondClicks++ == 0)
            m_form->B_Imprime->click();
        return true;
    });
    m_form->B_Imprime->click();
    QVERIFY(secondClicks > 0);
    QCOMPARE(m_session->listings.load(), 1);
    QVERIFY(!m_form->Q_Relatorio->isActive());
    checkBackAsItWas(*m_form);
    checkNextRunWorks(*m_form);
}

void tst_ReportCancel::cancelDuringTheLayout()
{
    const QString pdf = m_folder.filePath(QStringLiteral("relatorio.pdf"));
    QVERIFY(writeOldFile(pdf));
    m_printTo = pdf;
    ProgressWindow::setCancelWhen(
        [](const ProgressWindow::Record &r) { return r.stage == Stage::Layout && r.done >= 1; });
    m_form->B_Imprime->click();
    QVERIFY(ProgressWindow::takeRecords().constLast().text.startsWith(QStringLiteral("Montando a página 1")));
    checkBackAsItWas(*m_form);
    checkOldFileKept(pdf);
    checkNextRunWorks(*m_form);
}

// Cancelar while the pages go to the printer, here the print dialog's print to a file a
// person chose: the job is dropped (QPrinter::abort) once under way, its pages going to a
// file beside the target; the file that was there is untouched and no part of the new one is
// left beside it.
void tst_ReportCancel::cancelWhilePrinting()
{
    const QString pdf = m_folder.filePath(QStringLiteral("relatorio.pdf"));
    QVERIFY(writeOldFile(pdf));
    m_printTo = pdf;
    m_printToChosenFile = true;
    QStringList underWay;
    ProgressWindow::setCancelWhen([&](const ProgressWindow::Record &r) {
        if (r.stage != Stage::Printing || r.done < 1)
            return false;
        underWay =
            QDir(m_folder.path()).entryList({QStringLiteral(".ven111-*.part")}, QDir::Files | QDir::Hidden);
        return true;
    });
    m_form->B_Imprime->click();
    QVERIFY(ProgressWindow::takeRecords().constLast().text.startsWith(QStringLiteral("Imprimindo: 1 de ")));
    QCOMPARE(underWay.size(), 1);
    checkBackAsItWas(*m_form);
    checkOldFileKept(pdf);
    // The next print to the same file replaces it whole.
    ProgressWindow::setCancelWhen({});
    m_form->B_Imprime->click();
    QVERIFY(ui::MessageDialog::records().isEmpty());
    QVERIFY(contents(pdf).startsWith("%PDF-"));
    QCOMPARE(QDir(m_folder.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("relatorio.pdf")});
    checkNextRunWorks(*m_form);
}

void tst_ReportCancel::cancelWhileWritingThePdf()
{
    m_form->B_Imprime->click(); // the statements run; the print dialog is cancelled
    QVERIFY(m_form->Q_Relatorio->isActive());
    const QString pdf = m_folder.filePath(QStringLiteral("relatorio.pdf"));
    QVERIFY(writeOldFile(pdf));
    ProgressWindow::setCancelWhen(
        [](const ProgressWindow::Record &r) { return r.stage == Stage::Pdf && r.done >= 1; });
    ProgressWindow::takeRecords();
    QVERIFY_THROWS_EXCEPTION(core::Cancelled, m_form->exportar_pdf(m_form->m_relatorio.get(), pdf));
    QVERIFY(
        ProgressWindow::takeRecords().constLast().text.startsWith(QStringLiteral("Gravando o PDF: 1 de ")));
    QVERIFY(ui::MessageDialog::records().size() <= 1); // at most the question before replacing
    ui::MessageDialog::clearRecords();
    checkOldFileKept(pdf);
    // The export leaves the report set to its PDF without a print dialog, as it always has;
    // the next run prints as the window does.
    m_form->m_relatorio->setShowPrintDialog(true);
    checkNextRunWorks(*m_form);
}

void tst_ReportCancel::cancelWhileWritingTheWorkbook()
{
    const QString xlsx = m_folder.filePath(QStringLiteral("relatorio.xlsx"));
    QVERIFY(writeOldFile(xlsx));
    // As a batch run asks for the workbook beside the print.
    ui::PrintAnswer::setWorkbookFile(xlsx);
    ProgressWindow::setCancelWhen(
        [](const ProgressWindow::Record &r) { return r.stage == Stage::Workbook && r.done >= 1; });
    m_form->B_Imprime->click();
    checkBackAsItWas(*m_form);
    checkOldFileKept(xlsx);
    checkNextRunWorks(*m_form);
}

// The Detalhe window's lists, read under the progress window: Cancelar in the first one's
// statement stops it on the server, neither list opens, and the next drill-down works.
void tst_ReportCancel::cancelTheDrillDownLists()
{
    m_form->B_Imprime->click(); // the report's statements, whose parameters the lists take
    QVERIFY(m_form->Q_Relatorio->isActive());
    m_session->slowSql = ven111::drillFaturadoSql();
    m_session->slow = true;
    ProgressWindow::setCancelWhen(
        [](const ProgressWindow::Record &r) { return r.stage == Stage::List && r.elapsed >= 300; });
    db::Query faturado, recebido;
    QVERIFY_THROWS_EXCEPTION(core::Cancelled,
                             ven111::abreDetalhe(faturado, recebido, *m_form->Q_Relatorio, {}));
    QCOMPARE(m_session->listings.load(), 1);
    QVERIFY(!faturado.isActive());
    QVERIFY(!recebido.isActive());
    QVERIFY(ui::MessageDialog::records().isEmpty());
    ProgressWindow::setCancelWhen({});
    m_session->slow = false;
    ven111::abreDetalhe(faturado, recebido, *m_form->Q_Relatorio, {});
    QVERIFY(faturado.recordCount() > 0);
    QVERIFY(recebido.recordCount() > 0);
}

// The Detalhe window shown with its first rows, the rest of the received list still being read
// (its statement made long): a search waits for it under the progress window, whose Cancelar
// stops the statement on the server. The search does not happen, no error shows, the lists keep
// what they had and the status line says it was cancelled; a later search reads the rest again.
void tst_ReportCancel::cancelWhileWaitingForTheRestOfTheLists()
{
    m_form->B_Imprime->click();
    QVERIFY(m_form->Q_Relatorio->isActive());
    m_session->slowSql = ven111::drillRecebidoSql();
    m_session->slow = true;
    const int antes = TF_Detalhe::primeirasLinhas();
    TF_Detalhe::setPrimeirasLinhas(1);
    const auto volta = qScopeGuard([antes] { TF_Detalhe::setPrimeirasLinhas(antes); });
    ven111::ConsultasDetalhe consultas(*m_form->Q_Relatorio, {});
    TF_Detalhe janela;
    janela.Carrega(QStringLiteral("Total Geral"), consultas.secoes());
    QCOMPARE(janela.modelo(1)->rowCount(), 1);
    // Cancelar once the list's own statement runs: before it, the totals may still be read,
    // for as long as the machine takes.
    ProgressWindow::setCancelWhen([this](const ProgressWindow::Record &r) {
        return r.stage == Stage::List && m_session->listings.load() >= 1;
    });
    QVERIFY_THROWS_EXCEPTION(core::Cancelled, janela.procura(QStringLiteral("Carla")));
    ProgressWindow::setCancelWhen({});
    QCOMPARE(m_session->listings.load(), 1);
    QCOMPARE(janela.modelo(1)->rowCount(), 1);
    QVERIFY(!janela.completo());
    QVERIFY2(janela.L_Status->text().contains(QStringLiteral("Cancelado pelo usuário")),
             qPrintable(janela.L_Status->text()));
    QVERIFY(ui::MessageDialog::records().isEmpty());
    // Again, at its own pace: every row, and the totals of those rows.
    m_session->slow = false;
    QVERIFY(janela.procura(QStringLiteral("Carla")));
    QVERIFY(janela.completo());
    const TDetalheModelo &m = *janela.modelo(1);
    QVERIFY(m.rowCount() > 1);
    for (int c = 0; c < m.columnCount(); ++c)
        if (m.colunas().at(c).soma)
            QCOMPARE(m.textoTotal(c), core::formatFloat(m.colunas().at(c).formato, m.somaDasLinhas(c)));
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

QTEST_MAIN(tst_ReportCancel)
#include "tst_reportcancel.moc"
