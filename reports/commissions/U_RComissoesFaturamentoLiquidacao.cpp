// SPDX-License-Identifier: MIT
#include "U_RComissoesFaturamentoLiquidacao.h"

#include "C_PesquisaGlobal5.h"
#include "FocusExit.h"
#include "NumEdit.h"
#include "U_Rotinas_Banco.h"
#include "ven111filterstatements.h"
#include "ven111statements.h"

#include "db/field.h"
#include "db/query.h"
#include "ui/application.h"
#include "ui/messagedialog.h"
#include "ui/widgets/dateedit.h"
#include "ui/widgets/lookupcombobox.h"
#include "ui/widgets/speedbutton.h"

#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <memory>

QPointer<TF_RComissoesFaturamentoLiquidacao> F_RComissoesFaturamentoLiquidacao;

namespace {

constexpr int ChaveEquipes = 10;
const QString textoTodas = QStringLiteral("< Todas >");
const QString textoTodos = QStringLiteral("< Todos >");

// The small magnifier of the two lookup buttons.
QIcon lupa()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkBlue, 2));
    p.drawEllipse(QRectF(1, 1, 8, 8));
    p.drawLine(QPointF(8, 8), QPointF(13, 13));
    return QIcon(pixmap);
}

} // namespace

TF_RComissoesFaturamentoLiquidacao::TF_RComissoesFaturamentoLiquidacao(QWidget *parent) : TF_Print_Form5(parent)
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

    setTabOrder(cmbEmpresa, mmEquipe);
    setTabOrder(mmEquipe, edtRep);
    setTabOrder(edtRep, edtDataFatIni);
    setTabOrder(edtDataFatIni, edtDataFatFim);
    for (QWidget *w : {static_cast<QWidget *>(SpeedButton1), static_cast<QWidget *>(B_Agente)})
        w->setFocusPolicy(Qt::NoFocus);

    // One handler serves both buttons (it tells them apart by the sender); bound before the
    // print form's creation wraps them in its click guard.
    B_Imprime->setOnClick([this](QObject *s) { B_VisualizaClick(s); });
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
    button->setIcon(lupa());
    button->setToolTip(QStringLiteral("Pesquisa Pedidos"));
    return button;
}

QLabel *TF_RComissoesFaturamentoLiquidacao::estado(const char *name, const QString &texto, int top)
{
    auto *label = new QLabel(texto, this);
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
    Q_Empresa->close();
    Q_Empresa->open();
    cmbEmpresa->setKeyValue(EmpresaAtual());
    edtDataFatIni->setDate(DataHoraServidor().date());
    edtDataFatFim->setDate(DataHoraServidor().date());
}

void TF_RComissoesFaturamentoLiquidacao::B_VisualizaClick(QObject *Sender)
{
    TF_Print_Form5::B_VisualizaClick(Sender);
    // The report's run (GravaEquipes, its queries, preview or printer by the sender) comes
    // with the report data; until then both buttons do only what the print form does.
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
    // The report label ppEquipes takes this text once the report's layout exists.
}

void TF_RComissoesFaturamentoLiquidacao::mmEquipeExit(QObject *)
{
    lnlEquipeVenda->setText(mmEquipe->toPlainText().trimmed().isEmpty() ? QStringLiteral("<Todas>") : QString());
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
    const QVariant codigo = F_PesquisaGlobal5->Open(ven111::equipesLookupSql(), 1, 2, 2, pgWordSearch, QString());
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
    GravaEquipes();
    const bool soEquipesDigitadas = !mmEquipe->toPlainText().trimmed().isEmpty();
    const QVariant codigo =
        F_PesquisaGlobal5->Open(ven111::agentesLookupSql(soEquipesDigitadas), 1, 2, 3, pgWordSearch, QString());
    if (codigo.isNull())
        return;
    edtRep->setValue(codigo.toDouble());
    edtRepExit(edtRep);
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
    QVariant empresa;
    if (Q_Empresa->isActive() && !Q_Empresa->isEmpty())
        empresa = Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
    if (empresa.isNull())
        consulta->paramByName(QStringLiteral("CODIGO_EMPRESA")).clear();
    else
        consulta->paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa.toDouble());
    consulta->open();
    if (!consulta->isEmpty()) {
        consulta->first();
        lblRep->setText(consulta->fieldByName(QStringLiteral("Descrição")).asString());
        return;
    }
    ui::MessageDialog::warning(
        QStringLiteral("Representante Inválido! Não Cadastrado no Sistema ou não pertence a esta equipe!"), this);
    edtRep->setFocus();
    lblRep->clear();
    edtRep->setValue(0);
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

bool TF_RComissoesFaturamentoLiquidacao::relogiosCompativeis(const QDateTime &servidor, const QDateTime &local)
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
        ui::MessageDialog::warning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    // A modal report window is used once.
    delete this;
}
