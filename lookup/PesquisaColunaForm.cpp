// SPDX-License-Identifier: MIT
#include "PesquisaColunaForm.h"

#include "db/query.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

TPesquisaColunaForm::TPesquisaColunaForm(const QString &nome, QSize tamanho, bool comLocaliza,
                                         const QStringList &operadores, QWidget *parent)
    : TPesquisaForm(nome, tamanho, comLocaliza, parent)
{
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(operadores);
    Word_Search = new QLineEdit(this);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), this);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), this);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), this);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
}

void TPesquisaColunaForm::trocaCondicao()
{
    TPesquisaSql::Caixa caixa = TPesquisaSql::Caixa::Identico;
    if (RadioMaiuscula->isChecked())
        caixa = TPesquisaSql::Caixa::Maiusculas;
    else if (RadioMinuscula->isChecked())
        caixa = TPesquisaSql::Caixa::Minusculas;
    // The column list holds only the query's own field names (a drop-down list, not editable).
    TPesquisaSql::trocaCondicao(*Query, ComboBox1->currentText(), caixa, ComboBox2->currentText(),
                                Word_Search->text());
}

void TPesquisaColunaForm::ordena(const QString &campo)
{
    TPesquisaSql::trocaOrdem(*Query, campo);
    abrePesquisa(this, *Query);
}

QVariant TPesquisaColunaForm::escolhe(int ResultField)
{
    const QVariant resultado = TPesquisaSql::escolhido(*Query, exec() == QDialog::Accepted, ResultField);
    Query->close();
    return resultado;
}
