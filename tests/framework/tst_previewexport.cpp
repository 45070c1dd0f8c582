// SPDX-License-Identifier: MIT
// The preview's Exportar over the report engine's fixture: what the save dialog offers (PDF
// only for a report without a workbook, both with one) in the module's language, the file
// written through the print form's steps (the question before replacing a file, the atomic
// write, the messages), and a workbook that fails.
#include "reportfixture.h"

#include "SaveDialog.h"
#include "U_Preview.h"
#include "export/exporterror.h"
#include "export/exportpath.h"
#include "export/workbooklayout.h"
#include "export/xlsxfile.h"
#include "report/viewer.h"
#include "ui/application.h"
#include "ui/messagedialog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using fixture::Fixture;
using fixture::row;
using fixture::Rows;

namespace {

// A workbook of one cell, or one that fails as a full temporary folder would.
class OneCellWorkbook : public exporting::WorkbookLayout
{
public:
    bool fail = false;
    int written = 0;

    void writeWorkbook(const QString &path) override
    {
        ++written;
        exporting::XlsxFile file(path);
        exporting::XlsxSheet sheet = file.addSheet(QStringLiteral("Folha"));
        sheet.writeNumber(0, 0, 42);
        if (fail)
            throw exporting::ExportError(exporting::ExportError::Reason::WorkbookFailed,
                                         QStringLiteral("Não foi possível montar a planilha (teste)."));
        file.commit();
    }
};

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList messages()
{
    QStringList texts;
    for (const ui::MessageDialog::Record &r : ui::MessageDialog::takeRecords())
        texts << r.text;
    return texts;
}

} // namespace

class tst_PreviewExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void offers_data();
    void offers();
    void pdfOfThePagesShown();
    void replacingAsksFirst();
    void workbookFailureIsToldAndKeepsTheFile();
    void cancelledWritesNothing();

private:
    void open();
    // Clicks Exportar with the save dialog answered by `path` (nothing: cancelled).
    void exportTo(const std::optional<QString> &path);

    ui::Application *m_app = nullptr;
    QStringList m_exceptions;
    std::unique_ptr<Fixture> m_report;
    std::unique_ptr<TF_Preview> m_form;
    QTemporaryDir m_dir;
    QStringList m_filters;
    QStringList m_titles;
};

void tst_PreviewExport::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_app = new ui::Application(this);
    m_app->setOnException(
        [this](QObject *, const std::exception &error) { m_exceptions << ui::exceptionMessage(error); });
}

void tst_PreviewExport::init()
{
    m_exceptions.clear();
    m_filters.clear();
    m_titles.clear();
    ui::MessageDialog::clearRecords();
    Rows rows;
    for (int i = 0; i < 30; ++i)
        rows.append(row(1 + i / 15, QStringLiteral("%1 Agente").arg(i / 5), 5, 100 + i, 1));
    m_report = std::make_unique<Fixture>(rows);
    m_form = std::make_unique<TF_Preview>();
}

void tst_PreviewExport::cleanup()
{
    TSaveDialog::setChooser({});
    ui::MessageDialog::setLanguage(1);
    m_form.reset();
    m_report.reset();
}

void tst_PreviewExport::open()
{
    m_form->ppViewer1->setReport(&m_report->report);
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTRY_VERIFY(m_form->ppViewer1->pages() && m_form->ppViewer1->pages()->isComplete());
}

void tst_PreviewExport::exportTo(const std::optional<QString> &path)
{
    TSaveDialog::setChooser([this, path](const TSaveDialog &dialog) {
        m_filters << dialog.Filter;
        m_titles << dialog.Title;
        return path;
    });
    m_form->B_Exportar->click();
}

void tst_PreviewExport::offers_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("workbook");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::newRow("Portuguese, PDF only") << 1 << false << "Exportar relatório"
                                          << "Documento PDF (*.pdf)";
    QTest::newRow("Portuguese, with a workbook") << 1 << true << "Exportar relatório"
                                                 << "Documento PDF (*.pdf);;Planilha do Excel (*.xlsx)";
    QTest::newRow("Spanish, with a workbook") << 2 << true << "Exportar informe"
                                              << "Documento PDF (*.pdf);;Hoja de cálculo de Excel (*.xlsx)";
    QTest::newRow("English, PDF only") << 3 << false << "Export report"
                                       << "PDF document (*.pdf)";
}

void tst_PreviewExport::offers()
{
    QFETCH(int, language);
    QFETCH(bool, workbook);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    OneCellWorkbook layout;
    if (workbook)
        m_form->setWorkbookLayout(&layout);
    ui::MessageDialog::setLanguage(language);
    open();
    exportTo(std::nullopt);
    QCOMPARE(m_titles, QStringList{title});
    QCOMPARE(m_filters, QStringList{filter});
    QCOMPARE(m_exceptions, QStringList());
}

// The pages on the screen, not a second run of the report; a name typed without an
// extension gets ".pdf". A report without a workbook gets a PDF whatever the name.
void tst_PreviewExport::pdfOfThePagesShown()
{
    int generations = 0;
    m_report->report.setBeforePrint([&generations](report::Report &) { ++generations; });
    open();
    QCOMPARE(generations, 1);
    exportTo(m_dir.filePath("relatorio"));
    QCOMPARE(m_exceptions, QStringList());
    QCOMPARE(messages(), QStringList{"Relatório exportado com sucesso"});
    QVERIFY(contents(m_dir.filePath("relatorio.pdf")).startsWith("%PDF-"));
    QCOMPARE(generations, 1);
}

// As the print form's exports: the question before replacing a file; answered (the default
// Yes here), the new file replaces the old whole.
void tst_PreviewExport::replacingAsksFirst()
{
    OneCellWorkbook layout;
    m_form->setWorkbookLayout(&layout);
    open();
    const QString path = m_dir.filePath("existente.xlsx");
    {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    exportTo(path);
    QCOMPARE(messages(),
             QStringList({"O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?",
                          "Relatório exportado com sucesso"}));
    QCOMPARE(layout.written, 1);
    QVERIFY(contents(path).startsWith("PK"));
}

void tst_PreviewExport::workbookFailureIsToldAndKeepsTheFile()
{
    OneCellWorkbook layout;
    layout.fail = true;
    m_form->setWorkbookLayout(&layout);
    open();
    const QString path = m_dir.filePath("falha.xlsx");
    exportTo(path);
    QCOMPARE(messages(), QStringList{exporting::spreadsheetExportFailedMessage() +
                                     "\n\nNão foi possível montar a planilha (teste)."});
    QVERIFY(!QFile::exists(path));
    QCOMPARE(m_exceptions, QStringList());
}

void tst_PreviewExport::cancelledWritesNothing()
{
    OneCellWorkbook layout;
    m_form->setWorkbookLayout(&layout);
    open();
    const QStringList before = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
    exportTo(std::nullopt);
    QCOMPARE(layout.written, 0);
    QCOMPARE(messages(), QStringList());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), before);
}

QTEST_MAIN(tst_PreviewExport)
#include "tst_previewexport.moc"
