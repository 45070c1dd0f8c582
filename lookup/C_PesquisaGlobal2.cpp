// SPDX-License-Identifier: MIT
#include "C_PesquisaGlobal2.h"

#include "db/field.h"
#include "db/query.h"
#include "ui/application.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/speedbutton.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : TPesquisaColunaForm(QStringLiteral("F_PesquisaGlobal2"), QSize(705, 440), false,
                          TPesquisaSql::operadoresContendoPrimeiro(), parent)
{
    centraliza();
    montaTela();
}

void TF_PesquisaGlobal2::montaTela()
{
    // The search panel: column, operator, value and the search button, the case options in
    // a row under them. Enter in any of its controls searches (its own menu).
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    // 51 pixels high at the least; higher when the font in use needs it for both rows.
    Panel1->setMinimumHeight(51);
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *painel = new QVBoxLayout(Panel1);
    painel->setContentsMargins(3, 2, 3, 2);
    painel->setSpacing(1);
    auto *linha = new QHBoxLayout;
    B_Pesquisa = botaoPesquisa(Panel1);
    linha->addWidget(ComboBox1, 2);
    linha->addWidget(ComboBox2, 1);
    linha->addWidget(Word_Search, 3);
    linha->addWidget(B_Pesquisa);
    auto *caixa = new QHBoxLayout;
    caixa->addWidget(RadioMaiuscula);
    caixa->addWidget(RadioMinuscula);
    caixa->addWidget(RadioIdentico);
    caixa->addStretch();
    painel->addLayout(linha);
    painel->addLayout(caixa);
    corpo()->addWidget(Panel1);

    DBGrid1 = criaGrade([this](const ui::GridColumn &c) { DBGrid1TitleClick(c); },
                        [this](QObject *s) { DBGrid1DblClick(s); });
    corpo()->addWidget(DBGrid1, 1);

    criaMenu(this, QStringLiteral("&Pesquisar"), [this](QObject *s) { B_PesquisaClick(s); });
    menuNaGrade(DBGrid1);
    Localizar1 = menuEnter(Panel1, "PopupMenu2", "Localizar1", QStringLiteral("&Localizar"),
                           [this](QObject *s) { Localizar1Click(s); });
    B_Pesquisa->setOnClick([this](QObject *s) { B_PesquisaClick(s); });
    teclas(Word_Search, [this](QObject *s, int &key) { Word_SearchKeyDown(s, key); });
    teclas(DBGrid1, [this](QObject *s, int &key) { DBGrid1KeyDown(s, key); });

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style)
{
    TPesquisaSql::monta(*Query, QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"));
    abrePesquisa(this, *Query);

    // The field list stays whole: a ROWID column is listed and shown like any other.
    if (Style == pgWordSearch) {
        B_Pesquisa->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        ComboBox1->addItems(Query->fieldNames());
        ComboBox1->setCurrentIndex(DefaultField - 1);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
    } else {
        B_Pesquisa->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
    }
    return escolhe(ResultField);
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject *)
{
    accept();
}

// No row count afterwards: whatever the search finds, the user confirms.
void TF_PesquisaGlobal2::B_PesquisaClick(QObject *)
{
    trocaCondicao();
    abrePesquisa(this, *Query);
}

void TF_PesquisaGlobal2::Localizar1Click(QObject *Sender)
{
    B_PesquisaClick(Sender);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::Word_SearchKeyDown(QObject *Sender, int &Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_PesquisaClick(Sender);
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject *Sender, int &Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
        Key = 0;
        B_OKClick(Sender);
    }
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(const ui::GridColumn &Column)
{
    ordena(Column.fieldName);
}

void TF_PesquisaGlobal2::FormShow(QObject *)
{
    if (!Panel1->isHidden())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::showEvent(QShowEvent *event)
{
    TPesquisaColunaForm::showEvent(event);
    ui::dispatch(this, [this] { FormShow(this); });
}
