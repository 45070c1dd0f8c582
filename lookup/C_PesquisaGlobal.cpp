// SPDX-License-Identifier: MIT
#include "C_PesquisaGlobal.h"

#include "core/error.h"
#include "core/progress.h"
#include "db/field.h"
#include "db/param.h"
#include "db/query.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/messagedialog.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/speedbutton.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

namespace {

bool letraDeNome(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Where `palavra` (lower case) first stands in `texto` as a word of the statement itself:
// outside parentheses, string literals, quoted names and comments, and not inside a longer
// name. -1 when it does not.
qsizetype posicaoNoTopo(const QString &texto, const QString &palavra)
{
    int nivel = 0;
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype fim = texto.indexOf(c, i + 1);
            if (fim < 0)
                return -1;
            i = fim;
        } else if (texto.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype fim = texto.indexOf(QLatin1String("*/"), i + 2);
            if (fim < 0)
                return -1;
            i = fim + 1;
        } else if (texto.mid(i, 2) == QLatin1String("--")) {
            const qsizetype fim = texto.indexOf(QLatin1Char('\n'), i);
            if (fim < 0)
                return -1;
            i = fim;
        } else if (c == QLatin1Char('(')) {
            ++nivel;
        } else if (c == QLatin1Char(')')) {
            --nivel;
        } else if (nivel == 0 && texto.mid(i, palavra.size()).toLower() == palavra &&
                   (i == 0 || !letraDeNome(texto.at(i - 1))) &&
                   (i + palavra.size() >= n || !letraDeNome(texto.at(i + palavra.size())))) {
            return i;
        }
    }
    return -1;
}

QRadioButton *modo(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *r = new QRadioButton(caption, parent);
    r->setObjectName(QLatin1String(name));
    r->setToolTip(hint);
    return r;
}

} // namespace

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : TPesquisaForm(QStringLiteral("F_PesquisaGlobal"), QSize(426, 336), false, parent)
{
    centraliza();
    montaTela();
}

void TF_PesquisaGlobal::montaTela()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    // 62 pixels high at the least; higher when the font in use needs it.
    Panel1->setMinimumHeight(62);
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *painel = new QVBoxLayout(Panel1);
    painel->setContentsMargins(3, 2, 3, 2);
    painel->setSpacing(2);
    auto *modos = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    RadioButton1 = modo(Panel1, "RadioButton1", QStringLiteral("Conteúdo"),
                        QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    RadioButton2 = modo(Panel1, "RadioButton2", QStringLiteral("Iniciado por"),
                        QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = modo(Panel1, "RadioButton3", QStringLiteral("Finalizado por"),
                        QStringLiteral("Considera o final do campo para executar a pesquisa"));
    modos->addWidget(Label1);
    modos->addWidget(RadioButton1);
    modos->addWidget(RadioButton2);
    modos->addWidget(RadioButton3);
    modos->addStretch();
    auto *busca = new QHBoxLayout;
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = botaoPesquisa(Panel1);
    busca->addWidget(Word_Search, 1);
    busca->addWidget(B_Pesquisa);
    painel->addLayout(modos);
    painel->addLayout(busca);
    corpo()->addWidget(Panel1);

    DBGrid1 = criaGrade([this](const ui::GridColumn &c) { DBGrid1TitleClick(c); },
                        [this](QObject *s) { DBGrid1DblClick(s); });
    corpo()->addWidget(DBGrid1, 1);

    // The form has no menu: Enter, Esc and F3 act only while the grid has the focus, and in
    // the search panel only Enter does.
    criaMenu(DBGrid1, QStringLiteral("&Pesquisar"), [this](QObject *s) { B_PesquisaClick(s); });
    Pesquisar2 = menuEnter(Panel1, "PopupMenu2", "Pesquisar2", QStringLiteral("&Localizar"),
                           [this](QObject *s) { B_PesquisaClick(s); });
    B_Pesquisa->setOnClick([this](QObject *s) { B_PesquisaClick(s); });

    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, RadioButton3);
    setTabOrder(RadioButton3, Word_Search);
    setTabOrder(Word_Search, DBGrid1);
}

QString TF_PesquisaGlobal::padrao(const QString &texto) const
{
    // Upper case as the server's Upper converts, accented letters included.
    const QString valor = TPesquisaSql::aparado(texto.toUpper());
    if (RadioButton2->isChecked())
        return valor + QLatin1Char('%');
    if (RadioButton3->isChecked())
        return QLatin1Char('%') + valor;
    return QLatin1Char('%') + valor + QLatin1Char('%');
}

void TF_PesquisaGlobal::atribuiPadrao()
{
    Query->paramByName(parametroWordSearch()).setAsString(padrao(Word_Search->text()));
}

QVariant TF_PesquisaGlobal::Open()
{
    // A list whose statement was cancelled is closed: confirming it is a cancel.
    const bool confirmado = exec() == QDialog::Accepted && Query->isActive();
    const QVariant resultado = TPesquisaSql::escolhido(*Query, confirmado, ResultField);
    if (confirmado) {
        Results.clear();
        for (int i = 0; i < Query->fieldCount(); ++i)
            Results.append(Query->field(i).value());
    }
    Query->close();
    return resultado;
}

QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    if (index < 1 || index > Results.size())
        throw core::Error(QStringLiteral("GetResults: índice %1 fora das %2 colunas da última escolha")
                              .arg(index)
                              .arg(Results.size()));
    return Results.at(index - 1);
}

void TF_PesquisaGlobal::DBGrid1DblClick(QObject *)
{
    accept();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject *)
{
    atribuiPadrao();
    abrePesquisa(this, *Query);
}

void TF_PesquisaGlobal::DBGrid1TitleClick(const ui::GridColumn &Column)
{
    OrdenaGrid(DBGrid1, Column);
}

void TF_PesquisaGlobal::FormShow(QObject *)
{
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    if (WordSearch) {
        Panel1->setVisible(true);
        Word_Search->setFocus();
        atribuiPadrao();
    } else {
        Panel1->setVisible(false);
        DBGrid1->setFocus();
    }
    abrePesquisa(this, *Query);
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    TPesquisaForm::showEvent(event);
    ui::dispatch(this, [this] { FormShow(this); });
}

void TF_PesquisaGlobal::keyPressEvent(QKeyEvent *event)
{
    // Esc closes the dialog only through the grid's menu.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TPesquisaForm::keyPressEvent(event);
}

void OrdenaGrid(ui::DataGrid *Grid, const ui::GridColumn &Column)
{
    db::Query *query = Grid ? Grid->query() : nullptr;
    if (!query)
        return;

    const QStringList antigas = query->sql();
    QString texto;
    for (const QString &linha : antigas)
        texto += linha + QLatin1Char('\n');
    QList<db::Param> parametros;
    for (int i = 0; i < query->paramCount(); ++i)
        parametros.append(query->param(i));
    const auto devolveParametros = [query, &parametros] {
        for (const db::Param &p : std::as_const(parametros))
            if (db::Param *atual = query->findParam(p.name()))
                *atual = p;
    };

    // The statement is split at its first "where" and its first "order by" of its own, never
    // inside a subquery, a literal or a name, where a split would drop or mangle part of the
    // statement. Each part begins after the word and the blank that follows it; the last part
    // ends before the final line break.
    const qsizetype onde = posicaoNoTopo(texto, QStringLiteral("where"));
    const qsizetype ordem = posicaoNoTopo(texto, QStringLiteral("order by"));
    const qsizetype fim = texto.size() - 1;
    const auto trecho = [&texto](qsizetype de, qsizetype ate) {
        return ate > de ? texto.mid(de, ate - de) : QString();
    };
    QString condicao;
    QString ordemAntiga;
    QString base = texto;
    if (onde >= 0) {
        condicao = trecho(onde + 6, ordem >= 0 ? ordem : fim);
        base = texto.left(onde);
    }
    if (ordem >= 0) {
        ordemAntiga = trecho(ordem + 9, fim);
        if (onde < 0)
            base = texto.left(ordem);
    }

    QString novo = base;
    if (!TPesquisaSql::aparado(condicao).isEmpty())
        novo += QStringLiteral(" where ") + TPesquisaSql::aparado(condicao);
    const QString coluna = TPesquisaSql::identificador(Column.fieldName);
    // A statement already ordered by this column without a direction counts as ascending, so
    // the click turns it descending.
    const bool jaAscendente =
        texto.contains(QStringLiteral(" order by ") + coluna + QStringLiteral(" ASC /* ORDER ASC */")) ||
        TPesquisaSql::aparado(ordemAntiga) == coluna;
    novo +=
        QStringLiteral(" order by ") + coluna +
        (jaAscendente ? QStringLiteral(" DESC /* ORDER DESC */") : QStringLiteral(" ASC /* ORDER ASC */"));

    query->setSql(QStringList{novo});
    devolveParametros();
    try {
        abrePesquisa(Grid, *query);
    } catch (const core::Cancelled &) {
        // Stopped by the person: the statement stays as it was, closed, as the cancelled
        // statement left it; no message.
        query->setSql(antigas);
        devolveParametros();
        throw;
    } catch (const std::exception &) {
        ui::MessageDialog::show(QStringLiteral("Erro no filtro!"), ui::MessageDialog::Error,
                                ui::MessageDialog::Ok);
        query->setSql(antigas);
        devolveParametros();
        abrePesquisa(Grid, *query);
        throw ui::Abort();
    }
}
