// SPDX-License-Identifier: MIT
#pragma once

#include "C_Print_Form5.h"
#include "ven111planilha.h"
#include "ven111relatorio.h"

#include "ui/batchburst.h"

#include <QDateTime>
#include <QPointer>

#include <memory>
#include <vector>

class QLabel;
class QPlainTextEdit;
class TNumEdit;

namespace db {
class Query;
}
namespace report {
class Band;
class QueryPipeline;
} // namespace report
namespace ven111 {
class BotaoPeriodo;
}
namespace ui {
class DateEdit;
class LookupComboBox;
class SpeedButton;
} // namespace ui

// The window of report VEN111, "Relatório Análise Comissões Faturamento x Liquidação": one
// company, optionally some sales teams and one agent, and a range of invoicing dates. Both
// Visualiza and Imprime run B_VisualizaClick, which tells them apart by the sender: it checks
// the dates, runs the detail and summary statements and shows the report in the preview
// window or prints it. The queries stay open with the last run's rows until the next run.
class TF_RComissoesFaturamentoLiquidacao : public TF_Print_Form5
{
    Q_OBJECT
public:
    explicit TF_RComissoesFaturamentoLiquidacao(QWidget *parent = nullptr);
    ~TF_RComissoesFaturamentoLiquidacao() override;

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
    ven111::BotaoPeriodo *B_Periodo; // its menu fills both dates with a relative period
    ui::SpeedButton *SpeedButton1;
    ui::SpeedButton *B_Agente;
    QLabel *lnlEquipeVenda;
    QLabel *lblRep;

    // The report's data: one row per team, agent, rate and price table, and the summary by
    // price table, each read by the report through its pipeline.
    db::Query *Q_Relatorio;
    db::Query *QResumo;
    std::unique_ptr<report::QueryPipeline> ppBDERelatorio;
    std::unique_ptr<report::QueryPipeline> ppBDEPipelineResumo;
    // The printed report (also TF_Print_Form5::ppRelatorio) and the parts its handlers fill.
    std::unique_ptr<report::Report> m_relatorio;
    ven111::RelatorioLayout ppLayout;
    // The report as a workbook (the preview's Exportar, a batch run's --xlsx), from the
    // queries of the last run and the header it printed.
    std::unique_ptr<ven111::Planilha> m_planilha;
    ven111::CabecalhoPlanilha cabecalhoPlanilha() const;

    void FormShow(QObject *Sender) override;
    void B_VisualizaClick(QObject *Sender) override;
    void mmEquipeExit(QObject *Sender);
    void mmEquipeKeyDown(QObject *Sender, int &Key);
    void SpeedButton1Click(QObject *Sender);
    void edtRepExit(QObject *Sender);
    void edtRepKeyDown(QObject *Sender, int &Key);
    void B_AgenteClick(QObject *Sender);
    void ppHeaderBand1BeforePrint(QObject *Sender);
    void ppDetailBand1BeforePrint(QObject *Sender);
    void ppSummaryBand2BeforePrint(QObject *Sender);

    // A figure of the previewed report opens the "Detalhe" window with the invoice items and
    // the current-account entries the report summed for it, read in this session with the
    // parameters of the last run.
    bool PodeDetalhar(const report::PageLink &Figura) const override;
    void Detalhar(const report::PageLink &Figura, const QString &Texto, QWidget *Sobre) override;

    // Fills both dates with the period named as on erp-host's command line ("mes-anterior",
    // "ultimos-N-dias"), by the server's clock, as the period menu does; false for a name that
    // is no period, or when reading the server's clock failed (the failure was shown).
    Q_INVOKABLE bool aplicaPeriodo(const QString &nome);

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
    void criaRelatorio();
    void informa(const QString &texto);
    // The company chosen in the box: its code, or null while the list is closed or empty.
    QVariant empresaEscolhida() const;
    // :CODIGO_EMPRESA of `consulta` takes the chosen company; null when there is none.
    QVariant defineEmpresa(db::Query &consulta) const;
    void gravaPlanilhaDoLote();
    // A batch that asks for the report in parts (ui::BatchBurst; ven111lote.cpp): the summary
    // grouped by part too, the parts (read in the report's snapshot), and their files.
    static QStringList resumoDoLoteSql(ui::BatchBurst::By por);
    std::vector<ui::BatchBurst::Part> partesDoLote(ui::BatchBurst::By por);
    void imprimeLote(ui::BatchBurst::By por, const std::vector<ui::BatchBurst::Part> &partes);

    QString v_equipes_cabecalho;
    QVariant m_empresaRelatorio; // the company of the last run, whose logo the header prints
    QDateTime m_emissao;         // when the last run's statements ran
};

// The most recent report window made by Ex_F_RComissoesFaturamentoLiquidacao; null once freed.
extern QPointer<TF_RComissoesFaturamentoLiquidacao> F_RComissoesFaturamentoLiquidacao;
