// SPDX-License-Identifier: MIT
#include "C_Consult_Form5.h"

#include "FocusExit.h"

#include "db/query.h"
#include "ui/cursorguard.h"

#include <QPrintDialog>

namespace {

const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
const QString orderByMarker = QStringLiteral("/* Clausula ORDER BY */");

} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget *parent)
    : TF_Single_Form5(parent), ToolButton1(m_strip.addDivider(QStringLiteral("ToolButton1"))),
      B_Localiza(m_strip.addButton(QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                                   QStringLiteral("Localiza um registro"))),
      b_detalhe(m_strip.addButton(QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                                  QStringLiteral("Exibir detalhes do item selecionado"))),
      b_imprime(m_strip.addButton(QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                                  QStringLiteral("Imprimir os dados da consulta"))),
      b_grafico(m_strip.addButton(QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                                  QStringLiteral("Exibir o gráfico da consulta")))
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowTitle(QStringLiteral("F_Consult_Form5"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    b_grafico->setVisible(false);
    B_Localiza->setOnClick([this](QObject *sender) { B_LocalizaClick(sender); });
}

QPrintDialog *TF_Consult_Form5::PrintDialog1()
{
    if (!m_printDialog) {
        m_printDialog = new QPrintDialog(this);
        m_printDialog->setObjectName(QStringLiteral("PrintDialog1"));
    }
    return m_printDialog;
}

void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    TFocusExit::takeFocusAway(this);
}

QStringList TF_Consult_Form5::sortedStatement(const QStringList &lines, const QString &fieldName)
{
    QStringList result = lines;
    // A marker on the first line does not count: the statement cannot start with its ordering.
    int marker = -1;
    for (int i = 0; i < result.size(); ++i) {
        if (result.at(i).contains(orderByMarker))
            marker = i;
    }
    if (marker > 0)
        result.erase(result.begin() + marker, result.end());
    else
        result.append(whereMarker);
    QString quoted = fieldName;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    result.append(orderByMarker);
    result.append(QStringLiteral("ORDER BY \"") + quoted + QLatin1Char('"'));
    return result;
}

void TF_Consult_Form5::CliqueTitulo(const ui::GridColumn &Column)
{
    ui::CursorGuard hourglass;
    db::Query *query = Column.grid ? Column.grid->query() : nullptr;
    if (!query)
        return;
    query->setSql(sortedStatement(query->sql(), Column.fieldName)); // closes the query
    query->open();
}
