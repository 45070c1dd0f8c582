// SPDX-License-Identifier: MIT
#pragma once

#include "PesquisaColunaForm.h"

#include <QStringList>
#include <QVariant>

#include <optional>

class QCheckBox;
class QFrame;
class QStyleOptionViewItem;
class TGradeSelecao;

// The arguments of one call of the multi-select lookup; the caller fills them before Open.
struct TParametrosPesquisa
{
    QString Sql;
    QVariant ResultField = 1;     // key column among the data columns (SEL not counted), 1-based
    QVariant DefaultField = 2;    // preselected search column, 1-based
    QVariant DefaultOperator = 3; // preselected operator, 1-based (3 is "Contendo")
    QString nomeCampoAtivo;       // upper-case name of the active-flag column; empty for none
    pgStyle Style = pgWordSearch; // kept for the callers; this dialog always searches
    bool utilizaMultiplasSelecao = false;
};

// The lookup dialog for report filters: lists any SELECT statement, searches it like the
// lookup dialog, and hands back the chosen keys as text. In multi-select mode the statement's
// first column is the tick flag SEL (0 or 1) and the user ticks rows; a last column named by
// nomeCampoAtivo (or ATIVO, when the result has such a column) splits the rows into active
// and inactive ones, inactive ones painted red.
//
// The statement of Query reads: "SELECT T.*  FROM (", the caller's statement, ") T ", the WHERE
// marker, the search condition, the ORDER BY marker, and the status line when the status
// filter applies. Ticks are edits of the client-side copy of the rows and never reach the
// server; ordering by a column title happens in the grid, on the client.
class TF_PesquisaGlobal5Report : public TPesquisaColunaForm
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    // Shows the rows of parametrosPesquisa.Sql modally. On OK: single choice, the key of the
    // current row (an empty string on an empty grid); multi-select, the key of the only row
    // when there is one, else the keys of the ticked rows in the order of the result set.
    // On cancel, and when any step of the call fails, no list (nothing is shown about the
    // failure; the reason goes to the log). The parameter record is back at its defaults
    // afterwards.
    std::optional<QStringList> Open();

    // The message when the status panel is shown with neither status ticked.
    static QString mensagemSituacao();

    TGradeSelecao *cxGrid1DBTableView1;
    static constexpr int grdColunSelecionado = 0;
    static constexpr int grdAtivo = 10;
    QFrame *Panel1;
    QFrame *Panel3;
    QFrame *Panel4;
    QFrame *Panel5;
    QFrame *pnlAtivo;
    QCheckBox *chkAtivos;
    QCheckBox *chkInativos;
    ui::SpeedButton *B_Localiza;
    QFrame *pnlMultiplasSelecao;
    ui::SpeedButton *b_SelecionarTodos;
    ui::SpeedButton *b_DesmarcarTodos;
    ui::SpeedButton *b_InverterSelecao;
    QAction *Localizar1;
    int Tag = 0;

    // Handlers; each runs through the dispatcher when a control raises it.
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void B_LocalizaClick(QObject *Sender);
    void Pesquisar1Click(QObject *Sender);
    void Localizar1Click(QObject *Sender);
    void Word_SearchChange(QObject *Sender);
    void Word_SearchKeyDown(QObject *Sender, int &Key);
    void chkAtivosClick(QObject *Sender);
    void chkInativosClick(QObject *Sender);
    void b_SelecionarTodosClick(QObject *Sender);
    void b_DesmarcarTodosClick(QObject *Sender);
    void b_InverterSelecaoClick(QObject *Sender);
    void cxGrid1DBTableView1DblClick(QObject *Sender);
    // Colours of one cell of the query's row `linha` before it is drawn.
    void cxGrid1DBTableView1CustomDrawCell(int linha, QStyleOptionViewItem &opcao);

    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void montaTela();
    void reiniciaParametros();
    // The search; `confirma` false while the dialog is being shown, when one row found does
    // not close it.
    void pesquisa(bool confirma);
    enum class Marcacao { Todas, Nenhuma, Invertida };
    void remarca(Marcacao marcacao);
    bool multipla() const { return m_chamada.utilizaMultiplasSelecao; }
    bool comSituacao() const;
    QStringList resultado();
    // The steps of Open.
    bool escolheCampoAtivo();
    QStringList abreSemCondicao(bool ativoDeduzido);
    void montaColunas(const QStringList &campos);

    TParametrosPesquisa m_chamada; // the record as this call read it
};

// The single instance, created when the module loads and freed by LibExit.
extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;
