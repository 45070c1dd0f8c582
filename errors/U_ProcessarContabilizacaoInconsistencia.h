// SPDX-License-Identifier: MIT
#pragma once

#include "C_Form5.h"

#include <QPointer>

#include <functional>
#include <memory>

class QLabel;

namespace db {
class Query;
}
namespace report {
class Label;
class QueryPipeline;
class Report;
} // namespace report
namespace ui {
class DataGrid;
}

// "Inconsistências Contábeis": the accounting inconsistencies that the server recorded for
// this session (kavra_fis.inconsistencia_contabilizacao), by date and kind of document, with
// their count, and printed on A4 with the whole description. The list cannot be edited.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    // Opens Q_Inconsistencia: a failure of the list's query leaves the constructor.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QFrame *ToolButton1;
    ui::SpeedButton *B_Imprime;
    // The grid and its footer; the table view is the data grid itself.
    QFrame *cxGrid1;
    ui::DataGrid *cxGrid1DBTableView1;
    QLabel *cxGrid1DBTableView1Footer;
    db::Query *Q_Inconsistencia;
    report::Report *Relatorio;
    report::QueryPipeline *Q_Relatorio;
    report::Label *pplbEmpresa;
    report::Label *pplbPeriodo;
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject *Sender) override;
    void B_ImprimeClick(QObject *Sender);
    void RelatorioBeforePrint(QObject *Sender);

    // The grid's footer text for `count` rows ("Total:3").
    static QString footerText(int count);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildGrid();
    void buildReport();
    void updateFooter();
};

// The window of the most recent online-accounting error; null once it is gone.
extern QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

// Makes the review window; the default one is a plain TF_ProcessarContabilizacaoInconsistencia.
using TJanelaInconsistencias = std::function<TF_ProcessarContabilizacaoInconsistencia *()>;

// What an error of the server's online accounting leads to (the exception form's "CTB_ONLINE"
// branch): the server records the inconsistencies of this session, the review window lists
// them (shown modally only when there is at least one), and afterwards, on every path, the
// window is released and the server resets and deletes them. A failure of the recording
// leaves at once; one of the window passes on after the clean-up; one of the clean-up
// replaces it. In non-interactive mode the list is recorded as an error message instead of
// being shown.
void ProcessarInconsistenciasContabeis(const TJanelaInconsistencias &criarJanela = {});
