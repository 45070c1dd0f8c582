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
class TDetalheRelatorio;

namespace db {
class Query;
}
namespace ui {
class Translator;
}

// One list of the "Detalhe" window: its name (for the controls' names), its caption in the
// module's languages, the open query it shows (read once; not owned) and its columns.
struct TDetalheSecao
{
    QString nome;
    QStringList titulos;
    db::Query *query = nullptr;
    QList<TDetalheColuna> colunas;
};

// The window "Detalhe": what makes up one figure of a previewed report, as lists one above
// the other (for a report such as VEN111, the invoice items and the current-account
// entries), each with its total line. A click on a column title sorts the list by that
// column (again: the other way); Ctrl+F goes to the search field, whose text Enter or F3 looks
// for in the next cell, Shift+F3 in the one before, by the rule and with the toggles of the
// preview's find bar (accents never count; letter case and whole words when ticked).
// "Imprime" prints the lists through the report engine, "Exportar" writes them to an .xlsx
// workbook (numbers as numbers), and Esc or "Voltar" closes the window: the preview under it
// stays as it was.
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

    // Reads the lists from their queries (which may close afterwards) and shows `descricao`,
    // what the figure is, above them.
    void Carrega(const QString &descricao, const std::vector<TDetalheSecao> &secoes);
    // Carrega, then shows the window modally until it is closed.
    void Execute(const QString &descricao, const std::vector<TDetalheSecao> &secoes);

    int secoes() const { return int(m_listas.size()); }
    TDetalheModelo *modelo(int secao) const;
    QTableView *grade(int secao) const;
    QLabel *total(int secao) const;
    QString descricao() const;

    // The lists as a report of the engine, in the order shown.
    std::unique_ptr<TDetalheRelatorio> relatorio() const;
    // Writes the workbook: one sheet a list, the column titles on the first row, then the
    // rows as shown and the total line. Raises exporting::ExportError (the target left as it
    // was).
    void exportaPlanilha(const QString &caminho) const;
    // Moves to the next (or previous) cell whose text holds `texto`; false when none does.
    bool procura(const QString &texto, bool paraTras = false);

    // Handlers.
    void B_VoltarClick(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void B_ExportarClick(QObject *Sender);
    void edtProcuraKeyDown(QObject *Sender, int Key, Qt::KeyboardModifiers Shift);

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

    std::vector<Lista> m_listas;
    QWidget *m_corpo;
    QString m_descricao;
};

// The most recent "Detalhe" window; null once it is gone.
extern TF_Detalhe *F_Detalhe;
