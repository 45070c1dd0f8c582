// SPDX-License-Identifier: MIT
#pragma once

#include "C_Consult_Form5.h"
#include "SaveDialog.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace db {
class Query;
}
namespace report {
class Report;
}

class TF_Print_Form5;

// The export dialog of a report form (TF_Print_Form5::exportar_relatorio): the user picks
// "Excel" or "PDF" and the file, and saves with the tool bar's "&Salvar" as often as he
// likes. The exports run through a print form of the dialog's own, never shown, whose
// workbook grows by one empty sheet with every spreadsheet export. The query and the report
// stay the calling form's.
class TF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *parent = nullptr);
    ~TF_RelatorioExportar() override;

    QComboBox *cxComboFormaExportar;
    TSaveDialog *SaveDialog1;
    QLineEdit *caminho;
    ui::SpeedButton *b_arquivo;
    QLabel *Label11;
    QLabel *Label1;

    db::Query *Q_Registro = nullptr;       // written by "Excel"
    report::Report *ppRelatorio = nullptr; // rendered by "PDF"
    int NumeroTotalColunas = 0;            // kept, not used
    // Display formats of the spreadsheet's text cells, by field name (the calling form's).
    QHash<QString, QString> FormatosExibicao;

    // Handlers; FormCreate makes the exporting print form, FormDestroy releases it.
    void FormCreate(QObject *Sender) override;
    void FormShow(QObject *Sender) override;
    void FormDestroy(QObject *Sender) override;
    virtual void b_arquivoClick(QObject *Sender);
    // The save step: checks the path, then exports in the chosen format.
    void B_LocalizaClick(QObject *Sender) override;

    // The print form the dialog exports through; made on first use if FormCreate has not
    // run yet.
    TF_Print_Form5 *exportador();

private:
    QPointer<TF_Print_Form5> m_exportador;
};

// The export dialog made last (the application owns it until it is released).
extern QPointer<TF_RelatorioExportar> F_RelatorioExportar;
