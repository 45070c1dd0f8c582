// SPDX-License-Identifier: MIT
#pragma once

#include "C_Form5.h"

#include "ui/widgets/datagrid.h"

class QPrintDialog;

// A form that lists records: search, detail, print and chart buttons (the last three do
// nothing until a derived form binds them; the chart button is hidden), and sorting of a data
// grid by a clicked column title.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *parent = nullptr);

    QFrame *ToolButton1;
    ui::SpeedButton *B_Localiza;
    ui::SpeedButton *b_detalhe;
    ui::SpeedButton *b_imprime;
    ui::SpeedButton *b_grafico;
    // Made on first use: no code of the form opens it.
    QPrintDialog *PrintDialog1();

    // Takes the focus away from the focused control, so that its exit handler runs (and may
    // stop the search by raising) first; derived forms call it, then search.
    virtual void B_LocalizaClick(QObject *Sender);
    // Sorts the grid's query by the clicked column: bind a grid's title click to it.
    virtual void CliqueTitulo(const ui::GridColumn &Column);

    // The statement lines that sorting by `fieldName` gives: everything from the last
    // ordering marker on is replaced by the marker and the new ORDER BY.
    static QStringList sortedStatement(const QStringList &lines, const QString &fieldName);

private:
    QPrintDialog *m_printDialog = nullptr;
};
