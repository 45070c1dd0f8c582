// SPDX-License-Identifier: MIT
#pragma once

#include "PesquisaColunaForm.h"

#include <QVariant>

class QFrame;

// The second generation of the lookup dialog. It wraps the caller's statement and searches
// it like TF_PesquisaGlobal5, with these differences: the operator list begins with
// "Contendo" (so DefaultOperator 1 is "Contendo"), there is no initial order, a search never
// confirms the dialog by itself however many rows it finds, and a ROWID column is neither
// hidden nor left out of the search columns.
class TF_PesquisaGlobal2 : public TPesquisaColunaForm
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    // Shows `SQL` modally; the value of column `ResultField` (1-based) of the current row on
    // OK, Null otherwise. Server errors on the first opening reach the caller.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style);

    ui::DataGrid *DBGrid1;
    QFrame *Panel1;
    ui::SpeedButton *B_Pesquisa;
    QAction *Localizar1;

    // Handlers; each runs through the dispatcher when a control raises it.
    void B_PesquisaClick(QObject *Sender);
    void Localizar1Click(QObject *Sender);
    void Word_SearchKeyDown(QObject *Sender, int &Key);
    void DBGrid1KeyDown(QObject *Sender, int &Key);
    void DBGrid1TitleClick(const ui::GridColumn &Column);
    void DBGrid1DblClick(QObject *Sender);
    void FormShow(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void montaTela();
};

// The single instance, created when the module loads and freed by LibExit.
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
