// SPDX-License-Identifier: MIT
#pragma once

#include "DetalheModelo.h"

#include "ui/widgets/speedbutton.h"

#include <QDialog>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTableView;
class TDetalheCarga;
class TDetalheRelatorio;

namespace db {
class Query;
}
namespace ui {
class Translator;
}

// One list of the "Detalhe" window: its name (for the controls' names), its caption in the
// module's languages, the query it shows (not owned) and its columns. An open query is read
// as it is, every row at once. A query that is not open, its SQL and parameters set, the window
// reads itself, as TDetalheCarga does: the first rows at once, the rest while the window is in
// use; then `totais`, when given (not open either), is its totals statement: one row with
// LINHAS, how many rows the query returns, and each summed column's sum under its name; and
// `primeiras`, when given, a quicker statement for the first rows: rows that begin the
// query's, in its order (those of a part of the data, say).
struct TDetalheSecao
{
    QString nome;
    QStringList titulos;
    db::Query *query = nullptr;
    QList<TDetalheColuna> colunas;
    db::Query *totais = nullptr;
    db::Query *primeiras = nullptr;
};

// The window "Detalhe": what makes up one figure of a previewed report, as lists one above
// the other (for a report such as VEN111, the invoice items and the current-account
// entries), each with its total line. A click on a column title sorts the list by that
// column (again: the other way); Ctrl+F goes to the search field, whose text Enter or F3 looks
// for in the next cell, Shift+F3 in the one before, by the rule and with the toggles of the
// preview's find bar (accents never count; letter case and whole words when ticked).
// "Imprime" prints the lists through the report engine, "Exportar" writes them to an .xlsx
// workbook (numbers as numbers), and Esc or "Voltar" closes the window: the preview under it
// stays as it was. A list read in two steps shows its first rows and, as they come, its totals
// and the rest; sorting, searching, printing and exporting take every row, so they first wait
// for the rest (the progress window of long work, whose Cancelar leaves the lists as they are).
class TF_Detalhe : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Detalhe(QWidget *parent = nullptr);
    ~TF_Detalhe() override;

    ui::SpeedButton *B_Voltar;
    ui::SpeedButton *B_Imprime;
    ui::SpeedButton *B_Exportar;
    QLabel *L_Procura;
    QLineEdit *edtProcura;
    QCheckBox *cbMaiusculas;
    QCheckBox *cbPalavraInteira;
    QLabel *L_Descricao;
    QLabel *L_Status;
    ui::Translator *siLang_F_Detalhe;

    // Reads the lists from their queries (which may close afterwards; those read in two steps
    // must outlive nothing: the window keeps what it needs) and shows `descricao`, what the
    // figure is, above them. The first rows of the lists read in two steps are read here, in
    // one read-only snapshot with their rest (Cancelar raises core::Cancelled).
    void Carrega(const QString &descricao, const std::vector<TDetalheSecao> &secoes);
    // Carrega, then shows the window modally until it is closed.
    void Execute(const QString &descricao, const std::vector<TDetalheSecao> &secoes);
    // Shows the loaded window modally until it is closed.
    void Execute();

    // How many rows of a list read in two steps come first: 200 (tests take fewer).
    static int primeirasLinhas();
    static void setPrimeirasLinhas(int linhas);
    // Waits until every list holds every row (the progress window meanwhile), reading the rest
    // again when an earlier reading was cancelled or failed. Raises core::Cancelled when
    // Cancelar is pressed, the server's DatabaseError when the reading fails.
    void carregaTudo();
    // Whether every list holds every row.
    bool completo() const;

    int secoes() const { return int(m_listas.size()); }
    TDetalheModelo *modelo(int secao) const;
    QTableView *grade(int secao) const;
    QLabel *total(int secao) const;
    QString descricao() const;

    // The lists as a report of the engine, in the order shown, every row (carregaTudo first).
    std::unique_ptr<TDetalheRelatorio> relatorio();
    // Writes the workbook: one sheet a list, the column titles on the first row, then every
    // row as shown (carregaTudo first) and the total line. Raises exporting::ExportError (the
    // target left as it was).
    void exportaPlanilha(const QString &caminho);
    // Moves to the next (or previous) cell, among every row (carregaTudo first), whose text
    // holds `texto`; false when none does.
    bool procura(const QString &texto, bool paraTras = false);

    // Handlers.
    void B_VoltarClick(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void B_ExportarClick(QObject *Sender);
    void edtProcuraKeyDown(QObject *Sender, int Key, Qt::KeyboardModifiers Shift);

    void done(int result) override; // stops reading the rest

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Lista
    {
        QLabel *titulo;
        QTableView *grade;
        QLabel *total;
        std::unique_ptr<TDetalheModelo> modelo;
        QStringList titulos;
    };
    QString noIdioma(const QStringList &textos) const;
    void addTranslations();
    void mostraTotal(size_t lista);
    void mostraStatus();
    bool ordenaComTudo(size_t lista);

    std::vector<Lista> m_listas;
    std::unique_ptr<TDetalheCarga> m_carga;
    std::vector<int> m_listaDaCarga; // of each list the loader reads: its index among m_listas
    bool m_recomeco = false;         // the rest read again, in a snapshot of its own
    bool m_aguardando = false;       // carregaTudo() waits: it raises the loader's failure
    QString m_avisoCarga;            // the loader's last word for the status line
    QWidget *m_corpo;
    QString m_descricao;
};

// The most recent "Detalhe" window; null once it is gone.
extern TF_Detalhe *F_Detalhe;
