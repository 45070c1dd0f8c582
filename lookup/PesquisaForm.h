// SPDX-License-Identifier: MIT
#pragma once

#include "PesquisaSql.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QAbstractItemView;
class QAction;
class QFrame;
class QVBoxLayout;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
class PopupMenu;
class SpeedButton;
struct GridColumn;
} // namespace ui

// What the four lookup dialogs share as forms: caption "Pesquisa ", the query on "Data_Base",
// the white head with "&OK", "&Cancela" (and, in the newer dialogs, "&Localizar") and the
// invisible "&Tabela", the menu with the search (F3), "OK" (Enter) and "Cancela" (Esc), and
// OK and Cancel themselves. Each dialog lays out the rest and binds its own handlers.
class TPesquisaForm : public QDialog
{
    Q_OBJECT
public:
    db::Query *Query;
    QFrame *Panel_ToolBar;
    QFrame *ToolBar2;
    ui::SpeedButton *B_OK;
    ui::SpeedButton *B_Cancela;
    ui::SpeedButton *B_Tabela;
    ui::PopupMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;

    // Close the dialog with OK or Cancel.
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);

protected:
    // `comLocaliza`: the head has the "&Localizar" button (hint "Localiza um registro",
    // disabled), kept in `localiza`.
    TPesquisaForm(const QString &nome, QSize tamanho, bool comLocaliza, QWidget *parent);

    // The form's column of parts, the head already in it.
    QVBoxLayout *corpo() const { return m_corpo; }
    ui::SpeedButton *localiza() const { return m_localiza; }

    // Builds PopupMenu1 on `owner`; OK1 and Cancela1 close the dialog, Pesquisar1 runs
    // `pesquisa`. Each runs through the dispatcher.
    void criaMenu(QWidget *owner, const QString &pesquisar, std::function<void(QObject *)> pesquisa);
    // Opens PopupMenu1 on a right click in `grade`.
    void menuNaGrade(QAbstractItemView *grade);
    // The read-only grid DBGrid1 over Query, bold titles, its title clicks and double clicks
    // sent to the handlers (through the dispatcher).
    ui::DataGrid *criaGrade(const std::function<void(const ui::GridColumn &)> &titulo,
                            const std::function<void(QObject *)> &duploClique);
    // A one-item menu of `owner` whose item (Enter) runs `handler`.
    QAction *menuEnter(QWidget *owner, const char *menu, const char *item, const QString &caption,
                       std::function<void(QObject *)> handler);
    // Keys that no menu short-cut took in `controle` go to `handler` (a KeyDown handler); a
    // handler that sets the key to 0 consumes it.
    void teclas(QWidget *controle, std::function<void(QObject *, int &)> handler);

    static ui::SpeedButton *botao(QWidget *parent, const char *name, const QString &caption);
    // The flat "&Pesquisar" button of the older dialogs' search panels, with its glyph.
    ui::SpeedButton *botaoPesquisa(QWidget *parent) const;
    // Centres the form on the screen.
    void centraliza();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QVBoxLayout *m_corpo;
    ui::SpeedButton *m_localiza = nullptr;
    QHash<QObject *, std::function<void(QObject *, int &)>> m_teclas;
};

// Every statement of the lookup dialogs runs here: `query` opened afresh over `janela`, with
// the SQL-wait cursor, under the progress window ("Lendo a lista…" after half a second). Its
// Cancelar stops the statement on the server and raises core::Cancelled with the query left
// closed, so the dialog stays as usable as after a search that found nothing.
void abrePesquisa(QWidget *janela, db::Query &query);
