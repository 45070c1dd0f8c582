// SPDX-License-Identifier: MIT
#pragma once

#include "PesquisaForm.h"

#include <QVariant>
#include <QVariantList>

class QLabel;
class QLineEdit;
class QRadioButton;

// The oldest lookup dialog. The caller writes Query's statement itself and, to offer the
// search, lets it compare the searched columns with LIKE to the string parameter WordSearch;
// the dialog fills that parameter with a pattern from the search box and the search mode
// ("Conteúdo", "Iniciado por", "Finalizado por") and opens the query. A click on a column
// title orders by that column, ascending and descending in turn (OrdenaGrid).
class TF_PesquisaGlobal : public TPesquisaForm
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    int ResultField = 1;     // 1-based column whose value Open returns
    bool WordSearch = false; // offer the search panel

    // Shows the caller's query modally. On OK the value of column ResultField of the current
    // row, and every column of that row kept for GetResults; Null on cancel, the kept row
    // staying as it was.
    QVariant Open();
    // Column `index` (1-based) of the last confirmed row; core::Error outside its columns.
    QVariant GetResults(int index) const;

    // The WordSearch pattern for `texto` in the checked mode: upper case, trimmed, with the
    // mode's percent signs.
    QString padrao(const QString &texto) const;
    static QString parametroWordSearch() { return QStringLiteral("WordSearch"); }

    ui::DataGrid *DBGrid1;
    QFrame *Panel1;
    QLabel *Label1;
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QRadioButton *RadioButton3;
    QLineEdit *Word_Search;
    ui::SpeedButton *B_Pesquisa;
    QAction *Pesquisar2;

    // Handlers; each runs through the dispatcher when a control raises it.
    void B_PesquisaClick(QObject *Sender);
    void DBGrid1TitleClick(const ui::GridColumn &Column);
    void DBGrid1DblClick(QObject *Sender);
    void FormShow(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void montaTela();
    void atribuiPadrao();

    QVariantList Results;
};

// Orders the rows of a grid over a query by the clicked column, ascending on the first click
// and descending on the next. The statement is split at its own first "where" and "order by"
// (those inside parentheses, literals, quoted names and comments do not count) and rebuilt
// as one line with the new order; the query's parameters keep their values. When the server refuses the
// new statement: "Erro no filtro!", the previous statement back, and a silent abort.
void OrdenaGrid(ui::DataGrid *Grid, const ui::GridColumn &Column);

// The single instance, created when the module loads and freed by LibExit.
extern TF_PesquisaGlobal *F_PesquisaGlobal;
