// SPDX-License-Identifier: MIT
#include "batchrun.h"

#include "batchtarget.h"
#include "modulelibrary.h"

#include "export/exporterror.h"
#include "export/partialfile.h"

#include "ui/application.h"
#include "ui/messagedialog.h"

#include "ui/printanswer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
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

int BatchRun::run()
{
    const QFileInfo pdf(m_options.pdf);
    if (!pdf.absoluteDir().exists()) {
        m_err << "erp-host: a pasta do arquivo PDF não existe: " << pdf.absolutePath() << Qt::endl;
        return 1;
    }
    if (const QString refusal = batchTargetRefusal(pdf.absoluteFilePath(), m_options.databaseFile);
        !refusal.isEmpty()) {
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
    return printReport(window, pdf.absoluteFilePath());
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
    inicial->setProperty("value", m_options.de);
    window->findChild<QWidget *>(QStringLiteral("edtDataFatFim"))->setProperty("value", m_options.ate);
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

int BatchRun::printReport(QWidget *window, const QString &pdf)
{
    // The report prints to a file beside the target, which takes the target's place only
    // once it is complete: a failed run leaves whatever was there before.
    std::optional<exporting::PartialFile> partial;
    try {
        partial.emplace(pdf);
    } catch (const exporting::ExportError &error) {
        m_err << "erp-host: " << error.message() << Qt::endl;
        return 1;
    }
    ui::PrintAnswer::setOutputFile(partial->fileName());
    const auto forget = qScopeGuard([] { ui::PrintAnswer::setOutputFile(QString()); });

    window->findChild<QAbstractButton *>(QStringLiteral("B_Imprime"))->click();
    QApplication::processEvents();

    const QList<ui::MessageDialog::Record> records = ui::MessageDialog::records();
    printMessages();
    if (!records.isEmpty()) {
        m_err << "erp-host: o relatório VEN111 não foi impresso; nenhum PDF foi gerado." << Qt::endl;
        return 1;
    }
    if (!isCompletePdf(partial->fileName())) {
        m_err
            << "erp-host: o relatório VEN111 não gerou um PDF completo (disco cheio?); nenhum PDF foi gerado."
            << Qt::endl;
        return 1;
    }
    // Asked again: something may have taken the name while the report ran.
    if (const QString refusal = batchTargetRefusal(pdf, m_options.databaseFile); !refusal.isEmpty()) {
        m_err << "erp-host: " << refusal << Qt::endl;
        return 1;
    }
    try {
        partial->commit();
    } catch (const exporting::ExportError &error) {
        m_err << "erp-host: " << error.message() << Qt::endl;
        return 1;
    }
    m_out << "PDF gravado: " << pdf << Qt::endl;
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
