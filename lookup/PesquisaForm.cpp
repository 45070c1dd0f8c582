// SPDX-License-Identifier: MIT
#include "PesquisaForm.h"

#include "db/query.h"
#include "ui/application.h"
#include "ui/cursorguard.h"
#include "ui/progresswindow.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/popupmenu.h"
#include "ui/widgets/speedbutton.h"

#include <QAction>
#include <QFont>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QAction *item(ui::PopupMenu *menu, const char *name, const QString &caption, Qt::Key key)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    a->setShortcut(QKeySequence(key));
    a->setShortcutContext(Qt::WidgetShortcut); // only the menus' dispatch triggers it
    return a;
}

} // namespace

TPesquisaForm::TPesquisaForm(const QString &nome, QSize tamanho, bool comLocaliza, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(nome);
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(tamanho);

    Query = new db::Query(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->setDatabaseName(QStringLiteral("Data_Base"));

    m_corpo = new QVBoxLayout(this);
    m_corpo->setContentsMargins(0, 0, 0, 0);
    m_corpo->setSpacing(0);

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    Panel_ToolBar->setStyleSheet(QStringLiteral("#Panel_ToolBar { background: white; }"));
    ToolBar2 = new QFrame(Panel_ToolBar);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    auto *linha = new QHBoxLayout(ToolBar2);
    linha->setContentsMargins(2, 2, 2, 2);
    B_OK = botao(ToolBar2, "B_OK", QStringLiteral("&OK"));
    B_Cancela = botao(ToolBar2, "B_Cancela", QStringLiteral("&Cancela"));
    auto *divisor = new QFrame(ToolBar2);
    divisor->setFrameShape(QFrame::VLine);
    linha->addWidget(B_OK);
    linha->addWidget(B_Cancela);
    linha->addWidget(divisor);
    if (comLocaliza) {
        m_localiza = botao(ToolBar2, "B_Localiza", QStringLiteral("&Localizar"));
        m_localiza->setToolTip(QStringLiteral("Localiza um registro"));
        m_localiza->setEnabled(false);
        linha->addWidget(m_localiza);
    }
    B_Tabela = botao(ToolBar2, "B_Tabela", QStringLiteral("&Tabela"));
    B_Tabela->setVisible(false);
    linha->addWidget(B_Tabela);
    linha->addStretch();
    auto *fora = new QHBoxLayout(Panel_ToolBar);
    fora->setContentsMargins(0, 0, 0, 0);
    fora->addWidget(ToolBar2);
    m_corpo->addWidget(Panel_ToolBar);

    B_OK->setOnClick([this](QObject *s) { B_OKClick(s); });
    B_Cancela->setOnClick([this](QObject *s) { B_CancelaClick(s); });
}

void TPesquisaForm::B_OKClick(QObject *)
{
    accept();
}

void TPesquisaForm::B_CancelaClick(QObject *)
{
    reject();
}

void TPesquisaForm::criaMenu(QWidget *owner, const QString &pesquisar,
                             std::function<void(QObject *)> pesquisa)
{
    PopupMenu1 = new ui::PopupMenu(owner);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = item(PopupMenu1, "Pesquisar1", pesquisar, Qt::Key_F3);
    PopupMenu1->addSeparator();
    OK1 = item(PopupMenu1, "OK1", QStringLiteral("OK"), Qt::Key_Return);
    Cancela1 = item(PopupMenu1, "Cancela1", QStringLiteral("Cancela"), Qt::Key_Escape);
    ui::bindHandler(OK1, &QAction::triggered, this, [this] { B_OKClick(OK1); });
    ui::bindHandler(Cancela1, &QAction::triggered, this, [this] { B_CancelaClick(Cancela1); });
    ui::bindHandler(Pesquisar1, &QAction::triggered, this, [this, pesquisa] { pesquisa(Pesquisar1); });
}

void TPesquisaForm::menuNaGrade(QAbstractItemView *grade)
{
    grade->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grade, &QWidget::customContextMenuRequested, this,
            [this, grade](const QPoint &pos) { PopupMenu1->popup(grade->viewport()->mapToGlobal(pos)); });
}

ui::DataGrid *TPesquisaForm::criaGrade(const std::function<void(const ui::GridColumn &)> &titulo,
                                       const std::function<void(QObject *)> &duploClique)
{
    auto *grade = new ui::DataGrid(this);
    grade->setObjectName(QStringLiteral("DBGrid1"));
    grade->setQuery(Query);
    QFont negrito = grade->horizontalHeader()->font();
    negrito.setBold(true);
    grade->horizontalHeader()->setFont(negrito);
    connect(grade, &ui::DataGrid::titleClicked, this, [grade, titulo](const ui::GridColumn &column) {
        ui::dispatch(grade, [titulo, column] { titulo(column); });
    });
    ui::bindHandler(grade, &QAbstractItemView::doubleClicked, this,
                    [grade, duploClique] { duploClique(grade); });
    return grade;
}

QAction *TPesquisaForm::menuEnter(QWidget *owner, const char *menu, const char *nome, const QString &caption,
                                  std::function<void(QObject *)> handler)
{
    auto *m = new ui::PopupMenu(owner);
    m->setObjectName(QLatin1String(menu));
    QAction *a = item(m, nome, caption, Qt::Key_Return);
    ui::bindHandler(a, &QAction::triggered, this, [a, handler] { handler(a); });
    return a;
}

void TPesquisaForm::teclas(QWidget *controle, std::function<void(QObject *, int &)> handler)
{
    m_teclas.insert(controle, std::move(handler));
    controle->installEventFilter(this);
}

bool TPesquisaForm::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys that no menu short-cut took get here.
    if (event->type() == QEvent::KeyPress) {
        const auto handler = m_teclas.constFind(watched);
        if (handler != m_teclas.constEnd()) {
            int key = static_cast<QKeyEvent *>(event)->key();
            const auto &h = *handler;
            ui::dispatch(watched, [&h, watched, &key] { h(watched, key); });
            if (key == 0)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

ui::SpeedButton *TPesquisaForm::botao(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new ui::SpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFixedHeight(26);
    return b;
}

ui::SpeedButton *TPesquisaForm::botaoPesquisa(QWidget *parent) const
{
    ui::SpeedButton *b = botao(parent, "B_Pesquisa", QStringLiteral("&Pesquisar"));
    b->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return b;
}

void TPesquisaForm::centraliza()
{
    if (const QScreen *tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

void abrePesquisa(QWidget *janela, db::Query &query)
{
    const ui::LongWork work(janela, core::Progress::Stage::List);
    const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
    query.close();
    query.open();
}
