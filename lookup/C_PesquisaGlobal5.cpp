// SPDX-License-Identifier: MIT
#include "C_PesquisaGlobal5.h"

#include "db/field.h"
#include "db/query.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/cursorguard.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/popupmenu.h"
#include "ui/widgets/speedbutton.h"

#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

namespace {

const QString marcadorWhere = QStringLiteral("/* Clausula WHERE */");
const QString marcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// Blanks and control characters at both ends go, as the search and the order expect.
QString aparado(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio) <= QLatin1Char(' '))
        ++inicio;
    while (fim > inicio && texto.at(fim - 1) <= QLatin1Char(' '))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

ui::SpeedButton *botao(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new ui::SpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFixedHeight(26);
    return b;
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(540, 438);
    montaTela();
}

void TF_PesquisaGlobal5::montaTela()
{
    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(QStringLiteral("Data_Base"));
    Query->setAfterOpen([this](db::Query &) { QueryAfterOpen(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    Panel_ToolBar->setStyleSheet(QStringLiteral("#Panel_ToolBar { background: white; }"));
    ToolBar2 = new QFrame(Panel_ToolBar);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    auto *barra = new QHBoxLayout(ToolBar2);
    barra->setContentsMargins(2, 2, 2, 2);
    B_OK = botao(ToolBar2, "B_OK", QStringLiteral("&OK"));
    B_Cancela = botao(ToolBar2, "B_Cancela", QStringLiteral("&Cancela"));
    auto *divisor = new QFrame(ToolBar2);
    divisor->setFrameShape(QFrame::VLine);
    B_Localiza = botao(ToolBar2, "B_Localiza", QStringLiteral("&Localizar"));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    B_Tabela = botao(ToolBar2, "B_Tabela", QStringLiteral("&Tabela"));
    B_Tabela->setVisible(false);
    for (QWidget *w : {static_cast<QWidget *>(B_OK), static_cast<QWidget *>(B_Cancela), static_cast<QWidget *>(divisor),
                       static_cast<QWidget *>(B_Localiza), static_cast<QWidget *>(B_Tabela)})
        barra->addWidget(w);
    barra->addStretch();
    auto *barraLayout = new QHBoxLayout(Panel_ToolBar);
    barraLayout->setContentsMargins(0, 0, 0, 0);
    barraLayout->addWidget(ToolBar2);
    layout->addWidget(Panel_ToolBar);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(54);
    auto *painel = new QHBoxLayout(Panel1);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    auto *caixa = new QVBoxLayout;
    caixa->setSpacing(0);
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    caixa->addWidget(RadioMaiuscula);
    caixa->addWidget(RadioMinuscula);
    caixa->addWidget(RadioIdentico);
    painel->addWidget(ComboBox1, 2);
    painel->addWidget(ComboBox2, 1);
    painel->addWidget(Word_Search, 3);
    painel->addLayout(caixa);
    layout->addWidget(Panel1);

    DBGrid1 = new ui::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setQuery(Query);
    QFont negrito = DBGrid1->horizontalHeader()->font();
    negrito.setBold(true);
    DBGrid1->horizontalHeader()->setFont(negrito);
    layout->addWidget(DBGrid1, 1);

    // The form's menu (the grid shares it); Enter and Esc reach it from any control but the
    // search box, whose own menu takes Enter first.
    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->addAction(QStringLiteral("&Localizar"));
    Pesquisar1->setObjectName(QStringLiteral("Pesquisar1"));
    Pesquisar1->setShortcut(QKeySequence(Qt::Key_F3));
    PopupMenu1->addSeparator();
    OK1 = PopupMenu1->addAction(QStringLiteral("OK"));
    OK1->setObjectName(QStringLiteral("OK1"));
    OK1->setShortcut(QKeySequence(Qt::Key_Return));
    Cancela1 = PopupMenu1->addAction(QStringLiteral("Cancela"));
    Cancela1->setObjectName(QStringLiteral("Cancela1"));
    Cancela1->setShortcut(QKeySequence(Qt::Key_Escape));
    PopupMenu2 = new ui::PopupMenu(Word_Search);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = PopupMenu2->addAction(QStringLiteral("Localizar"));
    Localizar1->setObjectName(QStringLiteral("Localizar1"));
    Localizar1->setShortcut(QKeySequence(Qt::Key_Return));
    for (QAction *a : {Pesquisar1, OK1, Cancela1, Localizar1})
        a->setShortcutContext(Qt::WidgetShortcut); // only the menus' dispatch triggers them
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });

    B_OK->setOnClick([this](QObject *s) { B_OKClick(s); });
    B_Cancela->setOnClick([this](QObject *s) { B_CancelaClick(s); });
    B_Localiza->setOnClick([this](QObject *s) { B_LocalizaClick(s); });
    ui::bindHandler(OK1, &QAction::triggered, this, [this] { B_OKClick(OK1); });
    ui::bindHandler(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(Cancela1); });
    ui::bindHandler(Pesquisar1, &QAction::triggered, this, [this] { B_LocalizaClick(Pesquisar1); });
    ui::bindHandler(Localizar1, &QAction::triggered, this, [this] { Localizar1Click(Localizar1); });
    ui::bindHandler(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(Word_Search); });
    connect(DBGrid1, &ui::DataGrid::titleClicked, this, [this](const ui::GridColumn &column) {
        ui::dispatch(DBGrid1, [this, column] { DBGrid1TitleClick(column); });
    });
    ui::bindHandler(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(DBGrid1); });
    Word_Search->installEventFilter(this);

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Word_Search);
    setTabOrder(Word_Search, RadioMaiuscula);
    setTabOrder(RadioMaiuscula, DBGrid1);
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator,
                                  pgStyle Style, const QString &OrderField)
{
    Query->close();
    Query->clearSql();
    Query->addSql(QStringLiteral("SELECT * FROM ("));
    Query->addSql(SQL);
    Query->addSql(QStringLiteral(")"));
    Query->addSql(marcadorWhere);
    Query->addSql(marcadorOrderBy);
    const QString ordem = aparado(OrderField);
    if (!ordem.isEmpty())
        Query->addSql(QStringLiteral("ORDER BY ") + identificador(ordem));
    Query->open();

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

    QVariant resultado;
    if (exec() == QDialog::Accepted && !Query->isEmpty())
        resultado = Query->field(ResultField - 1).value();
    else if (result() == QDialog::Accepted)
        Query->field(ResultField - 1); // an index beyond the columns fails even on an empty grid
    Query->close();
    return resultado;
}

TF_PesquisaGlobal5::Comparacao TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor)
{
    const QString v = aparado(valor);
    const QString parametro = QLatin1Char(':') + parametroPesquisa();
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + parametro, QLatin1Char('%') + v + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + parametro, v + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + parametro, QLatin1Char('%') + v};
    return {operador + QLatin1Char(' ') + parametro, v};
}

QString TF_PesquisaGlobal5::identificador(const QString &nome)
{
    QString dobrado = nome;
    dobrado.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + dobrado + QLatin1Char('"');
}

int TF_PesquisaGlobal5::marcador(const QString &texto) const
{
    const QStringList &linhas = Query->sql();
    for (int i = int(linhas.size()) - 1; i >= 0; --i)
        if (linhas.at(i).contains(texto))
            return i;
    return -1;
}

void TF_PesquisaGlobal5::B_OKClick(QObject *)
{
    accept();
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject *)
{
    reject();
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject *)
{
    accept();
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
    int onde = marcador(marcadorWhere);
    const int ordem = marcador(marcadorOrderBy);
    if (ordem > onde) {
        for (int i = ordem - 1; i >= onde; --i)
            Query->removeSql(i);
    }

    // The value is converted as the server converts the column: every letter, accented ones
    // included, so "ção" typed finds "AÇÃO" under Maiúsculas.
    QString valor = Word_Search->text();
    QString coluna = identificador(ComboBox1->currentText());
    if (RadioMaiuscula->isChecked()) {
        valor = valor.toUpper();
        coluna = QStringLiteral("Upper(") + coluna + QLatin1Char(')');
    } else if (RadioMinuscula->isChecked()) {
        valor = valor.toLower();
        coluna = QStringLiteral("Lower(") + coluna + QLatin1Char(')');
    }
    const Comparacao c = Predicado(ComboBox2->currentText(), valor);
    Query->insertSql(onde, marcadorWhere);
    Query->insertSql(onde + 1, QStringLiteral("WHERE ") + coluna + QLatin1Char(' ') + c.comparacao);
    Query->paramByName(parametroPesquisa()).setAsString(c.valor);
    Query->open();

    if (Query->isEmpty())
        return;
    Query->first();
    int contagem = 0;
    while (!Query->eof() && contagem < 2) {
        ++contagem;
        Query->next();
    }
    if (contagem == 2) {
        Query->first();
        throw ui::Abort(); // the command stops here: Enter leaves the focus in the search box
    }
    Query->first();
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
    const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
    const int ordem = marcador(marcadorOrderBy);
    if (ordem >= 0)
        while (Query->sql().size() > ordem)
            Query->removeSql(ordem);
    Query->addSql(marcadorOrderBy);
    Query->addSql(QStringLiteral("ORDER BY ") + identificador(Column.fieldName));
    Query->open();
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
    QDialog::showEvent(event);
    ui::dispatch(this, [this] { FormShow(this); });
}

bool TF_PesquisaGlobal5::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys that no menu short-cut took get here.
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        int key = static_cast<QKeyEvent *>(event)->key();
        ui::dispatch(Word_Search, [this, &key] { Word_SearchKeyDown(Word_Search, key); });
        if (key == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
