// SPDX-License-Identifier: MIT
#include "batchrun.h"

#include "modulelibrary.h"

#include "ui/application.h"
#include "ui/messagedialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWidget>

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
    // The report window has its filters but the run to a PDF file comes with the report.
    m_err << "erp-host: o modo batch ainda não imprime o relatório VEN111 em PDF; nenhum PDF foi gerado."
          << Qt::endl;
    return 3;
}

void BatchRun::printMessages()
{
    for (const ui::MessageDialog::Record &record : ui::MessageDialog::takeRecords()) {
        m_out << kindName(record.kind) << ": " << record.text << Qt::endl;
    }
}

} // namespace host
