// SPDX-License-Identifier: MIT
#include "batchrun.h"

#include "batchburstrun.h"
#include "batchperiod.h"
#include "batchtarget.h"
#include "modulelibrary.h"

#include "core/wholefile.h"

#include "core/progress.h"
#include "ui/application.h"
#include "ui/messagedialog.h"

#include "ui/printanswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QWidget>

#include <optional>

namespace host {

namespace {

QString kindName(ui::MessageDialog::Kind kind)
{
    switch (kind) {
    case ui::MessageDialog::Warning:
        return QStringLiteral("Aviso");
    case ui::MessageDialog::Error:
        return QStringLiteral("Erro");
    case ui::MessageDialog::Information:
        return QStringLiteral("Informação");
    case ui::MessageDialog::Confirmation:
        return QStringLiteral("Confirmação");
    }
    return {};
}

QWidget *reportWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_RComissoesFaturamentoLiquidacao") && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

BatchRun::BatchRun(ModuleLibrary &module, const HostOptions &options, QTextStream &out, QTextStream &err)
    : m_module(module), m_options(options), m_out(out), m_err(err)
{
}

QStringList BatchRun::requiredControls()
{
    return {QStringLiteral("cmbEmpresa"),    QStringLiteral("mmEquipe"),      QStringLiteral("edtRep"),
            QStringLiteral("edtDataFatIni"), QStringLiteral("edtDataFatFim"), QStringLiteral("B_Imprime")};
}

// The files asked for, absolute; an empty text for one not asked for.
namespace {

QString absolute(const QString &file)
{
    return file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
}

} // namespace

QString BatchRun::targetRefusal(const QString &pdf, const QString &xlsx) const
{
    if (!pdf.isEmpty()) {
        if (const QString refusal = batchTargetRefusal(pdf, m_options.databaseFile); !refusal.isEmpty())
            return refusal;
    }
    if (!xlsx.isEmpty()) {
        if (xlsx == pdf)
            return QStringLiteral("o PDF e a planilha não podem ser o mesmo arquivo (%1). Nada foi gravado.")
                .arg(xlsx);
        if (const QString refusal = workbookTargetRefusal(xlsx, m_options.databaseFile); !refusal.isEmpty())
            return refusal;
    }
    return {};
}

int BatchRun::run()
{
    // File names with fields, one file per part, a run log: the files are named and checked
    // as each part is written (BurstRun).
    const bool burst = BurstRun::wanted(m_options);
    const QString pdf = burst ? QString() : absolute(m_options.pdf);
    const QString xlsx = burst ? QString() : absolute(m_options.xlsx);
    if (!pdf.isEmpty() && !QFileInfo(pdf).absoluteDir().exists()) {
        m_err << "erp-host: a pasta do arquivo PDF não existe: " << QFileInfo(pdf).absolutePath() << Qt::endl;
        return 1;
    }
    if (!xlsx.isEmpty() && !QFileInfo(xlsx).absoluteDir().exists()) {
        m_err << "erp-host: a pasta da planilha não existe: " << QFileInfo(xlsx).absolutePath() << Qt::endl;
        return 1;
    }
    if (const QString refusal = targetRefusal(pdf, xlsx); !refusal.isEmpty()) {
        m_err << "erp-host: " << refusal << Qt::endl;
        return 1;
    }

    try {
        m_module.showReport(false);
    } catch (const std::exception &error) {
        printMessages();
        m_err << "erp-host: " << ui::exceptionMessage(error) << Qt::endl;
        return 1;
    }
    QWidget *window = reportWindow();
    printMessages();
    if (!window) {
        m_err << "erp-host: a janela do relatório VEN111 não abriu." << Qt::endl;
        return 1;
    }

    QStringList missing;
    for (const QString &name : requiredControls())
        if (!window->findChild<QWidget *>(name))
            missing << name;
    if (!missing.isEmpty()) {
        m_err << "erp-host: o relatório VEN111 deste módulo ainda não pode rodar em batch (faltam os "
                 "controles "
              << missing.join(QStringLiteral(", ")) << "); nenhum PDF foi gerado." << Qt::endl;
        return 3;
    }
    QString failure;
    if (!fillFilters(window, failure)) {
        printMessages();
        m_err << "erp-host: " << failure << Qt::endl;
        return 1;
    }
    if (burst)
        return BurstRun(m_options, m_out, m_err, [this] { printMessages(); }).run(window);
    return printReport(window, pdf, xlsx);
}

bool BatchRun::fillFilters(QWidget *window, QString &failure)
{
    // Focus moves as a person's would, so that the fields' exit checks (the agent's) run.
    window->activateWindow();
    QApplication::processEvents();
    // The company box keeps a key it does not list, showing nothing: what counts is a line.
    auto *empresa = window->findChild<QComboBox *>(QStringLiteral("cmbEmpresa"));
    empresa->setProperty("keyValue", m_options.empresa);
    if (empresa->currentIndex() < 0) {
        failure = QStringLiteral("a empresa %1 não está entre as empresas que o usuário %2 pode ver.")
                      .arg(m_options.empresa)
                      .arg(m_options.user.toUpper());
        return false;
    }
    auto *equipes = window->findChild<QPlainTextEdit *>(QStringLiteral("mmEquipe"));
    equipes->setFocus();
    equipes->setPlainText(m_options.equipes.join(QLatin1Char('\n')));
    auto *agente = window->findChild<QWidget *>(QStringLiteral("edtRep"));
    agente->setFocus();
    agente->setProperty("Value", static_cast<double>(m_options.agente));
    auto *inicial = window->findChild<QWidget *>(QStringLiteral("edtDataFatIni"));
    inicial->setFocus(); // the agent's exit check runs here
    if (!fillBatchDates(window, m_options, failure))
        return false;
    QApplication::processEvents();
    // A message while filling in (an agent the user may not see) means the filters are not
    // what was asked for.
    if (!ui::MessageDialog::records().isEmpty()) {
        failure =
            QStringLiteral("os filtros pedidos não foram aceitos pela janela do relatório; nenhum PDF foi "
                           "gerado.");
        return false;
    }
    return true;
}

int BatchRun::printReport(QWidget *window, const QString &pdf, const QString &xlsx)
{
    // The report prints to files beside the targets, which take the targets' places only once
    // both are complete: a failed run leaves whatever was there before.
    std::optional<core::WholeFile> partialPdf;
    std::optional<core::WholeFile> partialXlsx;
    try {
        if (!pdf.isEmpty())
            partialPdf.emplace(pdf);
        if (!xlsx.isEmpty())
            partialXlsx.emplace(xlsx);
    } catch (const core::WholeFile::Failure &error) {
        m_err << "erp-host: " << error.message() << Qt::endl;
        return 1;
    }
    // Without a PDF to print, the print dialog is cancelled after the workbook is written.
    ui::PrintAnswer::setOutputFile(partialPdf ? partialPdf->fileName() : QString());
    ui::PrintAnswer::setWorkbookFile(partialXlsx ? partialXlsx->fileName() : QString());
    const auto forget = qScopeGuard([] {
        ui::PrintAnswer::setOutputFile(QString());
        ui::PrintAnswer::setWorkbookFile(QString());
    });

    window->findChild<QAbstractButton *>(QStringLiteral("B_Imprime"))->click();
    QApplication::processEvents();
    // A signal stopped the run (see BatchProgress): nothing is put in place.
    if (core::Progress::allCancelled()) {
        ui::MessageDialog::clearRecords();
        m_err << "erp-host: a execução foi interrompida; "
              << (!pdf.isEmpty() && !xlsx.isEmpty()
                      ? QStringLiteral("nem o PDF nem a planilha foram gravados")
                  : !pdf.isEmpty() ? QStringLiteral("nenhum PDF foi gravado")
                                   : QStringLiteral("nenhuma planilha foi gravada"))
              << "; os arquivos anteriores ficaram como estavam." << Qt::endl;
        return 1;
    }

    const QList<ui::MessageDialog::Record> records = ui::MessageDialog::records();
    printMessages();
    const QString nothing = !pdf.isEmpty() && !xlsx.isEmpty()
                                ? QStringLiteral("nem o PDF nem a planilha foram gravados")
                            : !pdf.isEmpty() ? QStringLiteral("nenhum PDF foi gerado")
                                             : QStringLiteral("nenhuma planilha foi gravada");
    if (!records.isEmpty()) {
        m_err << "erp-host: o relatório VEN111 não foi impresso; " << nothing << "." << Qt::endl;
        return 1;
    }
    if (partialPdf && !isCompletePdf(partialPdf->fileName())) {
        m_err << "erp-host: o relatório VEN111 não gerou um PDF completo (disco cheio?); " << nothing << "."
              << Qt::endl;
        return 1;
    }
    if (partialXlsx && !isWorkbook(partialXlsx->fileName())) {
        m_err << "erp-host: o relatório VEN111 não gerou uma planilha completa (disco cheio?); " << nothing
              << "." << Qt::endl;
        return 1;
    }
    // Asked again: something may have taken the names while the report ran.
    if (const QString refusal = targetRefusal(pdf, xlsx); !refusal.isEmpty()) {
        m_err << "erp-host: " << refusal << Qt::endl;
        return 1;
    }
    bool pdfInPlace = false;
    try {
        if (partialPdf) {
            partialPdf->commit();
            pdfInPlace = true;
        }
        if (partialXlsx)
            partialXlsx->commit();
    } catch (const core::WholeFile::Failure &error) {
        m_err << "erp-host: " << error.message() << Qt::endl;
        // Renaming the workbook failed after the PDF was in place: say which file is whole.
        if (pdfInPlace)
            m_err << "erp-host: o PDF foi gravado (" << pdf << "); a planilha não." << Qt::endl;
        return 1;
    }
    if (partialPdf)
        m_out << "PDF gravado: " << pdf << Qt::endl;
    if (partialXlsx)
        m_out << "Planilha gravada: " << xlsx << Qt::endl;
    // What the window's status line said of the run (a report read on a standby, and how
    // current its data was).
    if (const auto *status = window->findChild<QLabel *>(QStringLiteral("L_StatusLinha"));
        status && !status->text().isEmpty())
        m_out << status->text() << Qt::endl;
    return 0;
}

bool BatchRun::isCompletePdf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 64)
        return false;
    if (!f.read(5).startsWith("%PDF-"))
        return false;
    f.seek(f.size() - 32);
    return f.read(32).contains("%%EOF");
}

void BatchRun::printMessages()
{
    for (const ui::MessageDialog::Record &record : ui::MessageDialog::takeRecords()) {
        m_out << kindName(record.kind) << ": " << record.text << Qt::endl;
    }
}

} // namespace host
