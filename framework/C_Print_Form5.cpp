// SPDX-License-Identifier: MIT
#include "C_Print_Form5.h"

#include "ExternalProgram.h"
#include "FocusExit.h"
#include "ReportExport.h"
#include "U_Datamodule_Library.h"
#include "U_Preview.h"
#include "U_RelatorioExportar.h"

#include "export/exporterror.h"
#include "export/exportpath.h"
#include "export/pdffile.h"

#include "db/database.h"
#include "db/query.h"
#include "report/pagelist.h"
#include "report/report.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/cursorguard.h"
#include "ui/messagedialog.h"
#include "ui/progresswindow.h"
#include "ui/widgets/enterastab.h"
#include "ui/widgets/keypreview.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QShowEvent>

QPointer<TF_Print_Form5> F_Print_Form5;

namespace {

using ui::MessageDialog;

core::Error semConsulta()
{
    return core::Error(QStringLiteral("Não há consulta a exportar. Gere o relatório e exporte novamente."));
}

} // namespace

TF_Print_Form5::TF_Print_Form5(QWidget *parent)
    : QDialog(parent), m_strip(this),
      m_creation(this, [this] { ui::dispatch(this, [this] { FormCreate(this); }); })
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(TToolBarStrip::formFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setFixedSize(481, 199);

    Panel_ToolBar = m_strip.Panel_ToolBar;
    Panel_TopToolBar = m_strip.Panel_TopToolBar;
    ToolBar1 = m_strip.ToolBar1;
    Bevel_Panel = m_strip.Bevel_Panel;
    B_Visualiza = m_strip.addButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                    QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime = m_strip.addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                  QStringLiteral("Imprimir o relatório"));
    B_Exportar = m_strip.addButton(QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                                   QStringLiteral("Exportar"));
    B_Envia = m_strip.addButton(QStringLiteral("B_Envia"), QStringLiteral("&Envia"),
                                QStringLiteral("Enviar E-mail"));
    B_Sair = m_strip.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                               QStringLiteral("Fechar a janela"));
    ToolButton1 = m_strip.addDivider(QStringLiteral("ToolButton1"));
    B_Exportar->setVisible(false);
    B_Envia->setVisible(false);
    L_StatusLinha = new QLabel(this);
    L_StatusLinha->setObjectName(QStringLiteral("L_StatusLinha"));
    L_StatusLinha->setStyleSheet(QStringLiteral("color: maroon;"));
    L_StatusLinha->hide();

    // Bound by name, so that a derived form's override takes the binding over.
    B_Visualiza->setOnClick([this](QObject *sender) { B_VisualizaClick(sender); });
    B_Imprime->setOnClick([this](QObject *sender) { B_ImprimeClick(sender); });
    B_Sair->setOnClick([this](QObject *sender) { B_SairClick(sender); });

    new ui::KeyPreview(this, [this](QWidget *, QChar &key) {
        ui::dispatch(this, [this, &key] { FormKeyPress(this, key); });
    });

    siLang_F_Print_Form5 = new ui::Translator(this);
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    addTranslations();
    if (DataModule_Library)
        siLang_F_Print_Form5->setDispatcher(DataModule_Library->siLangDispatcher_Main);
}

// Portuguese, Spanish, English. The message boxes' titles and buttons follow the same
// dispatcher through ui::MessageDialog. B_Exportar has no entry: it stays Portuguese.
void TF_Print_Form5::addTranslations()
{
    ui::Translator *t = siLang_F_Print_Form5;
    const QByteArray text = "text";
    const QByteArray hint = "toolTip";
    t->addText(QString(), "windowTitle",
               {QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report")});
    t->addText(QStringLiteral("B_Visualiza"), text,
               {QStringLiteral("&Visualiza"), QStringLiteral("&Ver"), QStringLiteral("&View")});
    t->addText(QStringLiteral("B_Imprime"), text,
               {QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print")});
    t->addText(QStringLiteral("B_Envia"), text,
               {QStringLiteral("&Envia"), QStringLiteral("&Envia"), QStringLiteral("&Send")});
    t->addText(QStringLiteral("B_Sair"), text,
               {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    t->addText(QStringLiteral("B_Visualiza"), hint,
               {QStringLiteral("Exibir o relatório em vídeo"), QStringLiteral("Vea el informe en video"),
                QStringLiteral("View the report on video")});
    t->addText(QStringLiteral("B_Imprime"), hint,
               {QStringLiteral("Imprimir o relatório"), QStringLiteral("Imprimir el informe"),
                QStringLiteral("Print the report")});
    t->addText(
        QStringLiteral("B_Envia"), hint,
        {QStringLiteral("Enviar E-mail"), QStringLiteral("Enviar correo"), QStringLiteral("Send E-mail")});
    t->addText(QStringLiteral("B_Sair"), hint,
               {QStringLiteral("Fechar a janela"), QStringLiteral("Cierre la ventana"),
                QStringLiteral("Close the window")});
}

QPrintDialog *TF_Print_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
        m_printDialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    }
    return m_printDialog;
}

void TF_Print_Form5::FormCreate(QObject *)
{
    ui::Application::processMessages();
    EventoVisualizaFilho = B_Visualiza->onClick();
    EventoImprimeFilho = B_Imprime->onClick();
    B_Visualiza->setOnClick([this](QObject *sender) { ExecutaVisualiza(sender); });
    B_Imprime->setOnClick([this](QObject *sender) { ExecutaImprime(sender); });
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject *) {}

void TF_Print_Form5::FormKeyPress(QObject *, QChar &Key)
{
    ui::enterAsTab(focusWidget(), Key);
}

void TF_Print_Form5::B_VisualizaClick(QObject *) {}

void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Print_Form5::ExecutaVisualiza(QObject *Sender)
{
    executaGuardado(Sender, EventoVisualizaFilho);
}

void TF_Print_Form5::ExecutaImprime(QObject *Sender)
{
    executaGuardado(Sender, EventoImprimeFilho);
}

// The report engine lets events through while it works, so a second click can arrive while
// the first one runs: it is dropped without a word.
// A click whose work the person cancelled (its progress window's Cancelar) ends quietly: the
// form stays as it was, filters and all, and its status line says so.
void TF_Print_Form5::executaGuardado(QObject *sender, const ui::SpeedButton::ClickHandler &handler)
{
    TFocusExit::takeFocusAway(this);
    if (BotaoClicado)
        throw ui::Abort();
    BotaoClicado = true;
    mostraStatus(QString());
    try {
        if (handler)
            handler(sender);
    } catch (const core::Cancelled &) {
        BotaoClicado = false;
        mostraStatus(ui::ProgressWindow::cancelledText(ui::MessageDialog::language()));
        return;
    } catch (...) {
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void TF_Print_Form5::mostraStatus(const QString &texto)
{
    L_StatusLinha->setText(texto);
    L_StatusLinha->setVisible(!texto.isEmpty());
    posicionaStatus();
}

void TF_Print_Form5::mostraOrigemDados(const QString &alias)
{
    db::Database *base = db::Database::findByAlias(alias);
    if (!base || !base->isConnected())
        return;
    if (const std::optional<QDateTime> replayed = base->connection().standbyReplayTime())
        mostraStatus(textoReplica(*replayed, ui::MessageDialog::language()));
}

QString TF_Print_Form5::textoReplica(const QDateTime &replayed, int language)
{
    const QString when = replayed.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    switch (language) {
    case 2:
        return replayed.isValid()
                   ? QStringLiteral("Leído en una réplica de la base de datos (servidor en espera), con los "
                                    "datos hasta %1.")
                         .arg(when)
                   : QStringLiteral(
                         "Leído en una réplica de la base de datos (servidor en espera), que aún no "
                         "recibió ningún cambio del servidor principal.");
    case 3:
        return replayed.isValid()
                   ? QStringLiteral("Read on a database standby, with the data up to %1.").arg(when)
                   : QStringLiteral("Read on a database standby, which has not yet received any change from "
                                    "the primary.");
    default:
        return replayed.isValid()
                   ? QStringLiteral("Lido numa réplica do banco de dados (servidor em espera), com os dados "
                                    "até %1.")
                         .arg(when)
                   : QStringLiteral("Lido numa réplica do banco de dados (servidor em espera), que ainda não "
                                    "recebeu nenhuma alteração do servidor principal.");
    }
}

void TF_Print_Form5::posicionaStatus()
{
    L_StatusLinha->setGeometry(8, height() - 20, std::max(0, width() - 16), 18);
    L_StatusLinha->raise();
}

void TF_Print_Form5::Preview(QObject *, report::Report *Report)
{
    TF_Preview *preview = nullptr;
    if (ui::Application *application = ui::Application::instance())
        preview = application->createForm<TF_Preview>(F_Preview);
    else
        F_Preview = preview = new TF_Preview;
    // Released after its pending events, also when showing it failed.
    const auto release = qScopeGuard([preview] { preview->deleteLater(); });
    preview->setDetalhe([this](const report::PageLink &figura) { return PodeDetalhar(figura); },
                        [this, preview](const report::PageLink &figura, const QString &texto) {
                            Detalhar(figura, texto, preview);
                        });
    preview->setWorkbookLayout(workbookLayout);
    preview->Execute(Report);
    // Its layout was cancelled: the preview closed, and the click ends as cancelled.
    if (preview->cancelado())
        throw core::Cancelled();
}

bool TF_Print_Form5::PodeDetalhar(const report::PageLink &) const
{
    return false;
}

void TF_Print_Form5::Detalhar(const report::PageLink &, const QString &, QWidget *) {}

void TF_Print_Form5::exportar_relatorio(db::Query *Q_Registro, report::Report *ppRelatorio,
                                        int NumeroTotalColunas)
{
    TF_RelatorioExportar *dialog = nullptr;
    if (ui::Application *application = ui::Application::instance())
        dialog = application->createForm<TF_RelatorioExportar>(F_RelatorioExportar);
    else
        F_RelatorioExportar = dialog = new TF_RelatorioExportar;
    // Released after its pending events, also when showing it failed.
    const auto release = qScopeGuard([dialog] { dialog->deleteLater(); });
    dialog->Q_Registro = Q_Registro;
    dialog->ppRelatorio = ppRelatorio;
    dialog->NumeroTotalColunas = NumeroTotalColunas;
    dialog->FormatosExibicao = XLS.displayFormats();
    dialog->exec();
}

// The workbook reaches the target only complete (XlsxQueryExport); whatever fails, the user
// gets the one message, with what went wrong on the lines below it.
void TF_Print_Form5::exportar_excel2(db::Query *Q_Registro, const QString &caminho)
{
    QString falha;
    try {
        if (!Q_Registro)
            throw semConsulta();
        const ui::LongWork work(this, core::Progress::Stage::Workbook, Q_Registro->recordCount());
        const ui::CursorGuard hourglass;
        XLS.write(*Q_Registro, caminho);
    } catch (const core::Cancelled &) {
        throw; // no failure: the person stopped it, and the old file stays
    } catch (const core::Error &e) {
        falha = e.message();
    } catch (const std::exception &e) {
        falha = QString::fromUtf8(e.what());
    } catch (...) {
        falha = QStringLiteral("");
    }
    if (!falha.isNull()) {
        const QString detalhe = falha.isEmpty() ? QString() : QStringLiteral("\n\n") + falha;
        MessageDialog::information(exporting::spreadsheetExportFailedMessage() + detalhe, this);
        return;
    }
    if (MessageDialog::showTitled(QStringLiteral(".:: Processo Concluído ::."),
                                  QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                                  MessageDialog::Confirmation, MessageDialog::Yes | MessageDialog::No,
                                  this) == MessageDialog::Yes)
        AbrePlanilha(caminho, QString());
}

// The pages are generated by the report engine and painted as its PDF device paints them,
// but written through a file that replaces the target only when complete (exporting::writePdf).
void TF_Print_Form5::exportar_pdf(report::Report *ppRelatorio, const QString &caminho)
{
    if (!ppRelatorio)
        throw core::Error(QStringLiteral("Não há relatório a exportar."));
    if (!ReportExport::confirmOverwrite(caminho, this))
        return;
    ppRelatorio->setDeviceType(QStringLiteral("PDFFile"));
    ppRelatorio->setTextFileName(caminho);
    ppRelatorio->setShowPrintDialog(false);
    {
        // Laying the pages out and writing them, under one progress window.
        const ui::LongWork work(this, core::Progress::Stage::Layout);
        const ui::CursorGuard hourglass;
        exporting::requireTargetFolder(caminho);
        ReportExport::writePdf(*ppRelatorio->generate(), caminho, this);
    }
    ReportExport::reportExported(this);
}

void TF_Print_Form5::exportar_excel(db::Query *Q_Registro, const QString &caminho, int NumeroTotalColunas)
{
    if (!Q_Registro)
        throw semConsulta();
    if (!ReportExport::confirmOverwrite(caminho, this))
        return;
    {
        const ui::LongWork work(this, core::Progress::Stage::Workbook, Q_Registro->recordCount());
        const ui::CursorGuard wait(ui::CursorGuard::SqlWait);
        exporting::XlsxQueryExport::writeColumns(*Q_Registro, caminho, NumeroTotalColunas);
    }
    ReportExport::reportExported(this);
}

void TF_Print_Form5::AbrePlanilha(const QString &Arquivo, const QString &Unused)
{
    try {
        AbrePlanilhaExcel(Arquivo, Unused);
        return;
    } catch (const std::exception &) {
    }
    try {
        AbrePlanilhaOpenOffice(Arquivo, Unused);
        return;
    } catch (const std::exception &) {
    }
    MessageDialog::showTitled(QStringLiteral(".:: Advertência ::."),
                              QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                             "Verifique se algum destes softwares estão instalado!"),
                              MessageDialog::Warning, MessageDialog::Ok, this);
}

// Excel is reached only through the automation of its own desktop platform, which this one
// does not have.
void TF_Print_Form5::AbrePlanilhaExcel(const QString &, const QString &)
{
    throw core::Error(QStringLiteral("O Microsoft Excel não pode ser iniciado neste sistema."));
}

// LibreOffice, OpenOffice's successor, opens the file in a window of its own and goes on
// running after the module. The path goes as one argument, absolute so that no file name
// can read as an option.
void TF_Print_Form5::AbrePlanilhaOpenOffice(const QString &Arquivo, const QString &)
{
    const QStringList arguments{QFileInfo(Arquivo).absoluteFilePath()};
    for (const QString &program : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        if (ExternalProgram::start(program, arguments))
            return;
    }
    throw core::Error(QStringLiteral("O LibreOffice não está instalado ou não pôde ser iniciado."));
}

bool TF_Print_Form5::event(QEvent *event)
{
    if (m_creation.handle(event))
        return true;
    return QDialog::event(event);
}

void TF_Print_Form5::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_creation.run();
    ui::dispatch(this, [this] { FormShow(this); });
}

void TF_Print_Form5::keyPressEvent(QKeyEvent *event)
{
    // No Esc item here: Esc must not close a report form as a dialog otherwise would.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Print_Form5::resizeEvent(QResizeEvent *event)
{
    m_strip.fitWidth(event->size().width());
    QDialog::resizeEvent(event);
    posicionaStatus();
}
