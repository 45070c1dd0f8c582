// SPDX-License-Identifier: MIT
#pragma once

#include "C_Print_Form5.h"

#include <QDateTime>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class TNumEdit;

namespace db {
class Query;
}
namespace ui {
class DateEdit;
class LookupComboBox;
class SpeedButton;
}

// The window of report VEN111, "Relatório Análise Comissões Faturamento x Liquidação": one
// company, optionally some sales teams and one agent, and a range of invoicing dates. Both
// Visualiza and Imprime run B_VisualizaClick, which tells them apart by the sender.
class TF_RComissoesFaturamentoLiquidacao : public TF_Print_Form5
{
    Q_OBJECT
public:
    explicit TF_RComissoesFaturamentoLiquidacao(QWidget *parent = nullptr);

    // Shows the window. Non-modal: shown at once; closing only hides it and it lives until the
    // module unloads. Modal: shown only when the server's clock is within three hours of this
    // computer's (otherwise a warning says so); either way the window is freed afterwards, so
    // nothing may touch it once this returns.
    void Exibir(bool Modal);

    // Whether the two clocks are close enough for the report's dates to make sense: three
    // hours apart at most, exactly three passing.
    static bool relogiosCompativeis(const QDateTime &servidor, const QDateTime &local);

    db::Query *Q_Empresa;
    ui::LookupComboBox *cmbEmpresa;
    QPlainTextEdit *mmEquipe;
    TNumEdit *edtRep;
    ui::DateEdit *edtDataFatIni;
    ui::DateEdit *edtDataFatFim;
    ui::SpeedButton *SpeedButton1;
    ui::SpeedButton *B_Agente;
    QLabel *lnlEquipeVenda;
    QLabel *lblRep;

    void FormShow(QObject *Sender) override;
    void B_VisualizaClick(QObject *Sender) override;
    void mmEquipeExit(QObject *Sender);
    void mmEquipeKeyDown(QObject *Sender, int &Key);
    void SpeedButton1Click(QObject *Sender);
    void edtRepExit(QObject *Sender);
    void edtRepKeyDown(QObject *Sender, int &Key);
    void B_AgenteClick(QObject *Sender);

    // The sales teams text of the report header, as GravaEquipes last built it.
    const QString &equipesCabecalho() const { return v_equipes_cabecalho; }
    // Writes the typed teams under IN-clause key 10 and builds the header text.
    void GravaEquipes();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *legenda(const QString &texto, int top);
    ui::SpeedButton *botaoPesquisa(const char *name, int top);
    QLabel *estado(const char *name, const QString &texto, int top);

    QString v_equipes_cabecalho;
};

// The most recent report window made by Ex_F_RComissoesFaturamentoLiquidacao; null once freed.
extern QPointer<TF_RComissoesFaturamentoLiquidacao> F_RComissoesFaturamentoLiquidacao;
