// SPDX-License-Identifier: MIT
#pragma once

#include "PesquisaColunaForm.h"

#include <QVariant>

class QFrame;

// The lookup dialog: any SELECT statement, searchable and sortable, returning one column of
// the chosen row. One instance serves every call; the controls' state (search text, letter
// case) survives between calls, the statement never does.
//
// The statement of Query always reads: "SELECT * FROM (", the caller's statement, ")",
// the WHERE marker, the search condition (after a search), the ORDER BY marker, the order
// line (initial order or title click). Searching and sorting edit it between the markers.
// The typed value only ever travels as the bind parameter :PESQUISA.
class TF_PesquisaGlobal5 : public TPesquisaColunaForm
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // Shows `SQL` modally; the value of column `ResultField` (1-based) of the chosen row, or
    // Null when the user cancels. Server errors on the first opening reach the caller.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

    ui::DataGrid *DBGrid1;
    QFrame *Panel1;
    ui::SpeedButton *B_Localiza;
    QAction *Localizar1;
    int Tag = 0;

    // Handlers; each runs through the dispatcher when a control raises it.
    void B_LocalizaClick(QObject *Sender);
    void Localizar1Click(QObject *Sender);
    void Word_SearchChange(QObject *Sender);
    void Word_SearchKeyDown(QObject *Sender, int &Key);
    void DBGrid1TitleClick(const ui::GridColumn &Column);
    void DBGrid1DblClick(QObject *Sender);
    void FormShow(QObject *Sender);
    void QueryAfterOpen();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void montaTela();
};

// The single instance, created when the module loads and freed by LibExit.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
