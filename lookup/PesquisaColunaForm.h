// SPDX-License-Identifier: MIT
#pragma once

#include "PesquisaForm.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

// The lookup dialogs that search one column of the wrapped statement: the column list
// (ComboBox1), the operators (ComboBox2), the search box and the case options ("&Maiúsculas",
// checked, "Mi&núsculas", "&Idêntico"). The controls are made here; each dialog lays them out.
class TPesquisaColunaForm : public TPesquisaForm
{
    Q_OBJECT
public:
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *Word_Search;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;

    // The comparison part of a search condition: the operator with its bind parameter and the
    // one string value bound to it (see TPesquisaSql).
    using Comparacao = TPesquisaSql::Comparacao;
    static Comparacao Predicado(const QString &operador, const QString &valor)
    {
        return TPesquisaSql::Predicado(operador, valor);
    }

protected:
    TPesquisaColunaForm(const QString &nome, QSize tamanho, bool comLocaliza, const QStringList &operadores,
                        QWidget *parent);

    // Puts the condition the controls describe into Query (see TPesquisaSql::trocaCondicao);
    // the query is left closed.
    void trocaCondicao();
    // Orders Query ascending by `campo`, the search kept, and opens it.
    void ordena(const QString &campo);
    // Shows the dialog modally; the value of column `ResultField` of the current row on OK,
    // Null otherwise. Query is closed afterwards.
    QVariant escolhe(int ResultField);
};
