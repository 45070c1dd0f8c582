// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QVariant>

class QComboBox;
class QFrame;
class QLineEdit;
class QRadioButton;
class QAction;

namespace db {
class Query;
}
namespace ui {
class DataGrid;
class PopupMenu;
class SpeedButton;
struct GridColumn;
}

// The style of a lookup call: a plain choice, or a choice with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// The lookup dialog: any SELECT statement, searchable and sortable, returning one column of
// the chosen row. One instance serves every call; the controls' state (search text, letter
// case) survives between calls, the statement never does.
//
// The statement of Query always reads: "SELECT * FROM (", the caller's statement, ")",
// the WHERE marker, the search condition (after a search), the ORDER BY marker, the order
// line (initial order or title click). Searching and sorting edit it between the markers.
// The typed value only ever travels as the bind parameter :PESQUISA.
class TF_PesquisaGlobal5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // Shows `SQL` modally; the value of column `ResultField` (1-based) of the chosen row, or
    // Null when the user cancels. Server errors on the first opening reach the caller.
    QVariant Open(const QString &SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                  const QString &OrderField);

    // The comparison part of a search condition: the operator with the bind parameter, and
    // the one string value that goes with it (the operator's percent signs included).
    struct Comparacao
    {
        QString comparacao;
        QString valor;
    };
    static Comparacao Predicado(const QString &operador, const QString &valor);
    static QString parametroPesquisa() { return QStringLiteral("PESQUISA"); }

    // A column name as a double-quoted identifier, embedded quotes doubled.
    static QString identificador(const QString &nome);

    db::Query *Query;
    ui::DataGrid *DBGrid1;
    QFrame *Panel1;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLineEdit *Word_Search;
    QRadioButton *RadioMaiuscula;
    QRadioButton *RadioMinuscula;
    QRadioButton *RadioIdentico;
    QFrame *Panel_ToolBar;
    QFrame *ToolBar2;
    ui::SpeedButton *B_OK;
    ui::SpeedButton *B_Cancela;
    ui::SpeedButton *B_Localiza;
    ui::SpeedButton *B_Tabela;
    ui::PopupMenu *PopupMenu1;
    QAction *Pesquisar1;
    QAction *OK1;
    QAction *Cancela1;
    ui::PopupMenu *PopupMenu2;
    QAction *Localizar1;
    int Tag = 0;

    // Handlers; each runs through the dispatcher when a control raises it.
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    void B_LocalizaClick(QObject *Sender);
    void Localizar1Click(QObject *Sender);
    void Word_SearchChange(QObject *Sender);
    void Word_SearchKeyDown(QObject *Sender, int &Key);
    void DBGrid1TitleClick(const ui::GridColumn &Column);
    void DBGrid1DblClick(QObject *Sender);
    void FormShow(QObject *Sender);
    void QueryAfterOpen();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int marcador(const QString &texto) const;
    void montaTela();
};

// The single instance, created when the module loads and freed by LibExit.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;
