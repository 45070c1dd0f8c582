// SPDX-License-Identifier: MIT
#include "U_RComissoesFaturamentoLiquidacao.h"

#include "U_Detalhe.h"
#include "ven111detalhe.h"

#include "C_PesquisaGlobal5.h"
#include "FocusExit.h"
#include "LookupPicture.h"
#include "NumEdit.h"
#include "U_Rotinas_Banco.h"
#include "ven111filterstatements.h"
#include "ven111periodo.h"
#include "ven111statements.h"

#include "core/error.h"
#include "db/field.h"
#include "db/param.h"
#include "db/query.h"
#include "db/readsnapshot.h"
#include "export/exporterror.h"
#include "report/band.h"
#include "report/image.h"
#include "report/label.h"
#include "report/querypipeline.h"
#include "report/report.h"
#include "report/sumcalc.h"
#include "report/variable.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/cursorguard.h"
#include "ui/messagedialog.h"
#include "ui/printanswer.h"
#include "ui/progresswindow.h"
#include "ui/widgets/dateedit.h"
#include "ui/widgets/elidedlabel.h"
#include "ui/widgets/lookupcombobox.h"
#include "ui/widgets/speedbutton.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <memory>
#include <optional>

QPointer<TF_RComissoesFaturamentoLiquidacao> F_RComissoesFaturamentoLiquidacao;

namespace {

constexpr int ChaveEquipes = 10;
const QString textoTodas = QStringLiteral("< Todas >");
const QString textoTodos = QStringLiteral("< Todos >");

} // namespace

TF_RComissoesFaturamentoLiquidacao::TF_RComissoesFaturamentoLiquidacao(QWidget *parent)
    : TF_Print_Form5(parent)
{
    setObjectName(QStringLiteral("F_RComissoesFaturamentoLiquidacao"));
    setWindowTitle(QStringLiteral("VEN111 - Relatório Análise Comissões Faturamento x Liquidação"));
    setFixedSize(652, 234);

    Q_Empresa = new db::Query(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Empresa->setSql(ven111::qEmpresaSql());

    legenda(QStringLiteral("Empresa"), 71);
    cmbEmpresa = new ui::LookupComboBox(this);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setGeometry(130, 71, 316, 21);
    cmbEmpresa->setListSource(Q_Empresa);
    cmbEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    cmbEmpresa->setListField(QStringLiteral("RAZAO_SOCIAL"));

    legenda(QStringLiteral("Equipe de Venda"), 98);
    mmEquipe = new QPlainTextEdit(this);
    mmEquipe->setObjectName(QStringLiteral("mmEquipe"));
    mmEquipe->setGeometry(130, 98, 90, 45);
    mmEquipe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmEquipe->setTabChangesFocus(true);
    mmEquipe->installEventFilter(this);
    TFocusExit::bind(mmEquipe, [this] { mmEquipeExit(mmEquipe); });
    SpeedButton1 = botaoPesquisa("SpeedButton1", 98);
    SpeedButton1->setOnClick([this](QObject *s) { SpeedButton1Click(s); });
    lnlEquipeVenda = estado("lnlEquipeVenda", textoTodas, 98);

    legenda(QStringLiteral("Agente"), 146);
    edtRep = new TNumEdit(this);
    edtRep->setObjectName(QStringLiteral("edtRep"));
    edtRep->setGeometry(130, 146, 90, 21);
    edtRep->setDecimals(0);
    edtRep->setShowSeparator(false);
    edtRep->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edtRep->setValue(0);
    edtRep->OnExit = [this](QObject *s) { edtRepExit(s); };
    edtRep->OnKeyDown = [this](QObject *s, int &key, Qt::KeyboardModifiers) { edtRepKeyDown(s, key); };
    B_Agente = botaoPesquisa("B_Agente", 146);
    B_Agente->setOnClick([this](QObject *s) { B_AgenteClick(s); });
    lblRep = estado("lblRep", textoTodos, 146);

    legenda(QStringLiteral("Data Faturamento"), 170);
    edtDataFatIni = new ui::DateEdit(this);
    edtDataFatIni->setObjectName(QStringLiteral("edtDataFatIni"));
    edtDataFatIni->setGeometry(130, 170, 116, 21);
    edtDataFatFim = new ui::DateEdit(this);
    edtDataFatFim->setObjectName(QStringLiteral("edtDataFatFim"));
    edtDataFatFim->setGeometry(252, 170, 116, 21);
    B_Periodo = new ven111::BotaoPeriodo(this, edtDataFatIni, edtDataFatFim, siLang_F_Print_Form5);

    setTabOrder(cmbEmpresa, mmEquipe);
    setTabOrder(mmEquipe, edtRep);
    setTabOrder(edtRep, edtDataFatIni);
    setTabOrder(edtDataFatIni, edtDataFatFim);
    for (QWidget *w : {static_cast<QWidget *>(SpeedButton1), static_cast<QWidget *>(B_Agente)})
        w->setFocusPolicy(Qt::NoFocus);

    // One handler serves both buttons (it tells them apart by the sender); bound before the
    // print form's creation wraps them in its click guard.
    B_Imprime->setOnClick([this](QObject *s) { B_VisualizaClick(s); });

    criaRelatorio();
}

// The report and its pipelines go before the queries they read (children of this form).
TF_RComissoesFaturamentoLiquidacao::~TF_RComissoesFaturamentoLiquidacao()
{
    // The agent field loses the focus while the base form tears the window down, when this
    // form is no longer whole: its handlers must not run then.
    edtRep->OnExit = nullptr;
    edtRep->OnKeyDown = nullptr;
    ppRelatorio = nullptr;
    workbookLayout = nullptr;
    m_planilha.reset();
    m_relatorio.reset();
    ppBDEPipelineResumo.reset();
    ppBDERelatorio.reset();
}

void TF_RComissoesFaturamentoLiquidacao::criaRelatorio()
{
    Q_Relatorio = new db::Query(this);
    Q_Relatorio->setObjectName(QStringLiteral("Q_Relatorio"));
    Q_Relatorio->setDatabaseName(QStringLiteral("Data_Base"));
    Q_Relatorio->setSql(ven111::qRelatorioSql());
    QResumo = new db::Query(this);
    QResumo->setObjectName(QStringLiteral("QResumo"));
    QResumo->setDatabaseName(QStringLiteral("Data_Base"));
    QResumo->setSql(ven111::qResumoSql());

    ppBDERelatorio = std::make_unique<report::QueryPipeline>(*Q_Relatorio, QStringLiteral("BDERelatorio"));
    ppBDEPipelineResumo = std::make_unique<report::QueryPipeline>(*QResumo, QStringLiteral("BDEResumo"));
    m_relatorio = std::make_unique<report::Report>();
    m_relatorio->setObjectName(QStringLiteral("ppRelatorio"));
    ppRelatorio = m_relatorio.get();
    ppLayout = ven111::buildRelatorio(*m_relatorio, *ppBDERelatorio, *ppBDEPipelineResumo);
    ppLayout.ppEquipes->setCaption(textoTodas);
    m_planilha =
        std::make_unique<ven111::Planilha>(*Q_Relatorio, *QResumo, [this] { return cabecalhoPlanilha(); });
    workbookLayout = m_planilha.get();

    ppLayout.ppHeaderBand1->setBeforePrint(
        [this](report::Band &) { ppHeaderBand1BeforePrint(m_relatorio.get()); });
    ppLayout.ppDetailBand1->setBeforePrint(
        [this](report::Band &) { ppDetailBand1BeforePrint(m_relatorio.get()); });
    ppLayout.ppSummaryBand2->setBeforePrint(
        [this](report::Band &) { ppSummaryBand2BeforePrint(m_relatorio.get()); });
}

QLabel *TF_RComissoesFaturamentoLiquidacao::legenda(const QString &texto, int top)
{
    auto *label = new QLabel(texto, this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(4, top, 120, 21);
    return label;
}

ui::SpeedButton *TF_RComissoesFaturamentoLiquidacao::botaoPesquisa(const char *name, int top)
{
    auto *button = new ui::SpeedButton(this);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(226, top, 20, 19);
    button->setAutoRaise(true);
    button->setIcon(lookupPicture());
    button->setToolTip(QStringLiteral("Pesquisa Pedidos"));
    return button;
}

// A long agent name ends with an ellipsis inside the label instead of being cut.
QLabel *TF_RComissoesFaturamentoLiquidacao::estado(const char *name, const QString &texto, int top)
{
    auto *label = new ui::ElidedLabel(texto, this);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(252, top, 222, 19);
    label->setFixedSize(222, 19);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: navy;"));
    return label;
}

void TF_RComissoesFaturamentoLiquidacao::FormShow(QObject *Sender)
{
    TF_Print_Form5::FormShow(Sender);
    const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
    Q_Empresa->close();
    Q_Empresa->open();
    cmbEmpresa->setKeyValue(EmpresaAtual());
    edtDataFatIni->setDate(DataHoraServidor().date());
    edtDataFatFim->setDate(DataHoraServidor().date());
}

void TF_RComissoesFaturamentoLiquidacao::informa(const QString &texto)
{
    ui::MessageDialog::information(texto, this);
    throw ui::Abort();
}

void TF_RComissoesFaturamentoLiquidacao::B_VisualizaClick(QObject *Sender)
{
    TF_Print_Form5::B_VisualizaClick(Sender);

    if (edtDataFatIni->value().isNull() || edtDataFatFim->value().isNull())
        informa(QStringLiteral("Informe a Data do Faturamento!"));
    if (edtDataFatFim->date() < edtDataFatIni->date())
        informa(QStringLiteral("Data Inicial do Faturamento não pode ser maior que a final!"));

    // The statements take seconds on a large database: the SQL-wait cursor until they are
    // done, restored before any message and on every failure.
    std::optional<ui::CursorGuard> cursor(std::in_place, ui::CursorGuard::SqlWait);
    GravaEquipes();

    Q_Relatorio->close();
    QResumo->close();
    // A batch may ask for one file per agent or team from this one run: the summary is then
    // grouped by part as well, and goes back to its own statement afterwards.
    const ui::BatchBurst::By lote = Sender == B_Imprime && ui::MessageDialog::isNonInteractive()
                                        ? ui::BatchBurst::by()
                                        : ui::BatchBurst::None;
    const bool resumoPorParte = lote == ui::BatchBurst::PerAgent || lote == ui::BatchBurst::PerTeam;
    if (resumoPorParte)
        QResumo->setSql(resumoDoLoteSql(lote));
    const auto resumoDeVolta = qScopeGuard([this, resumoPorParte] {
        if (resumoPorParte)
            QResumo->setSql(ven111::qResumoSql());
    });
    std::vector<ui::BatchBurst::Part> partes;

    m_empresaRelatorio = defineEmpresa(*Q_Relatorio);
    Q_Relatorio->paramByName(QStringLiteral("CODIGO_REPRESENTANTE")).setAsFloat(edtRep->Value());
    Q_Relatorio->paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(edtDataFatIni->date());
    Q_Relatorio->paramByName(QStringLiteral("DATA_FINAL")).setAsDate(edtDataFatFim->date());
    Q_Relatorio->paramByName(QStringLiteral("filtrar_equipe"))
        .setAsInteger(mmEquipe->toPlainText().trimmed().isEmpty() ? 0 : 1);
    for (const QString &nome : QResumo->paramNames())
        if (const db::Param *origem = Q_Relatorio->findParam(nome))
            QResumo->paramByName(nome) = *origem;

    {
        // The statements run off this thread under the progress window: the windows keep
        // painting, and its Cancelar stops them on the server.
        const ui::LongWork work(this, core::Progress::Stage::Statement);
        // Read on a standby, the status line says so and how current the data is.
        mostraOrigemDados(QStringLiteral("Data_Base"));
        // One snapshot for both: the summary's totals must be those of the listing, however
        // many receipts other sessions post meanwhile.
        db::ReadSnapshot snapshot(QStringLiteral("Data_Base"));
        Q_Relatorio->open();
        QResumo->open();
        if (lote != ui::BatchBurst::None)
            partes = partesDoLote(lote);
        snapshot.end();
    }
    // The page footer names who ran the report: the server's user, whose sales teams and
    // visibility the figures follow.
    ppLayout.ppUsuario->setCaption(UsuarioBanco());
    // To the second, as the printed date and time show it.
    const QDateTime agora = QDateTime::currentDateTime();
    m_emissao =
        QDateTime(agora.date(), QTime(agora.time().hour(), agora.time().minute(), agora.time().second()));
    // What the report's PDF files say about themselves: the title, the company and period
    // it covers, and who ran it.
    report::DocumentInfo info;
    info.title = QStringLiteral("VEN111 - Relatório Análise Comissões Faturamento x Liquidação");
    info.subject = QStringLiteral("%1 - Período: %2 a %3")
                       .arg(cmbEmpresa->currentText(), edtDataFatIni->text(), edtDataFatFim->text());
    info.author = ppLayout.ppUsuario->caption();
    m_relatorio->setDocumentInfo(info);
    cursor.reset();

    if (lote != ui::BatchBurst::None) {
        // Each part, empty ones included, is the batch's to tell.
        imprimeLote(lote, partes);
        return;
    }
    if (Q_Relatorio->isEmpty())
        informa(QStringLiteral("Não Existe Dados para Exibição"));

    if (Sender == B_Visualiza) {
        m_relatorio->setDeviceType(QStringLiteral("Screen"));
        m_relatorio->setAllowPrintToFile(true);
        Preview(Sender, m_relatorio.get());
    } else {
        m_relatorio->setDeviceType(QStringLiteral("Printer"));
        // The hourglass from the moment the pages are laid out (after the printer's dialog,
        // which asks the user) until they are printed.
        std::optional<ui::CursorGuard> hourglass;
        m_relatorio->setBeforePrint([&hourglass](report::Report &) { hourglass.emplace(); });
        const auto forget = qScopeGuard([this] { m_relatorio->setBeforePrint({}); });
        const ui::LongWork work(this, core::Progress::Stage::Layout);
        gravaPlanilhaDoLote();
        m_relatorio->print();
    }
}

ven111::CabecalhoPlanilha TF_RComissoesFaturamentoLiquidacao::cabecalhoPlanilha() const
{
    ven111::CabecalhoPlanilha c;
    c.empresa = cmbEmpresa->currentText();
    c.agente = edtRep->text() + QLatin1Char(' ') + lblRep->text();
    c.periodo = edtDataFatIni->text() + QStringLiteral(" a ") + edtDataFatFim->text();
    c.equipes = v_equipes_cabecalho;
    c.usuario = ppLayout.ppUsuario->caption();
    c.emissao = m_emissao;
    return c;
}

// A run without a user (the host's batch) may ask for the workbook beside the PDF: it is
// written here, from the rows the report is about to print. A failure is told as the print
// form tells its export failures, and the run stops before printing.
void TF_RComissoesFaturamentoLiquidacao::gravaPlanilhaDoLote()
{
    const QString arquivo = ui::PrintAnswer::workbookFile();
    if (arquivo.isEmpty() || !ui::MessageDialog::isNonInteractive())
        return;
    try {
        const ui::CursorGuard hourglass;
        m_planilha->writeInPlace(arquivo); // the host's private, locked file
    } catch (const core::Cancelled &) {
        throw; // no failure: the run was stopped
    } catch (const core::Error &e) {
        ui::MessageDialog::information(
            exporting::spreadsheetExportFailedMessage() + QStringLiteral("\n\n") + e.message(), this);
        throw ui::Abort();
    }
}

// The logo is the one of the company the report is about, which need not be the session's.
void TF_RComissoesFaturamentoLiquidacao::ppHeaderBand1BeforePrint(QObject *)
{
    const QImage logotipo =
        m_empresaRelatorio.isNull() ? QImage() : LogotipoEmpresa(m_empresaRelatorio.toDouble());
    if (logotipo.isNull())
        ppLayout.ppImage1->clearPicture();
    else
        ppLayout.ppImage1->setPicture(logotipo);
    ppLayout.ppEmpresaRelatorio->setCaption(cmbEmpresa->currentText());
    ppLayout.ppAgenteRelatorio->setCaption(edtRep->text() + QLatin1Char(' ') + lblRep->text());
    ppLayout.ppEmpresaPeriodoRelatorio->setCaption(edtDataFatIni->text() + QStringLiteral(" a ") +
                                                   edtDataFatFim->text());
}

void TF_RComissoesFaturamentoLiquidacao::ppDetailBand1BeforePrint(QObject *)
{
    ppLayout.ppGroupFooterBand2->setVisible(
        Q_Relatorio->fieldByName(QStringLiteral("quantidade_aliquotas")).asFloat() > 1);
}

void TF_RComissoesFaturamentoLiquidacao::ppSummaryBand2BeforePrint(QObject *)
{
    ppLayout.ppVariableAliquotaComissaoGeral->setValue(ven111::aliquotaComissaoGeral(
        ppLayout.ppDBCalcTotalComissao->value(), ppLayout.ppDBCalcTotalRecebido->value()));
}

bool TF_RComissoesFaturamentoLiquidacao::PodeDetalhar(const report::PageLink &Figura) const
{
    return ven111::chavesDaFigura(Figura, ppLayout).has_value();
}

void TF_RComissoesFaturamentoLiquidacao::Detalhar(const report::PageLink &Figura, const QString &Texto,
                                                  QWidget *Sobre)
{
    const std::optional<ven111::ChavesDetalhe> chaves = ven111::chavesDaFigura(Figura, ppLayout);
    if (!chaves)
        return;
    // The lists' statements, read by the window: the first rows before it shows, the rest
    // while it is in use.
    ven111::ConsultasDetalhe consultas(*Q_Relatorio, *chaves);
    TF_Detalhe *janela = nullptr;
    if (ui::Application *application = ui::Application::instance())
        janela = application->createForm<TF_Detalhe>(F_Detalhe);
    else
        F_Detalhe = janela = new TF_Detalhe;
    // Over the preview, which it leaves as it was.
    if (Sobre)
        janela->setParent(Sobre, janela->windowFlags());
    // Released after its pending events, also when showing it failed.
    const auto release = qScopeGuard([janela] { janela->deleteLater(); });
    {
        const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
        janela->Carrega(chaves->descricao + QStringLiteral(" — ") + Texto, consultas.secoes());
    }
    janela->Execute();
}

bool TF_RComissoesFaturamentoLiquidacao::aplicaPeriodo(const QString &nome)
{
    bool aplicado = false;
    ui::dispatch(this, [this, &nome, &aplicado] { aplicado = B_Periodo->aplica(nome); });
    return aplicado;
}

void TF_RComissoesFaturamentoLiquidacao::GravaEquipes()
{
    v_equipes_cabecalho.clear();
    LimpaClausulaIn(ChaveEquipes);
    const QString texto = mmEquipe->toPlainText();
    if (texto.trimmed().isEmpty()) {
        v_equipes_cabecalho = textoTodas;
    } else {
        for (const QString &linha : texto.split(QLatin1Char('\n'))) {
            const QString equipe = linha.trimmed();
            if (equipe.isEmpty())
                continue;
            GravaClausulaIn(ChaveEquipes, QVariant(equipe));
            if (!v_equipes_cabecalho.isEmpty())
                v_equipes_cabecalho += QStringLiteral(", ");
            v_equipes_cabecalho += equipe;
        }
    }
    ppLayout.ppEquipes->setCaption(v_equipes_cabecalho);
}

void TF_RComissoesFaturamentoLiquidacao::mmEquipeExit(QObject *)
{
    lnlEquipeVenda->setText(mmEquipe->toPlainText().trimmed().isEmpty() ? QStringLiteral("<Todas>")
                                                                        : QString());
}

void TF_RComissoesFaturamentoLiquidacao::mmEquipeKeyDown(QObject *, int &Key)
{
    if (Key == Qt::Key_F3)
        SpeedButton1->click();
}

void TF_RComissoesFaturamentoLiquidacao::edtRepKeyDown(QObject *, int &Key)
{
    if (Key == Qt::Key_F3)
        B_Agente->click();
}

void TF_RComissoesFaturamentoLiquidacao::SpeedButton1Click(QObject *)
{
    mmEquipe->setFocus();
    const QVariant codigo =
        F_PesquisaGlobal5->Open(ven111::equipesLookupSql(), 1, 2, 2, pgWordSearch, QString());
    if (codigo.isNull())
        return;
    QString texto = mmEquipe->toPlainText();
    if (!texto.isEmpty() && !texto.endsWith(QLatin1Char('\n')))
        texto += QLatin1Char('\n');
    mmEquipe->setPlainText(texto + codigo.toString());
    mmEquipe->setFocus();
    mmEquipeExit(mmEquipe);
}

void TF_RComissoesFaturamentoLiquidacao::B_AgenteClick(QObject *)
{
    {
        const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
        GravaEquipes();
    }
    const bool soEquipesDigitadas = !mmEquipe->toPlainText().trimmed().isEmpty();
    const QVariant codigo = F_PesquisaGlobal5->Open(ven111::agentesLookupSql(soEquipesDigitadas), 1, 2, 3,
                                                    pgWordSearch, QString());
    if (codigo.isNull())
        return;
    edtRep->setValue(codigo.toDouble());
    edtRepExit(edtRep);
}

QVariant TF_RComissoesFaturamentoLiquidacao::empresaEscolhida() const
{
    if (!Q_Empresa->isActive() || Q_Empresa->isEmpty())
        return QVariant();
    return Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
}

QVariant TF_RComissoesFaturamentoLiquidacao::defineEmpresa(db::Query &consulta) const
{
    const QVariant empresa = empresaEscolhida();
    db::Param &codigoEmpresa = consulta.paramByName(QStringLiteral("CODIGO_EMPRESA"));
    if (empresa.isNull())
        codigoEmpresa.clear();
    else
        codigoEmpresa.setAsFloat(empresa.toDouble());
    return empresa;
}

void TF_RComissoesFaturamentoLiquidacao::edtRepExit(QObject *)
{
    if (edtRep->Value() == 0) {
        lblRep->setText(textoTodos);
        return;
    }
    // Owned here and freed on every path, failures included.
    const auto consulta = std::make_unique<db::Query>();
    consulta->setDatabaseName(QStringLiteral("Data_Base"));
    consulta->setSql(ven111::agenteCheckSql());
    consulta->paramByName(QStringLiteral("CODIGO_REPRESENTANTE")).setAsFloat(edtRep->Value());
    defineEmpresa(*consulta);
    {
        const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
        consulta->open();
    }
    if (!consulta->isEmpty()) {
        consulta->first();
        lblRep->setText(consulta->fieldByName(QStringLiteral("Descrição")).asString());
        return;
    }
    ui::MessageDialog::warning(
        QStringLiteral("Representante Inválido! Não Cadastrado no Sistema ou não pertence a esta equipe!"),
        this);
    edtRep->setFocus();
    lblRep->clear();
    edtRep->setValue(0);
    // A click that took the focus from here (Visualiza, Imprime) must not go on to run the
    // report for every agent in place of the refused one.
    throw ui::Abort();
}

bool TF_RComissoesFaturamentoLiquidacao::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mmEquipe && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent *>(event)->key();
        ui::dispatch(mmEquipe, [this, &key] { mmEquipeKeyDown(mmEquipe, key); });
        if (key == 0)
            return true;
    }
    return TF_Print_Form5::eventFilter(watched, event);
}

bool TF_RComissoesFaturamentoLiquidacao::relogiosCompativeis(const QDateTime &servidor,
                                                             const QDateTime &local)
{
    constexpr qint64 tresHoras = 3 * 60 * 60 * 1000;
    const qint64 diferenca = local.msecsTo(servidor);
    return diferenca <= tresHoras && diferenca >= -tresHoras;
}

void TF_RComissoesFaturamentoLiquidacao::Exibir(bool Modal)
{
    // Both clocks are read whatever the mode, so that a server that cannot be reached is
    // reported before any window shows.
    const QDateTime servidor = DataHoraServidor();
    const QDateTime local = QDateTime::currentDateTime();

    if (!Modal) {
        show();
        return;
    }
    if (relogiosCompativeis(servidor, local))
        exec();
    else
        ui::MessageDialog::warning(
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    // A modal report window is used once.
    delete this;
}
