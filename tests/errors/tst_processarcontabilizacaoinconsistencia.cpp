// SPDX-License-Identifier: MIT
// The review of the accounting inconsistencies that follows an error of the server's online
// accounting: what the server records for this session is listed, printed and cleared.
#include "U_Datamodule_Library.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "U_Rotinas_Banco.h"
#include "erpfixture.h"
#include "pdftext.h"
#include "windowdriver.h"

#include "core/dateformat.h"
#include "core/error.h"
#include "core/formatsettings.h"
#include "db/database.h"
#include "db/databaseerror.h"
#include "db/query.h"
#include "report/pagelist.h"
#include "report/pagesearch.h"
#include "report/printerdevice.h"
#include "report/report.h"
#include "ui/application.h"
#include "ui/messagedialog.h"
#include "ui/widgets/datagrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using Janela = TF_ProcessarContabilizacaoInconsistencia;

// A problem of a failed posting, waiting on the server for user TESTE's session to record it.
QString pendente(int id, int empresa, const QString &data, const QString &chave, const QString &especie,
                 const QString &documento, const QString &descricao)
{
    return QStringLiteral(
               "insert into kavra_fis.inconsistencia_pendente (id, username, codigo_empresa, data, chave, "
               "especie, documento, descricao_erro) values (%1, 'TESTE', %2, to_date('%3', 'YYYY-MM-DD'), "
               "'%4', '%5', '%6', '%7')")
        .arg(id)
        .arg(empresa)
        .arg(data, chave, especie, documento, descricao);
}

QString withoutBlanks(QString text)
{
    return text.remove(QRegularExpression("\\s"));
}

// The grid's line `row` as its cells read, joined with '|'.
QString gridLine(ui::DataGrid &grid, int row, int columns)
{
    QStringList cells;
    for (int column = 0; column < columns; ++column)
        cells << grid.model()->index(row, column).data().toString();
    return cells.join('|');
}

} // namespace

Q_DECLARE_METATYPE(TJanelaInconsistencias)

class tst_ProcessarContabilizacaoInconsistencia : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void noInconsistencyShowsNothingAndStillClears();
    void severalListedByDateThenKind();
    void longDescriptionCutInGridWholeInPrint();
    void printedListIsSearchedLikeAnyReport();
    void failureOfTheWindowStillClears_data();
    void failureOfTheWindowStillClears();
    void failureOfTheRecordingLeavesAtOnce();
    void nonInteractiveRecordsTheList();

private:
    int rows(const QString &table);
    void processDeferredDeletes();

    ErpFixture m_erp;
    db::ConnectionHandle m_handle = nullptr;
    std::unique_ptr<TDataModule_Library> m_data;
    std::unique_ptr<ui::Application> m_application;
};

void tst_ProcessarContabilizacaoInconsistencia::initTestCase()
{
    report::PrinterDevice::install(); // as the module does when it loads
    core::formatSettings().shortDateFormat = "dd/mm/yyyy";
    // The server's clock runs three days ahead, so its date cannot pass for this computer's.
    m_erp.setClockOffset(3 * 24 * 3600);
    m_erp.admin({"insert into kavra_fis.empresa (codigo_empresa, razao_social) values (1, 'Kavra Comercio de "
                 "Alimentos')",
                 "insert into kavra.usuario_empresa (username, codigo_empresa) values ('TESTE', 1)"});
    m_handle = m_erp.openSession();
    m_data = std::make_unique<TDataModule_Library>();
    m_data->Database1->setHandle(m_handle);
    m_data->SetEmpresa(1);
    m_application = std::make_unique<ui::Application>();
}

void tst_ProcessarContabilizacaoInconsistencia::init()
{
    ui::MessageDialog::setNonInteractive(false);
    ui::MessageDialog::clearRecords();
}

void tst_ProcessarContabilizacaoInconsistencia::cleanup()
{
    report::PrinterDevice::setDialogHook({});
    processDeferredDeletes();
    QVERIFY(F_ProcessarContabilizacaoInconsistencia.isNull());
    m_erp.admin({"delete from kavra_fis.inconsistencia_pendente"});
}

int tst_ProcessarContabilizacaoInconsistencia::rows(const QString &table)
{
    return ErpFixture::rows(m_erp.connection(m_handle), "select count(*) from " + table).toInt();
}

void tst_ProcessarContabilizacaoInconsistencia::processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_ProcessarContabilizacaoInconsistencia::noInconsistencyShowsNothingAndStillClears()
{
    WindowDriver driver;
    int created = 0;
    // The accounting leaves a problem for this user only after the recording: the list is
    // empty, and the reset must still take the problem away.
    ProcessarInconsistenciasContabeis([&] {
        ++created;
        m_erp.admin({pendente(1, 1, "2026-12-01", "1", "NF", "1", "Depois da gravação")});
        return new Janela;
    });
    QCOMPARE(created, 1);
    QVERIFY(driver.displays().isEmpty());
    QCOMPARE(rows("kavra_fis.inconsistencia_pendente"), 0);
    QCOMPARE(rows("kavra_fis.inconsistencia_contabilizacao"), 0);
}

void tst_ProcessarContabilizacaoInconsistencia::severalListedByDateThenKind()
{
    m_erp.admin({
        pendente(1, 1, "2026-12-10", "30", "NF", "300", "Terceira data"),
        pendente(2, 1, "2026-12-03", "10", "NF-e", "100", "Primeira data, espécie NF-e"),
        pendente(3, 2, "2026-12-03", "11", "CT-e", "101", "Primeira data, espécie CT-e"),
        pendente(4, 1, "2026-12-05", "20", "Duplicata", "200", "Segunda data"),
    });
    WindowDriver driver;
    QStringList lines;
    QString footer;
    QStringList titles;
    QList<int> widths;
    driver.onDisplay("F_ProcessarContabilizacaoInconsistencia", [&](QWidget &window) {
        auto &form = static_cast<Janela &>(window);
        QVERIFY(form.isModal());
        QCOMPARE(form.windowTitle(), QString("Inconsistências Contábeis"));
        QCOMPARE(form.B_Imprime->text(), QString("&Imprime"));
        QCOMPARE(form.B_Imprime->toolTip(), QString("Imprimir o relatório"));
        ui::DataGrid &grid = *form.cxGrid1DBTableView1;
        QCOMPARE(grid.horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
        for (int column = 0; column < grid.columnCount(); ++column) {
            titles << grid.model()->headerData(column, Qt::Horizontal).toString();
            widths << grid.columnWidth(column);
        }
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            lines << gridLine(grid, row, 6);
        footer = form.cxGrid1DBTableView1Footer->text();
        WindowDriver::saveShot(form, "revisao.png");
    });

    ProcessarInconsistenciasContabeis();

    QCOMPARE(driver.displays(), QStringList({"F_ProcessarContabilizacaoInconsistencia"}));
    QCOMPARE(titles, QStringList({"Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição"}));
    QCOMPARE(widths.mid(0, 5), QList<int>({76, 74, 69, 126, 146}));
    QCOMPARE(lines, QStringList({
                        "2|03/12/2026|11|CT-e|101|Primeira data, espécie CT-e",
                        "1|03/12/2026|10|NF-e|100|Primeira data, espécie NF-e",
                        "1|05/12/2026|20|Duplicata|200|Segunda data",
                        "1|10/12/2026|30|NF|300|Terceira data",
                    }));
    QCOMPARE(footer, QString("Total:4"));
    QCOMPARE(rows("kavra_fis.inconsistencia_contabilizacao"), 0);
    QCOMPARE(rows("kavra_fis.inconsistencia_pendente"), 0);
}

// The engine's find works on this report's pages as on VEN111's: accents and case ignored,
// the whole description wrapped over lines found line by line.
void tst_ProcessarContabilizacaoInconsistencia::printedListIsSearchedLikeAnyReport()
{
    m_erp.admin({
        pendente(1, 1, "2026-12-04", "40", "NF", "400", "Lançamento sem contrapartida na conta 1.234,56"),
        pendente(2, 1, "2026-12-02", "41", "NF-e", "401", "LANÇAMENTO DUPLICADO"),
    });
    WindowDriver driver;
    std::shared_ptr<const report::PageList> pages;
    driver.onDisplay("F_ProcessarContabilizacaoInconsistencia",
                     [&](QWidget &window) { pages = static_cast<Janela &>(window).Relatorio->generate(); });
    ProcessarInconsistenciasContabeis();
    QVERIFY(pages);
    const auto hits = [&](const QString &pattern, bool wholeWord = false) {
        report::PageSearch search(pages, report::TextMatcher(pattern, {false, wholeWord}));
        search.run();
        return search.total();
    };
    QCOMPARE(hits("lancamento"), 2);
    QCOMPARE(hits("1.234,56"), 1);
    QCOMPARE(hits("nf", true), 2); // "NF", and the "NF" of "NF-e": a hyphen ends a word
    QCOMPARE(hits("inexistente"), 0);
}

void tst_ProcessarContabilizacaoInconsistencia::longDescriptionCutInGridWholeInPrint()
{
    if (!hasPdfToText())
        QSKIP("pdftotext (poppler-utils) is not installed; it reads the printed report back");
    QStringList words;
    for (int i = 1; i <= 60; ++i)
        words << QString("conta%1").arg(i);
    const QString longa = "Lançamento sem contrapartida: " + words.join(' ');
    QVERIFY(longa.size() > 400);
    m_erp.admin({
        pendente(1, 1, "2026-12-04", "40", "NF", "400", longa),
        pendente(2, 1, "2026-12-02", "41", "NF", "401", "Curta"),
    });

    QTemporaryDir dir;
    QStringList files;
    QList<report::PrinterDevice::DialogRequest> asked;
    report::PrinterDevice::setDialogHook(
        [&](QPrinter &printer, const report::PrinterDevice::DialogRequest &request) {
            asked << request;
            files << dir.filePath(QString("impresso%1.pdf").arg(files.size() + 1));
            printer.setOutputFileName(files.last());
            return true;
        });
    WindowDriver driver;
    QString cell;
    driver.onDisplay("F_ProcessarContabilizacaoInconsistencia", [&](QWidget &window) {
        auto &form = static_cast<Janela &>(window);
        cell = form.cxGrid1DBTableView1->model()->index(1, 5).data().toString();
        // Printing twice: both carry the same header lines.
        form.B_Imprime->click();
        form.B_Imprime->click();
    });

    ProcessarInconsistenciasContabeis();

    QCOMPARE(driver.displays(), QStringList({"F_ProcessarContabilizacaoInconsistencia"}));
    QCOMPARE(cell, longa.left(250));
    QCOMPARE(asked.size(), 2);
    WindowDriver::saveFile(files.first(), "inconsistencias.pdf");
    QCOMPARE(asked.first().documentName, QString("Relação Inconsistências Contabilização"));
    const QString today = core::dateToStr(DataHoraServidor().date());
    QVERIFY(today != core::dateToStr(QDate::currentDate()));
    for (const QString &file : std::as_const(files)) {
        const QString text = pdfText(file);
        QVERIFY2(!text.isEmpty(), qPrintable(file));
        const QString compact = withoutBlanks(text);
        QVERIFY2(compact.contains(withoutBlanks(longa)), qPrintable(text));
        QVERIFY2(compact.contains("RelaçãoInconsistênciasContabilização"), qPrintable(text));
        QVERIFY2(compact.contains("Empresa:KAVRACOMERCIODEALIMENTOS"), qPrintable(text));
        QVERIFY2(compact.contains("Período:" + today + "a" + today), qPrintable(text));
        QVERIFY2(compact.contains("EmpresaDataChaveEspécieDocumentoDescrição"), qPrintable(text));
        // By date: the short one first.
        QVERIFY2(compact.indexOf("02/12/202641NF401Curta") >= 0, qPrintable(text));
        QVERIFY(compact.indexOf("02/12/2026") < compact.indexOf("04/12/2026"));
        // The description wraps: it takes several lines of the page.
        QVERIFY(text.split('\n').filter("conta").size() >= 4);
    }
    QCOMPARE(rows("kavra_fis.inconsistencia_contabilizacao"), 0);
}

void tst_ProcessarContabilizacaoInconsistencia::failureOfTheWindowStillClears_data()
{
    QTest::addColumn<TJanelaInconsistencias>("criar");
    QTest::addColumn<QString>("failure");
    QTest::newRow("window cannot be created")
        << TJanelaInconsistencias([]() -> Janela * { throw core::Error("A janela não pôde ser criada."); })
        << "A janela não pôde ser criada.";
    QTest::newRow("list cannot be read") << TJanelaInconsistencias([] {
        auto *window = new Janela;
        window->Q_Inconsistencia->setSql(QStringList{"select * from kavra_fis.tabela_inexistente"});
        return window;
    }) << "ORA-00942";
}

void tst_ProcessarContabilizacaoInconsistencia::failureOfTheWindowStillClears()
{
    QFETCH(TJanelaInconsistencias, criar);
    QFETCH(QString, failure);
    m_erp.admin({pendente(1, 1, "2026-12-01", "1", "NF", "1", "Registrada antes da falha")});
    WindowDriver driver;
    QString message;
    try {
        ProcessarInconsistenciasContabeis(criar);
    } catch (const core::Error &error) {
        message = error.message();
    }
    QVERIFY2(message.contains(failure), qPrintable(message));
    QVERIFY(driver.displays().isEmpty());
    QCOMPARE(rows("kavra_fis.inconsistencia_contabilizacao"), 0);
    QCOMPARE(rows("kavra_fis.inconsistencia_pendente"), 0);
}

void tst_ProcessarContabilizacaoInconsistencia::failureOfTheRecordingLeavesAtOnce()
{
    m_erp.admin({pendente(1, 1, "2026-12-01", "1", "NF", "1", "Não registrada")});
    m_data->Database1->setHandle(nullptr);
    const auto restore = qScopeGuard([this] { m_data->Database1->setHandle(m_handle); });
    int created = 0;
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, ProcessarInconsistenciasContabeis([&] {
                                 ++created;
                                 return new Janela;
                             }));
    QCOMPARE(created, 0);
}

void tst_ProcessarContabilizacaoInconsistencia::nonInteractiveRecordsTheList()
{
    ui::MessageDialog::setNonInteractive(true);
    m_erp.admin({
        pendente(1, 1, "2026-12-04", "40", "NF", "400", "Centro de custo inativo"),
        pendente(2, 1, "2026-12-02", "41", "CT-e", "401", "Conta contábil não informada"),
    });
    WindowDriver driver;
    ProcessarInconsistenciasContabeis();
    QVERIFY(driver.displays().isEmpty());
    const QList<ui::MessageDialog::Record> records = ui::MessageDialog::takeRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().kind, ui::MessageDialog::Error);
    QCOMPARE(records.first().text, QString("Inconsistências Contábeis\n"
                                           "1 | 02/12/2026 | 41 | CT-e | 401 | Conta contábil não informada\n"
                                           "1 | 04/12/2026 | 40 | NF | 400 | Centro de custo inativo\n"
                                           "Total:2"));
    QCOMPARE(rows("kavra_fis.inconsistencia_contabilizacao"), 0);
}

QTEST_MAIN(tst_ProcessarContabilizacaoInconsistencia)
#include "tst_processarcontabilizacaoinconsistencia.moc"
