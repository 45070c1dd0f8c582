// SPDX-License-Identifier: MIT
#pragma once

#include "FormCreation.h"
#include "ToolBarStrip.h"

// translator.h needs the dispatcher complete for its QPointer member.
#include "ui/languagedispatcher.h"
#include "ui/translator.h"
#include "ui/widgets/speedbutton.h"

#include "export/workbooklayout.h"
#include "export/xlsxqueryexport.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>

class QLabel;
class QPrintDialog;

namespace db {
class Query;
}
namespace report {
struct PageLink;
class Report;
} // namespace report

// The base of every report form: the window where the user fills in a report's filters and
// asks for it on the screen (Visualiza) or on paper (Imprime). It hands the two clicks to the
// derived form's handlers through a guard: one click at a time, and the focused field's exit
// handler runs (and may stop the click) first. Not of the TF_Global_Form5 chain: no Esc item,
// so Esc does not close it. Texts in three languages follow the module's language dispatcher.
//
// A derived form binds B_Visualiza and B_Imprime in its constructor, by overriding
// B_VisualizaClick / B_ImprimeClick or with setOnClick; FormCreate wraps whatever is bound
// then, so a binding made after creation bypasses the guard.
class TF_Print_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget *parent = nullptr);

    QPrintDialog *PrintDialog1(); // made on first use; no code of the form opens it
    QFrame *Panel_ToolBar;
    QFrame *Panel_TopToolBar;
    QFrame *ToolBar1;
    ui::SpeedButton *B_Sair;
    ui::SpeedButton *B_Imprime;
    ui::SpeedButton *B_Visualiza;
    QFrame *Bevel_Panel;
    ui::SpeedButton *B_Envia; // hidden
    ui::Translator *siLang_F_Print_Form5;
    ui::SpeedButton *B_Exportar; // hidden
    QFrame *ToolButton1;
    // The spreadsheet writer of exportar_excel2. Its workbook grows from one export to the
    // next (one more empty sheet each time). Display formats of text cells are set here;
    // exportar_relatorio hands them on to the export dialog.
    exporting::XlsxQueryExport XLS;

    // The workbook of the report a derived form shows, if it has one (not owned): Preview
    // hands it to the preview window, whose Exportar then offers .xlsx beside PDF.
    exporting::WorkbookLayout *workbookLayout = nullptr;

    // For derived forms; nothing here reads them.
    db::Query *MainTable = nullptr;
    report::Report *ppRelatorio = nullptr;
    int QuantidadeColunas = 0;
    int forma_exportar = 0;
    QString caminho;

    // Handlers; a derived form overriding one calls it first.
    virtual void FormCreate(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void B_VisualizaClick(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);

    // Shows `Report` in the preview window and returns when the user closes it.
    void Preview(QObject *Sender, report::Report *Report);

    // Drill-down from the preview: whether a figure of the report (the link of what was
    // printed) can show what it is made of, and showing it over the preview (`Texto` is the
    // figure as printed). A form whose report knows its figures overrides both; by default
    // none opens.
    virtual bool PodeDetalhar(const report::PageLink &Figura) const;
    virtual void Detalhar(const report::PageLink &Figura, const QString &Texto, QWidget *Sobre);

    bool botaoClicado() const { return BotaoClicado; }

    // The status line at the foot of the form: empty and hidden until a click's work is
    // cancelled ("Cancelado pelo usuário"); the next click clears it.
    QLabel *L_StatusLinha = nullptr;

    // Report export. The query and the report stay the caller's.
    //
    // The export dialog for `Q_Registro` (Excel) and `ppRelatorio` (PDF), modal; released when
    // it closes. `NumeroTotalColunas` is handed on and not used.
    void exportar_relatorio(db::Query *Q_Registro, report::Report *ppRelatorio, int NumeroTotalColunas);
    // The rows of an open query as an .xlsx workbook at `caminho` (see XLS), replacing a file
    // there without a question but only once the new one is complete; then offers to open it.
    // Reports success or failure itself and raises nothing.
    void exportar_excel2(db::Query *Q_Registro, const QString &caminho);
    // The report as a PDF file at `caminho` (used as it is), after asking before replacing an
    // existing file; the report's device, file name and print dialog setting stay as set here.
    // Errors of the report engine and of writing pass to the caller; an earlier file with the
    // name is kept on failure.
    void exportar_pdf(report::Report *ppRelatorio, const QString &caminho);
    // Fields 0 to NumeroTotalColunas - 1 (0: every field) as a one-sheet workbook with widened
    // columns, each cell decided on the field's text (see XlsxQueryExport::writeColumns), after
    // the same question as exportar_pdf. Errors pass to the caller.
    void exportar_excel(db::Query *Q_Registro, const QString &caminho, int NumeroTotalColunas);

protected:
    // On a standby server (a read-only replica of the primary), says so in the status line
    // with how current its data is; on any other server leaves the line alone. For a report
    // read from the component of `alias`, before its snapshot begins: the report's data is
    // at least as current as the time shown.
    void mostraOrigemDados(const QString &alias);
    // The status line's text for a report read on a standby whose last replayed change is
    // `replayed` (invalid: not known), in `language` (1 Portuguese, 2 Spanish, 3 English).
    static QString textoReplica(const QDateTime &replayed, int language);
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ExecutaVisualiza(QObject *Sender);
    void ExecutaImprime(QObject *Sender);
    void executaGuardado(QObject *sender, const ui::SpeedButton::ClickHandler &handler);
    void mostraStatus(const QString &texto);
    void posicionaStatus();
    void addTranslations();
    // Open a written spreadsheet for viewing. The second argument is not used.
    void AbrePlanilha(const QString &Arquivo, const QString &);
    void AbrePlanilhaExcel(const QString &Arquivo, const QString &);
    void AbrePlanilhaOpenOffice(const QString &Arquivo, const QString &);

    TToolBarStrip m_strip;
    QPrintDialog *m_printDialog = nullptr;
    bool BotaoClicado = false;
    ui::SpeedButton::ClickHandler EventoVisualizaFilho;
    ui::SpeedButton::ClickHandler EventoImprimeFilho;
    TFormCreation m_creation;
};

// The print form that the export dialog made last to export through (the application owns it).
extern QPointer<TF_Print_Form5> F_Print_Form5;
