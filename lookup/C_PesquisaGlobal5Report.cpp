// SPDX-License-Identifier: MIT
#include "C_PesquisaGlobal5Report.h"

#include "GradeSelecao.h"

#include "core/error.h"
#include "db/field.h"
#include "db/query.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/messagedialog.h"
#include "ui/widgets/speedbutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QVBoxLayout>
#include <QtDebug>

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

namespace {

const QString aberturaReport = QStringLiteral("SELECT T.*  FROM (");
const QString fechamentoReport = QStringLiteral(") T ");
const QString campoMarcacao = QStringLiteral("SEL");
const QString campoAtivoPadrao = QStringLiteral("ATIVO");

// The three selection buttons' pictures: a ticked box, an empty box, and a box half ticked.
QIcon glifo(int tipo)
{
    QPixmap imagem(16, 16);
    imagem.fill(Qt::transparent);
    QPainter p(&imagem);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(10, 36, 106), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 13, 13));
    QPen marca(QColor(0, 110, 0), 2);
    p.setPen(marca);
    if (tipo == 0) {
        p.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 4.5)}));
    } else if (tipo == 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(10, 36, 106));
        p.drawPolygon(QPolygonF({QPointF(2, 2), QPointF(14, 2), QPointF(2, 14)}));
    }
    return QIcon(imagem);
}

ui::SpeedButton *botaoSelecao(QWidget *parent, const char *name, const QString &hint, int tipo)
{
    auto *b = new ui::SpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setIcon(glifo(tipo));
    b->setToolTip(hint);
    b->setFixedSize(28, 27);
    return b;
}

// The status line names the flag column unquoted, as Oracle matches an unquoted name; only a
// plain identifier may stand there.
bool nomeSimples(const QString &nome)
{
    static const QRegularExpression simples(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    return simples.match(nome).hasMatch();
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : TPesquisaColunaForm(QStringLiteral("F_PesquisaGlobal5Report"), QSize(526, 380), true,
                          TPesquisaSql::operadores(), parent)
{
    montaTela();
    FormCreate(this);
}

void TF_PesquisaGlobal5Report::montaTela()
{
    B_Localiza = localiza();

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(57);
    auto *painel = new QHBoxLayout(Panel1);
    painel->setContentsMargins(3, 2, 3, 2);
    Panel4 = new QFrame(Panel1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *coluna = new QVBoxLayout(Panel4);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(1);
    Panel5 = new QFrame(Panel4);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *linha = new QHBoxLayout(Panel5);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->addWidget(ComboBox1, 2);
    linha->addWidget(ComboBox2, 1);
    linha->addWidget(Word_Search, 3);
    pnlAtivo = new QFrame(Panel4);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto *situacao = new QHBoxLayout(pnlAtivo);
    situacao->setContentsMargins(2, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    situacao->addWidget(chkAtivos);
    situacao->addWidget(chkInativos);
    situacao->addStretch();
    coluna->addWidget(Panel5);
    coluna->addWidget(pnlAtivo);
    coluna->addStretch();
    Panel3 = new QFrame(Panel1);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *caixa = new QVBoxLayout(Panel3);
    caixa->setContentsMargins(0, 0, 0, 0);
    caixa->setSpacing(0);
    caixa->addWidget(RadioMaiuscula);
    caixa->addWidget(RadioMinuscula);
    caixa->addWidget(RadioIdentico);
    painel->addWidget(Panel4, 1);
    painel->addWidget(Panel3);
    corpo()->addWidget(Panel1);

    cxGrid1DBTableView1 = new TGradeSelecao(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setQuery(Query);
    cxGrid1DBTableView1->setOnCustomDrawCell(
        [this](int linha, QStyleOptionViewItem &opcao) { cxGrid1DBTableView1CustomDrawCell(linha, opcao); });
    corpo()->addWidget(cxGrid1DBTableView1, 1);

    pnlMultiplasSelecao = new QFrame(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    pnlMultiplasSelecao->setFixedHeight(25 + 4);
    auto *botoes = new QHBoxLayout(pnlMultiplasSelecao);
    botoes->setContentsMargins(2, 1, 2, 1);
    botoes->setSpacing(1);
    b_SelecionarTodos =
        botaoSelecao(pnlMultiplasSelecao, "b_SelecionarTodos", QStringLiteral("Selecionar Todos"), 0);
    b_DesmarcarTodos =
        botaoSelecao(pnlMultiplasSelecao, "b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"), 1);
    b_InverterSelecao =
        botaoSelecao(pnlMultiplasSelecao, "b_InverterSelecao", QStringLiteral("Inverter Seleção"), 2);
    botoes->addWidget(b_SelecionarTodos);
    botoes->addWidget(b_DesmarcarTodos);
    botoes->addWidget(b_InverterSelecao);
    botoes->addStretch();
    corpo()->addWidget(pnlMultiplasSelecao);

    criaMenu(this, QStringLiteral("&Localizar"), [this](QObject *s) { Pesquisar1Click(s); });
    menuNaGrade(cxGrid1DBTableView1);
    Localizar1 = menuEnter(Word_Search, "PopupMenu2", "Localizar1", QStringLiteral("Localizar"),
                           [this](QObject *s) { Localizar1Click(s); });
    B_Localiza->setOnClick([this](QObject *s) { B_LocalizaClick(s); });
    b_SelecionarTodos->setOnClick([this](QObject *s) { b_SelecionarTodosClick(s); });
    b_DesmarcarTodos->setOnClick([this](QObject *s) { b_DesmarcarTodosClick(s); });
    b_InverterSelecao->setOnClick([this](QObject *s) { b_InverterSelecaoClick(s); });
    ui::bindHandler(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
    // Only the user's clicks: setting the boxes in code runs no search.
    ui::bindHandler(chkAtivos, &QCheckBox::clicked, this, [this] { chkAtivosClick(chkAtivos); });
    ui::bindHandler(chkInativos, &QCheckBox::clicked, this, [this] { chkInativosClick(chkInativos); });
    ui::bindHandler(cxGrid1DBTableView1, &QAbstractItemView::doubleClicked, this,
                    [this] { cxGrid1DBTableView1DblClick(cxGrid1DBTableView1); });
    teclas(Word_Search, [this](QObject *s, int &key) { Word_SearchKeyDown(s, key); });

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, chkAtivos);
    setTabOrder(chkAtivos, chkInativos);
    setTabOrder(chkInativos, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, cxGrid1DBTableView1);
}

QString TF_PesquisaGlobal5Report::mensagemSituacao()
{
    return QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
}

void TF_PesquisaGlobal5Report::reiniciaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

void TF_PesquisaGlobal5Report::FormCreate(QObject *)
{
    reiniciaParametros();
}

bool TF_PesquisaGlobal5Report::comSituacao() const
{
    return !pnlAtivo->isHidden();
}

// The active-flag column: named by the caller, or ATIVO when the statement says it. Returns
// whether it was deduced from the statement rather than named.
bool TF_PesquisaGlobal5Report::escolheCampoAtivo()
{
    const bool ativoDeduzido =
        m_chamada.nomeCampoAtivo.isEmpty() && m_chamada.Sql.toUpper().contains(campoAtivoPadrao);
    if (ativoDeduzido)
        m_chamada.nomeCampoAtivo = campoAtivoPadrao;
    if (!m_chamada.nomeCampoAtivo.isEmpty() && !nomeSimples(m_chamada.nomeCampoAtivo))
        throw core::Error(
            QStringLiteral("Nome de coluna de situação inválido: %1").arg(m_chamada.nomeCampoAtivo));
    return ativoDeduzido;
}

// Opens the statement without condition once, to learn its columns. An ATIVO deduced from the
// statement that the result does not carry as a column (a condition, a longer name) is not
// taken for the flag: the status line would make every search fail.
QStringList TF_PesquisaGlobal5Report::abreSemCondicao(bool ativoDeduzido)
{
    TPesquisaSql::monta(*Query, aberturaReport, m_chamada.Sql, fechamentoReport);
    abrePesquisa(this, *Query);
    const QStringList campos = Query->fieldNames();
    if (ativoDeduzido && !campos.contains(campoAtivoPadrao, Qt::CaseInsensitive))
        m_chamada.nomeCampoAtivo.clear();
    pnlAtivo->setVisible(!m_chamada.nomeCampoAtivo.isEmpty());
    if (comSituacao())
        cxGrid1DBTableView1->colunas()->vincula(grdAtivo, m_chamada.nomeCampoAtivo);
    return campos;
}

// The search columns and the grid's columns, in field order: the active flag is shown in its
// own column and not searched; in multi-select mode the tick column SEL must be there, has
// no title and is not searched either. Results of few columns are fitted to their content.
void TF_PesquisaGlobal5Report::montaColunas(const QStringList &campos)
{
    TColunasSelecao *colunas = cxGrid1DBTableView1->colunas();
    ComboBox1->clear();
    ComboBox1->addItems(campos);
    int entradaAtivo = -1;
    int entradaMarcacao = -1;
    for (int i = 0; i < campos.size(); ++i) {
        const QString nome = campos.at(i).toUpper();
        if (nome == m_chamada.nomeCampoAtivo)
            entradaAtivo = i;
        if (multipla() && nome == campoMarcacao)
            entradaMarcacao = i;
        colunas->vincula(multipla() ? i : i + 1, campos.at(i));
    }
    if (multipla() && entradaMarcacao < 0)
        throw core::Error(QStringLiteral("A pesquisa de seleção múltipla precisa da coluna SEL"));
    if (entradaAtivo >= 0) {
        ComboBox1->removeItem(entradaAtivo);
        if (entradaMarcacao > entradaAtivo)
            --entradaMarcacao;
    }
    const int visiveis = ComboBox1->count() + (multipla() ? 0 : 1);
    for (int c = 1; c < TColunasSelecao::quantidade; ++c)
        cxGrid1DBTableView1->setColumnHidden(c, c >= visiveis || c == grdAtivo);

    if (multipla())
        colunas->setTitulo(grdColunSelecionado, QString());
    cxGrid1DBTableView1->setLarguraAutomatica(ComboBox1->count() <= 3);
    if (entradaMarcacao >= 0)
        ComboBox1->removeItem(entradaMarcacao);
}

std::optional<QStringList> TF_PesquisaGlobal5Report::Open()
{
    try {
        m_chamada = parametrosPesquisa;

        // The tick column and its buttons belong to multi-select mode.
        pnlMultiplasSelecao->setVisible(multipla());
        cxGrid1DBTableView1->setColumnHidden(grdColunSelecionado, !multipla());

        const bool ativoDeduzido = escolheCampoAtivo();
        cxGrid1DBTableView1->colunas()->desvinculaTodas();
        const QStringList campos = abreSemCondicao(ativoDeduzido);

        // This dialog always searches.
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);

        montaColunas(campos);

        // The caller's preselected search column and operator.
        ComboBox1->setCurrentIndex(m_chamada.DefaultField.toInt() - 1);
        ComboBox2->setCurrentIndex(m_chamada.DefaultOperator.toInt() - 1);
        Tag = 1;

        // Shown modally; a confirmed choice returns the chosen keys and forgets the call's
        // arguments, so that the next caller starts from the defaults.
        std::optional<QStringList> lista;
        if (exec() == QDialog::Accepted) {
            lista = resultado();
            reiniciaParametros();
        }
        Query->close();
        return lista;
    } catch (const std::exception &erro) {
        // The call ends as a cancel would; the reason goes to the log only.
        qWarning("F_PesquisaGlobal5Report: %s", erro.what());
        reiniciaParametros();
        Query->close();
        return std::nullopt;
    }
}

QStringList TF_PesquisaGlobal5Report::resultado()
{
    const int chave = m_chamada.ResultField.toInt() - (multipla() ? 0 : 1);
    if (!multipla())
        return {Query->field(chave).asString()};
    db::Field &campo = Query->field(chave);
    db::Field &marcacao = Query->fieldByName(campoMarcacao);
    QStringList chaves;
    if (Query->recordCount() == 1) {
        Query->first();
        return {campo.asString()};
    }
    for (int linha = 1; linha <= Query->recordCount(); ++linha) {
        Query->setRecNo(linha);
        if (marcacao.asString() == QLatin1String("1"))
            chaves.append(campo.asString());
    }
    return chaves;
}

void TF_PesquisaGlobal5Report::pesquisa(bool confirma)
{
    if (comSituacao() && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        ui::MessageDialog::show(mensagemSituacao(), ui::MessageDialog::Information, ui::MessageDialog::Ok,
                                this);
        return;
    }

    // The statement is rebuilt from the caller's, which drops the previous condition and,
    // once opened, every tick.
    TPesquisaSql::monta(*Query, aberturaReport, m_chamada.Sql, fechamentoReport);
    trocaCondicao();
    // The status line follows the ORDER BY marker, a comment, so it continues the condition.
    if (comSituacao()) {
        if (chkAtivos->isChecked() && !chkInativos->isChecked())
            Query->addSql(QStringLiteral("AND ") + m_chamada.nomeCampoAtivo + QStringLiteral(" = 1"));
        else if (chkInativos->isChecked() && !chkAtivos->isChecked())
            Query->addSql(QStringLiteral("AND ") + m_chamada.nomeCampoAtivo + QStringLiteral(" = 0"));
        else
            Query->addSql(QString());
    }
    abrePesquisa(this, *Query);

    const TPesquisaSql::Linhas linhas = TPesquisaSql::contaAteDuas(*Query);
    if (linhas == TPesquisaSql::Linhas::Varias)
        throw ui::Abort(); // the command stops here: Enter leaves the focus in the search box
    if (linhas == TPesquisaSql::Linhas::Uma && confirma)
        B_OKClick(B_OK);
}

void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject *)
{
    pesquisa(true);
}

void TF_PesquisaGlobal5Report::Pesquisar1Click(QObject *Sender)
{
    B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject *Sender)
{
    B_LocalizaClick(Sender);
    cxGrid1DBTableView1->setFocus();
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject *Sender)
{
    B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject *Sender)
{
    B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::Word_SearchKeyDown(QObject *Sender, int &Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_LocalizaClick(Sender);
}

// Every row ticked, unticked or turned over, in the grid's order, on the client-side copy
// only. The current row stays where it was.
void TF_PesquisaGlobal5Report::remarca(Marcacao marcacao)
{
    if (!Query->isActive() || Query->isEmpty())
        return;
    TColunasSelecao *colunas = cxGrid1DBTableView1->colunas();
    for (const int linha : cxGrid1DBTableView1->linhasExibidas()) {
        bool marcada = marcacao == Marcacao::Todas;
        if (marcacao == Marcacao::Invertida) {
            // 1 where it was 0, and 0 otherwise (an empty flag included).
            const QVariant atual = colunas->value(linha, grdColunSelecionado);
            marcada = !atual.isNull() && atual.toString() == QLatin1String("0");
        }
        colunas->marca(linha, marcada);
    }
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject *)
{
    remarca(Marcacao::Todas);
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject *)
{
    remarca(Marcacao::Nenhuma);
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject *)
{
    remarca(Marcacao::Invertida);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject *)
{
    if (!Query->isActive() || Query->isEmpty())
        return;
    if (multipla())
        cxGrid1DBTableView1->colunas()->marca(Query->recNo() - 1, true);
    B_OKClick(B_OK);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(int linha, QStyleOptionViewItem &opcao)
{
    const bool selecionada = opcao.state.testFlag(QStyle::State_Selected);
    QColor texto = Qt::black;
    if (selecionada) {
        texto = Qt::white;
    } else if (comSituacao()) {
        const QVariant ativo = cxGrid1DBTableView1->colunas()->value(linha, grdAtivo);
        if (ativo.toString() != QLatin1String("1"))
            texto = Qt::red;
    }
    // Every colour group alike, so that the colours do not change with the window's focus.
    for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive}) {
        opcao.palette.setColor(grupo, QPalette::Text, texto);
        opcao.palette.setColor(grupo, QPalette::HighlightedText, texto);
        opcao.palette.setColor(grupo, QPalette::Highlight, QColor(10, 36, 106));
    }
    if (selecionada)
        opcao.backgroundBrush = QColor(10, 36, 106);
}

void TF_PesquisaGlobal5Report::FormShow(QObject *)
{
    Word_Search->setFocus();
    Word_Search->selectAll();
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    pesquisa(false);
}

void TF_PesquisaGlobal5Report::FormCloseQuery(QObject *, bool &CanClose)
{
    if (result() != QDialog::Accepted)
        reiniciaParametros();
    CanClose = true;
}

void TF_PesquisaGlobal5Report::done(int r)
{
    setResult(r);
    bool podeFechar = true;
    FormCloseQuery(this, podeFechar);
    if (podeFechar)
        TPesquisaColunaForm::done(r);
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    TPesquisaColunaForm::showEvent(event);
    ui::dispatch(this, [this] { FormShow(this); });
}
