// SPDX-License-Identifier: MIT
#include "C_PesquisaGlobal5.h"

#include "db/field.h"
#include "db/query.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/speedbutton.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : TPesquisaColunaForm(QStringLiteral("F_PesquisaGlobal5"), QSize(540, 438), true,
                          TPesquisaSql::operadores(), parent)
{
    montaTela();
}

void TF_PesquisaGlobal5::montaTela()
{
    Query->setAfterOpen([this](db::Query &) { QueryAfterOpen(); });
    B_Localiza = localiza();

    // 54 pixels high at the least, and as high as the three case options stacked need in the
    // font in use, so that none of them covers another (a larger font, a scaled screen).
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setMinimumHeight(54);
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *painel = new QHBoxLayout(Panel1);
    painel->setContentsMargins(4, 2, 4, 2);
    auto *caixa = new QVBoxLayout;
    caixa->setSpacing(0);
    caixa->addWidget(RadioMaiuscula);
    caixa->addWidget(RadioMinuscula);
    caixa->addWidget(RadioIdentico);
    painel->addWidget(ComboBox1, 2);
    painel->addWidget(ComboBox2, 1);
    painel->addWidget(Word_Search, 3);
    painel->addLayout(caixa);
    corpo()->addWidget(Panel1);

    DBGrid1 = criaGrade([this](const ui::GridColumn &c) { DBGrid1TitleClick(c); },
                        [this](QObject *s) { DBGrid1DblClick(s); });
    corpo()->addWidget(DBGrid1, 1);

    // The form's menu (the grid shares it); Enter and Esc reach it from any control but the
    // search box, whose own menu takes Enter first.
    criaMenu(this, QStringLiteral("&Localizar"), [this](QObject *s) { B_LocalizaClick(s); });
    menuNaGrade(DBGrid1);
    Localizar1 = menuEnter(Word_Search, "PopupMenu2", "Localizar1", QStringLiteral("Localizar"),
                           [this](QObject *s) { Localizar1Click(s); });
    B_Localiza->setOnClick([this](QObject *s) { B_LocalizaClick(s); });
    ui::bindHandler(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
    teclas(Word_Search, [this](QObject *s, int &key) { Word_SearchKeyDown(s, key); });

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    TPesquisaSql::monta(*Query, QStringLiteral("SELECT * FROM ("), SQL, QStringLiteral(")"));
    const QString ordem = TPesquisaSql::aparado(OrderField);
    if (!ordem.isEmpty())
        Query->addSql(QStringLiteral("ORDER BY ") + TPesquisaSql::identificador(ordem));
    abrePesquisa(this, *Query);

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        ComboBox1->clear();
        const QStringList campos = Query->fieldNames();
        ComboBox1->addItems(campos);
        int rowid = -1;
        for (int i = 0; i < campos.size(); ++i)
            if (campos.at(i).toUpper() == QLatin1String("ROWID"))
                rowid = i;
        ComboBox1->setCurrentIndex(DefaultField - 1);
        if (rowid >= 0)
            ComboBox1->removeItem(rowid);
        ComboBox2->setCurrentIndex(DefaultOperator - 1);
        Tag = 1;
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }
    return escolhe(ResultField);
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject *)
{
    accept();
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    trocaCondicao();
    abrePesquisa(this, *Query);

    const TPesquisaSql::Linhas linhas = TPesquisaSql::contaAteDuas(*Query);
    if (linhas == TPesquisaSql::Linhas::Varias)
        throw ui::Abort(); // the command stops here: Enter leaves the focus in the search box
    if (linhas == TPesquisaSql::Linhas::Uma)
        B_OKClick(B_OK);
}

void TF_PesquisaGlobal5::Localizar1Click(QObject *Sender)
{
    B_LocalizaClick(Sender);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject *Sender, int &Key)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        B_LocalizaClick(Sender);
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(const ui::GridColumn &Column)
{
    ordena(Column.fieldName);
}

void TF_PesquisaGlobal5::FormShow(QObject *)
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

void TF_PesquisaGlobal5::QueryAfterOpen()
{
    QList<ui::GridColumn> colunas;
    for (const QString &nome : Query->fieldNames())
        colunas.append({nome, nome, nome.toUpper() != QLatin1String("ROWID"), 0, nullptr});
    DBGrid1->setColumns(colunas);
}

void TF_PesquisaGlobal5::showEvent(QShowEvent *event)
{
    TPesquisaColunaForm::showEvent(event);
    ui::dispatch(this, [this] { FormShow(this); });
}
