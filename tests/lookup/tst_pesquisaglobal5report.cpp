// SPDX-License-Identifier: MIT
// The multi-select lookup dialog on the small table of sales teams, driven without a person.
// Teams 3 ('30') and 4 ('40') are inactive where the statement carries the flag ATIVO.
#include "C_PesquisaGlobal5Report.h"
#include "GradeSelecao.h"
#include "lookupfixture.h"

#include "db/field.h"
#include "db/query.h"
#include "ui/messagedialog.h"
#include "ui/widgets/speedbutton.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTest>

using Dialog = TF_PesquisaGlobal5Report;
using Action = std::function<void(Dialog &)>;
// QTest keeps the cells of a data table by metatype, so both aliases need this declaration before
// addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(Action)
using Result = std::optional<QStringList>;
// A Result without a value means the dialog gave no list. That differs from an empty list, which a
// confirmed multi-select without ticks returns, so the tests compare the two cases separately.
Q_DECLARE_METATYPE(Result)

namespace {

// The decode gives 0 for ids 3 and 4 and 1 for the rest. SEL comes first, which puts the code at
// query column 1, where ticked() and tick() read it.
const QString flagged =
    QStringLiteral("select 0 SEL, codigo_equipe_venda \"Código\", descricao \"Descrição\", "
                   "decode(id_equipe_venda, 3, 0, 4, 0, 1) ATIVO from kavra_ven.equipe_venda");
// Same columns without the flag, so the dialog has no status to filter or colour by.
const QString plain = QStringLiteral(
    "select 0 SEL, codigo_equipe_venda \"Código\", descricao \"Descrição\" from kavra_ven.equipe_venda");
// Without SEL the code is query column 0 and the description column 1. ticked() and tick() would
// read descriptions here, so use them with statements that start with SEL.
const QString single =
    QStringLiteral("select codigo_equipe_venda \"Código\", descricao \"Descrição\", "
                   "decode(id_equipe_venda, 3, 0, 4, 0, 1) ATIVO from kavra_ven.equipe_venda");

// Walks the dataset by record number, which counts from 1, and leaves the last row current. Call
// goTo() afterwards if the current row matters.
QStringList codes(Dialog &d)
{
    QStringList list;
    for (int row = 1; row <= d.Query->recordCount(); ++row) {
        d.Query->setRecNo(row);
        list << d.Query->fieldByName("Código").asString();
    }
    return list;
}

// Rows count from 0 here and follow the query, not the sorted grid, so the list comes out in the
// result's order. valueAt() takes the row as an argument, so the current row is not needed.
QStringList ticked(Dialog &d)
{
    QStringList list;
    for (int row = 0; row < d.Query->recordCount(); ++row)
        if (d.cxGrid1DBTableView1->colunas()->marcada(row))
            list << d.Query->valueAt(row, 1).toString();
    return list;
}

// Makes the row with this code the current one; false when the grid does not show it.
bool goTo(Dialog &d, const QString &code)
{
    for (int row = 1; row <= d.Query->recordCount(); ++row) {
        d.Query->setRecNo(row);
        if (d.Query->fieldByName("Código").asString() == code)
            return true;
    }
    return false;
}

// Sets the check state through the column model, as a click would end up doing, but without the
// mouse. It adds to the ticks already there and never clears one; an empty list changes nothing.
void tick(Dialog &d, const QStringList &list)
{
    for (int row = 0; row < d.Query->recordCount(); ++row)
        if (list.contains(d.Query->valueAt(row, 1).toString()))
            d.cxGrid1DBTableView1->colunas()->setData(d.cxGrid1DBTableView1->colunas()->index(row, 0),
                                                      Qt::Checked, Qt::CheckStateRole);
}

// Text and operator must be in place before the action is triggered, because the search reads them
// then. In multi-select mode a search that leaves a single row can end the dialog with that row,
// so an action must choose its text with that in mind.
void search(Dialog &d, const QString &text, const QString &op = "Contendo")
{
    d.Word_Search->setText(text);
    d.ComboBox2->setCurrentText(op);
    d.Localizar1->trigger(); // Enter in the search box
}

} // namespace

// Drives one shared dialog through complete modal calls. open() stores the statement and mode in
// the dialog's parameters, starts Open() and lets the test's action work the widgets while the
// call is running. Actions copy what they see into locals, and the comparisons follow once the
// dialog has returned. Because the dialog outlives the single test, init() resets the search text,
// the case option and the recorded messages, while the call parameters are expected to be reset by
// the dialog itself.
class tst_PesquisaGlobal5Report : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void resultList_data();
    void resultList();
    void statementShape();
    void newSearchClearsTicks();
    void selectionButtons_data();
    void selectionButtons();
    void clickInTickColumn();
    void titleClickSortsOnClient();
    void doubleClick_data();
    void doubleClick();
    void statusFilter_data();
    void statusFilter();
    void bothStatusUntickedShowsMessage();
    void rowColours_data();
    void rowColours();
    void columnFitting_data();
    void columnFitting();
    void secondCallShowsMoreColumns();
    void oneRowAtShowKeepsDialogOpen();
    void ativoOnlyInTextIsNoFlag();
    void parametersReset_data();
    void parametersReset();
    void failuresReturnNoList_data();
    void failuresReturnNoList();
    void hostileValuesAreData_data();
    void hostileValuesAreData();

private:
    Result open(const QString &sql, bool multi, const Action &action, const QString &flag = QString());

    // Members are destroyed in reverse order, so the dialog and its query go before the database
    // they work on.
    LookupDatabase m_db;
    std::unique_ptr<Dialog> m_dialog;
};

void tst_PesquisaGlobal5Report::initTestCase()
{
    qRegisterMetaType<Action>();
    // Messages are recorded instead of waiting for a person to close them; the tests read them
    // back with records().
    ui::MessageDialog::setNonInteractive(true);
    m_db.open();
    // Built once, after the database is open, and reused by every test. What one call leaves
    // behind in the dialog is therefore part of what the next one meets.
    m_dialog = std::make_unique<Dialog>();
}

// Undoes what a previous test may have left in the shared dialog: hostileValuesAreData() ends with
// RadioIdentico chosen, and a search text still in the box would already narrow the result at the
// next opening.
void tst_PesquisaGlobal5Report::init()
{
    ui::MessageDialog::clearRecords();
    m_dialog->Word_Search->clear();
    m_dialog->RadioMaiuscula->setChecked(true);
}

// Sets three of the parameters and leaves the others alone, so a test that needs another
// ResultField or Style assigns it to the dialog before calling this. The return value is what
// Open() gives back.
Result tst_PesquisaGlobal5Report::open(const QString &sql, bool multi, const Action &action,
                                       const QString &flag)
{
    Dialog &d = *m_dialog;
    d.parametrosPesquisa.Sql = sql;
    d.parametrosPesquisa.utilizaMultiplasSelecao = multi;
    d.parametrosPesquisa.nomeCampoAtivo = flag;
    // The action is passed in beside the call because Open() does not return until the dialog
    // ends; the clicks have to happen while it is running.
    return runModal<Dialog>(d, action, [&d] { return d.Open(); });
}

void tst_PesquisaGlobal5Report::resultList_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<Action>("action");
    QTest::addColumn<Result>("expected");

    // No confirmation follows the search: one remaining row is enough for the dialog to accept it,
    // ticked or not.
    QTest::newRow("multi, a search finds one row: returned unticked")
        << flagged << true << Action([](Dialog &d) { search(d, "vinte"); }) << Result(QStringList{"05"});
    // Four rows are on show, so the rule for a lone row does not apply, and the current row does
    // not stand in for a missing tick.
    QTest::newRow("multi, several rows, none ticked: empty list")
        << flagged << true << Action([](Dialog &d) { d.B_OK->click(); }) << Result(QStringList{});
    // Sorted downwards the grid shows 60, 50, 10, 05, while the query holds 10, 05, 50, 60. The
    // ticks on 60 and 05 must come back as 05, 60.
    QTest::newRow("multi, ticked rows in the result's order, not the grid's")
        << flagged << true << Action([](Dialog &d) {
               d.cxGrid1DBTableView1->sortByColumn(1, Qt::DescendingOrder);
               tick(d, {"60", "05"});
               d.OK1->trigger();
           })
        << Result(QStringList{"05", "60"});
    // With the opening state the statement would still end in AND ATIVO = 1 and team 30 could not
    // be found, so the inactive box is clicked before the search.
    QTest::newRow("multi, the only row of an inactive search, never ticked")
        << flagged << true << Action([](Dialog &d) {
               d.chkInativos->click(); // both: all six rows
               search(d, "ação");
           })
        << Result(QStringList{"30"});
    QTest::newRow("single, the current row") << single << false << Action([](Dialog &d) {
        // Inside a lambda a failed QVERIFY returns from the action, not from the test function, so
        // the statements after open() still run.
        QVERIFY(goTo(d, "50"));
        d.B_OK->click();
    }) << Result(QStringList{"50"});
    // In single mode a confirmation yields one entry even when there is no row to read. A caller
    // cannot take a list of size 1 as proof that something was chosen.
    QTest::newRow("single, confirmed on an empty grid: one empty string")
        << single << false << Action([](Dialog &d) {
               search(d, "zzz");
               d.B_OK->click();
           })
        << Result(QStringList{""});
    QTest::newRow("Cancela: no list") << flagged << true << Action([](Dialog &d) {
        // A tick is set first to show that leaving by a cancel path discards the selection instead
        // of returning it.
        tick(d, {"10"});
        d.B_Cancela->click();
    }) << Result();
    QTest::newRow("Esc: no list") << flagged << true << Action([](Dialog &d) {
        tick(d, {"10"});
        d.Cancela1->trigger();
    }) << Result();
    QTest::newRow("close box: no list")
        << single << false << Action([](Dialog &d) { d.close(); }) << Result();
}

void tst_PesquisaGlobal5Report::resultList()
{
    QFETCH(QString, sql);
    QFETCH(bool, multi);
    QFETCH(Action, action);
    QFETCH(Result, expected);
    const Result got = open(sql, multi, action);
    // Compared before the contents, because dereferencing an empty optional is undefined. QCOMPARE
    // returns on a mismatch, so the next lines run with both sides filled or both empty.
    QCOMPARE(got.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*got, *expected);
    // The query must be closed after every way out in the table, whether it gave a list or not.
    QVERIFY(!m_dialog->Query->isActive());
}

// Fixes the wording and the line order of the statement at opening. Other tests depend on these
// positions: hostileValuesAreData() takes the condition from index 4 and statusFilter() takes the
// status from the last line.
void tst_PesquisaGlobal5Report::statementShape()
{
    QStringList sql;
    QString condition;
    open(flagged, true, [&](Dialog &d) {
        sql = d.Query->sql();
        condition = d.Query->paramByName("PESQUISA").value().toString();
    });
    // The caller's statement becomes the derived table T, which lets the outer WHERE use its
    // quoted column titles. The line about ORDER BY is just an SQL comment, so the AND after it
    // still continues the WHERE clause.
    QCOMPARE(sql, QStringList({"SELECT T.*  FROM (", flagged, ") T ", "/* Clausula WHERE */",
                               "WHERE Upper(\"Descrição\") LIKE :PESQUISA", "/* Clausula ORDER BY */",
                               "AND ATIVO = 1"}));
    // The empty search text between two wildcards. It matches any description except null, since
    // LIKE is not true for null.
    QCOMPARE(condition, QStringLiteral("%%"));
}

void tst_PesquisaGlobal5Report::newSearchClearsTicks()
{
    QStringList before;
    QStringList after;
    const Result got = open(flagged, true, [&](Dialog &d) {
        d.b_SelecionarTodos->click();
        before = ticked(d);
        // The text must not narrow the result to one row, because a lone row would be returned
        // without a tick and the empty list below could not be expected.
        search(d, "equipe", "Iniciado");
        after = ticked(d);
        d.B_OK->click();
    });
    QCOMPARE(before, QStringList({"10", "05", "50", "60"}));
    QVERIFY(after.isEmpty());
    QCOMPARE(got, Result(QStringList{}));
}

void tst_PesquisaGlobal5Report::selectionButtons_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("select all") << QStringList{"05"} << "b_SelecionarTodos"
                                << QStringList{"10", "05", "50", "60"};
    QTest::newRow("clear") << QStringList{"05", "60"} << "b_DesmarcarTodos" << QStringList{};
    // Of the four active rows 10, 05, 50, 60 the ticked 05 and 60 are cleared, and the other two
    // are ticked.
    QTest::newRow("invert") << QStringList{"05", "60"} << "b_InverterSelecao" << QStringList{"10", "50"};
}

// Runs a selection button on a sorted grid, then on an empty result. The button may walk through
// the rows, but it must put the current row back where it was.
void tst_PesquisaGlobal5Report::selectionButtons()
{
    QFETCH(QStringList, before);
    QFETCH(QString, button);
    QFETCH(QStringList, after);
    QStringList got;
    QString current;
    int currentAfter = -1;
    int currentBefore = -1;
    const Result result = open(flagged, true, [&](Dialog &d) {
        tick(d, before);
        d.cxGrid1DBTableView1->sortByColumn(1, Qt::DescendingOrder); // the walk follows the grid
        QVERIFY(goTo(d, "50"));
        // The query order is 10, 05, 50, 60, so this is record 3, neither the first nor the last.
        // A walk that simply stopped at one end would be noticed.
        currentBefore = d.Query->recNo();
        // The data row names the button by its object name, so renaming the widget in the dialog
        // breaks this lookup.
        d.findChild<ui::SpeedButton *>(button)->click();
        currentAfter = d.Query->recNo();
        got = ticked(d);
        search(d, "zzz"); // on an empty result the buttons do nothing
        d.findChild<ui::SpeedButton *>(button)->click();
        QCOMPARE(d.Query->recordCount(), 0);
    });
    QCOMPARE(got, after);
    QCOMPARE(currentAfter, currentBefore);
    // The action never confirms, so ticks changed by the buttons must not turn into a result.
    QVERIFY(!result);
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

// Clicks the tick cell, a data cell, then the tick cell twice more. For '05' the tick goes on,
// stays on, goes off and comes on again, which is the state that is confirmed.
void tst_PesquisaGlobal5Report::clickInTickColumn()
{
    QStringList afterTickClick;
    QStringList afterDataClick;
    QStringList afterSecondTickClick;
    const Result got = open(flagged, true, [&](Dialog &d) {
        TGradeSelecao *grid = d.cxGrid1DBTableView1;
        const int line = grid->linhaExibida(1); // query row 2: '05'
        // The view's model counts lines as displayed, whereas ticked() counts query rows;
        // linhaExibida() translates between the two.
        const QModelIndex tickCell = grid->model()->index(line, Dialog::grdColunSelecionado);
        const QModelIndex dataCell = grid->model()->index(line, 2);
        // Item views receive the mouse on their viewport, and visualRect() is in viewport
        // coordinates, so both have to be used together.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(tickCell).center());
        afterTickClick = ticked(d);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(dataCell).center());
        afterDataClick = ticked(d);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(tickCell).center());
        afterSecondTickClick = ticked(d);
        // The third click in the tick column restores the tick, so the confirmation has a row to
        // return.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(tickCell).center());
        d.B_OK->click();
    });
    QCOMPARE(afterTickClick, QStringList{"05"});
    QCOMPARE(afterDataClick, QStringList{"05"});
    QVERIFY(afterSecondTickClick.isEmpty());
    QCOMPARE(got, Result(QStringList{"05"}));
}

void tst_PesquisaGlobal5Report::titleClickSortsOnClient()
{
    QStringList shown;
    QString sqlBefore;
    QString sqlAfter;
    QString current;
    open(flagged, true, [&](Dialog &d) {
        TGradeSelecao *grid = d.cxGrid1DBTableView1;
        QVERIFY(goTo(d, "50"));
        sqlBefore = d.Query->text();
        // Five pixels to the right of the left edge of section 1, the code column, so that the
        // click lands on its title.
        const int x = grid->horizontalHeader()->sectionViewportPosition(1) + 5;
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
        // linhasExibidas() lists query rows in the order the grid shows them. Reading the codes
        // through it reveals the sorting, which the query itself does not contain.
        for (const int row : grid->linhasExibidas())
            shown << d.Query->valueAt(row, 1).toString();
        sqlAfter = d.Query->text();
        current = d.Query->fieldByName("Código").asString();
    });
    QCOMPARE(shown, QStringList({"60", "50", "10", "05"})); // descending after the second click
    QCOMPARE(sqlAfter, sqlBefore);                          // nothing went to the server
    QCOMPARE(current, QStringLiteral("50"));                // the current row stayed
}

void tst_PesquisaGlobal5Report::doubleClick_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<Result>("expected");
    // Team 60 is ticked and 10 is double-clicked. The clicked row joins the list, and the query
    // order puts 10 in front of 60.
    QTest::newRow("multi: the clicked row with the ticked ones, in the result's order")
        << flagged << true << QStringList{"60"} << "10" << Result(QStringList{"10", "60"});
    // The double click must neither clear the existing tick nor list the row twice.
    QTest::newRow("multi: a clicked row already ticked")
        << flagged << true << QStringList{"05", "50"} << "50" << Result(QStringList{"05", "50"});
    // The ticks stay empty because this statement has no SEL column and tick() would compare the
    // codes with descriptions.
    QTest::newRow("single: the clicked row")
        << single << false << QStringList{} << "60" << Result(QStringList{"60"});
}

void tst_PesquisaGlobal5Report::doubleClick()
{
    QFETCH(QString, sql);
    QFETCH(bool, multi);
    QFETCH(QStringList, ticks);
    QFETCH(QString, clicked);
    QFETCH(Result, expected);
    bool emptyStaysOpen = false;
    const Result got = open(sql, multi, [&](Dialog &d) {
        search(d, "zzz");
        // Calls the handler directly, as an empty grid has no row to aim the mouse at.
        d.cxGrid1DBTableView1DblClick(d.cxGrid1DBTableView1); // empty: nothing happens
        emptyStaysOpen = d.isVisible();
        // The empty text brings several rows back, so this search does not end the dialog and the
        // ticks can be set on the new result.
        search(d, "");
        tick(d, ticks);
        QVERIFY(goTo(d, clicked));
        d.cxGrid1DBTableView1DblClick(d.cxGrid1DBTableView1);
    });
    QVERIFY(emptyStaysOpen);
    QCOMPARE(got, expected);
}

void tst_PesquisaGlobal5Report::statusFilter_data()
{
    QTest::addColumn<QString>("untick"); // status box clicked off after the opening
    QTest::addColumn<QString>("tickOn"); // status box clicked on after that
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("statusLine");
    QTest::newRow("as opened: active only") << ""
                                            << "" << QStringList{"10", "05", "50", "60"} << "AND ATIVO = 1";
    // The empty "Contendo" search leaves out the team without description ('40').
    QTest::newRow("both") << ""
                          << "chkInativos" << QStringList{"10", "05", "30", "50", "60"} << "";
    // Teams 30 and 40 are inactive, but 40 has no description and fails the '%%' condition, which
    // leaves 30.
    QTest::newRow("inactive only") << "chkAtivos"
                                   << "chkInativos" << QStringList{"30"} << "AND ATIVO = 0";
}

void tst_PesquisaGlobal5Report::statusFilter()
{
    QFETCH(QString, untick);
    QFETCH(QString, tickOn);
    QFETCH(QStringList, rows);
    QFETCH(QString, statusLine);
    QStringList got;
    QString last;
    bool panel = false;
    QStringList searchColumns;
    bool flagHidden = false;
    open(flagged, true, [&](Dialog &d) {
        // isHidden() asks about the panel's own state, whatever the visibility of its parents.
        panel = !d.pnlAtivo->isHidden();
        // SEL and ATIVO serve the dialog itself and must not be offered as columns to search in.
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            searchColumns << d.ComboBox1->itemText(i);
        flagHidden = d.cxGrid1DBTableView1->isColumnHidden(Dialog::grdAtivo);
        // The box to switch on goes first. With "inactive only", clicking chkAtivos off while
        // chkInativos is still off would leave no status chosen and bring up the message tested
        // below.
        if (!tickOn.isEmpty())
            d.findChild<QCheckBox *>(tickOn)->click();
        if (!untick.isEmpty())
            d.findChild<QCheckBox *>(untick)->click();
        d.Word_Search->setText("");
        d.Pesquisar1->trigger(); // F3
        got = codes(d);
        // The status condition is the last line of the statement. It stays as an empty line when
        // both statuses are wanted.
        last = d.Query->sql().constLast();
    });
    QVERIFY(panel);
    QCOMPARE(searchColumns, QStringList({"Código", "Descrição"}));
    QVERIFY(flagHidden);
    QCOMPARE(got, rows);
    QCOMPARE(last, statusLine);
    // The next call shows active rows again.
    bool activeAgain = false;
    open(flagged, true,
         [&](Dialog &d) { activeAgain = d.chkAtivos->isChecked() && !d.chkInativos->isChecked(); });
    QVERIFY(activeAgain);
}

void tst_PesquisaGlobal5Report::bothStatusUntickedShowsMessage()
{
    QStringList before;
    QStringList after;
    QString sqlBefore;
    QString sqlAfter;
    open(flagged, true, [&](Dialog &d) {
        before = codes(d);
        sqlBefore = d.Query->text();
        // Only chkAtivos is on at opening, so this click leaves neither status chosen.
        d.chkAtivos->click();
        after = codes(d);
        sqlAfter = d.Query->text();
    });
    const auto records = ui::MessageDialog::records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().text, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
    QCOMPARE(records.first().kind, ui::MessageDialog::Information);
    // The refused choice must leave things as they were: the same rows on show and the same
    // statement text.
    QCOMPARE(after, before);
    QCOMPARE(sqlAfter, sqlBefore);
}

void tst_PesquisaGlobal5Report::rowColours_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("text");
    QTest::newRow("inactive row: red") << flagged << "30" << false << QColor(Qt::red);
    QTest::newRow("active row: black") << flagged << "10" << false << QColor(Qt::black);
    // The selection wins over the status: red would be the colour of this row if it were not
    // selected.
    QTest::newRow("selected inactive row: white") << flagged << "30" << true << QColor(Qt::white);
    // Team 30 is inactive in the data, but without the flag column the dialog cannot know it and
    // draws the row like the others.
    QTest::newRow("no flag column: black") << plain << "30" << false << QColor(Qt::black);
}

void tst_PesquisaGlobal5Report::rowColours()
{
    QFETCH(QString, sql);
    QFETCH(QString, code);
    QFETCH(bool, selected);
    QFETCH(QColor, text);
    QStyleOptionViewItem option;
    open(sql, true, [&](Dialog &d) {
        // Inactive rows are filtered out at opening, so '30' has to be brought in first. The panel
        // is hidden for a statement without the flag, where all teams are subject to the search
        // alone.
        if (!d.pnlAtivo->isHidden())
            d.chkInativos->click();
        QVERIFY(goTo(d, code));
        // Record numbers count from 1 and the drawing handler takes rows from 0: '10' is record 1
        // and therefore row 0.
        const int row = d.Query->recNo() - 1;
        if (selected)
            option.state |= QStyle::State_Selected;
        d.cxGrid1DBTableView1CustomDrawCell(row, option);
    });
    // Qt paints selected text with HighlightedText and other text with Text, so the role to check
    // depends on the row's state.
    const QPalette::ColorRole role = selected ? QPalette::HighlightedText : QPalette::Text;
    QCOMPARE(option.palette.color(QPalette::Active, role), text);
    // The inactive group is checked too, so that the colour does not change when the window loses
    // the focus.
    QCOMPARE(option.palette.color(QPalette::Inactive, role), text);
    QCOMPARE(option.palette.color(QPalette::Active, QPalette::Highlight), QColor(10, 36, 106));
    if (selected)
        QCOMPARE(option.backgroundBrush.color(), QColor(10, 36, 106));
}

// Up to three columns share the grid's width; from four on they are fitted and can be resized.
// With SEL counted, multi mode reaches four with three data columns, single mode with four.
void tst_PesquisaGlobal5Report::columnFitting_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("shown");
    QTest::addColumn<bool>("stretched");
    // In multi-select mode SEL counts among the columns that decide.
    QTest::newRow("multi, two data columns") << plain << true << 2 << true;
    QTest::newRow("multi, three data columns: fitted")
        << "select 0 SEL, codigo_equipe_venda \"Código\", descricao \"Descrição\", id_equipe_venda \"Id\" "
           "from kavra_ven.equipe_venda"
        << true << 3 << false;
    QTest::newRow("single, three data columns")
        << "select codigo_equipe_venda \"Código\", descricao \"Descrição\", id_equipe_venda \"Id\" "
           "from kavra_ven.equipe_venda"
        << false << 3 << true;
    QTest::newRow("single, four data columns: fitted")
        << "select codigo_equipe_venda \"Código\", descricao \"Descrição\", id_equipe_venda \"Id\", "
           "id_equipe_venda \"Outro\" from kavra_ven.equipe_venda"
        << false << 4 << false;
}

void tst_PesquisaGlobal5Report::columnFitting()
{
    QFETCH(QString, sql);
    QFETCH(bool, multi);
    QFETCH(int, shown);
    QFETCH(bool, stretched);
    int visible = -1;
    // The starting values are the opposite of what is expected, so the comparisons fail if the
    // action never runs.
    bool automatic = !stretched;
    QHeaderView::ResizeMode mode = QHeaderView::Custom;
    bool tickColumn = !multi;
    open(sql, multi, [&](Dialog &d) {
        visible = 0;
        // Column 0 is the tick column and is left out. The grid has a fixed set of columns, and
        // those the statement does not fill are hidden.
        for (int c = 1; c < TColunasSelecao::quantidade; ++c)
            visible += d.cxGrid1DBTableView1->isColumnHidden(c) ? 0 : 1;
        automatic = d.cxGrid1DBTableView1->larguraAutomatica();
        mode = d.cxGrid1DBTableView1->horizontalHeader()->sectionResizeMode(1);
        tickColumn = !d.cxGrid1DBTableView1->isColumnHidden(0) && !d.pnlMultiplasSelecao->isHidden();
    });
    QCOMPARE(visible, shown);
    QCOMPARE(automatic, stretched);
    QCOMPARE(mode, stretched ? QHeaderView::Stretch : QHeaderView::Interactive);
    QCOMPARE(tickColumn, multi);
}

void tst_PesquisaGlobal5Report::secondCallShowsMoreColumns()
{
    QStringList titles;
    // This call needs two data columns and hides the remaining ones. The next call has to show
    // five, so columns hidden earlier must come back with the right titles.
    open(plain, true, [](Dialog &) {});
    open("select 0 SEL, id_equipe_venda \"A\", codigo_equipe_venda \"B\", descricao \"C\", id_equipe_venda "
         "\"D\", "
         "codigo_equipe_venda \"E\" from kavra_ven.equipe_venda",
         true, [&](Dialog &d) {
             for (int c = 1; c < TColunasSelecao::quantidade; ++c)
                 if (!d.cxGrid1DBTableView1->isColumnHidden(c))
                     titles << d.cxGrid1DBTableView1->model()->headerData(c, Qt::Horizontal).toString();
         });
    QCOMPARE(titles, QStringList({"A", "B", "C", "D", "E"}));
}

void tst_PesquisaGlobal5Report::oneRowAtShowKeepsDialogOpen()
{
    bool open = false;
    int rows = -1;
    // Set after init() has cleared the box and before the opening, so the search made while the
    // dialog opens already uses it. Unlike a search the user starts, that one must not return its
    // single row.
    m_dialog->Word_Search->setText("vinte");
    // The local variable open hides the method of the same name, hence this->.
    const Result got = this->open(flagged, true, [&](Dialog &d) {
        open = d.isVisible();
        rows = d.Query->recordCount();
        d.B_Cancela->click();
    });
    QVERIFY(open);
    QCOMPARE(rows, 1);
    QVERIFY(!got);
}

void tst_PesquisaGlobal5Report::ativoOnlyInTextIsNoFlag()
{
    // ATIVO appears in a column name only: the result has no flag column, so there is no
    // status panel and the searches work.
    bool panel = true;
    int rows = -1;
    QStringList searchColumns;
    const Result got = open("select 0 SEL, codigo_equipe_venda \"Código\", descricao \"Descrição Ativo\" "
                            "from kavra_ven.equipe_venda",
                            true, [&](Dialog &d) {
                                panel = !d.pnlAtivo->isHidden();
                                for (int i = 0; i < d.ComboBox1->count(); ++i)
                                    searchColumns << d.ComboBox1->itemText(i);
                                // A status condition added by mistake would name a column the
                                // result does not have, and the search would fail. Two rows match,
                                // so the dialog also stays open for the tick.
                                search(d, "equipe", "Iniciado");
                                rows = d.Query->recordCount();
                                tick(d, {"10"});
                                d.B_OK->click();
                            });
    QVERIFY(!panel);
    QCOMPARE(searchColumns, QStringList({"Código", "Descrição Ativo"}));
    QCOMPARE(rows, 2);
    QCOMPARE(got, Result(QStringList{"10"}));
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

void tst_PesquisaGlobal5Report::parametersReset_data()
{
    QTest::addColumn<Action>("action");
    QTest::newRow("confirmed") << Action([](Dialog &d) { d.B_OK->click(); });
    QTest::newRow("cancelled") << Action([](Dialog &d) { d.B_Cancela->click(); });
    QTest::newRow("closed") << Action([](Dialog &d) { d.close(); });
}

// The parameters are good for one call: whichever way the dialog ends, they go back to their
// defaults. A caller must therefore set everything it needs before each Open().
void tst_PesquisaGlobal5Report::parametersReset()
{
    QFETCH(Action, action);
    Dialog &d = *m_dialog;
    // These values differ from the defaults compared below, for example ResultField 2 against 1
    // and DefaultOperator 1 against 3, so a member that is not reset shows up.
    d.parametrosPesquisa.ResultField = 2;
    d.parametrosPesquisa.DefaultField = 1;
    d.parametrosPesquisa.DefaultOperator = 1;
    d.parametrosPesquisa.Style = pgSingle;
    open(flagged, true, action, "ATIVO");
    const TParametrosPesquisa &p = d.parametrosPesquisa;
    QVERIFY(p.Sql.isEmpty());
    QCOMPARE(p.ResultField, QVariant(1));
    QCOMPARE(p.DefaultField, QVariant(2));
    QCOMPARE(p.DefaultOperator, QVariant(3));
    QVERIFY(p.nomeCampoAtivo.isEmpty());
    QCOMPARE(p.Style, pgWordSearch);
    QVERIFY(!p.utilizaMultiplasSelecao);
}

void tst_PesquisaGlobal5Report::failuresReturnNoList_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("resultField");
    QTest::addColumn<QString>("flag");
    QTest::newRow("statement refused") << "select \"Nao Existe\" from dual" << true << 1 << "";
    QTest::newRow("multi-select without SEL") << single << true << 1 << "";
    // SEL and eleven data columns make twelve.
    QTest::newRow("more columns than the grid holds")
        << "select 0 SEL, 1 a, 2 b, 3 c, 4 d, 5 e, 6 f, 7 g, 8 h, 9 i, 10 j, 11 k from dual" << true << 1
        << "";
    // The statement has three columns, so a key column of 7 points at nothing.
    QTest::newRow("key column beyond the columns") << plain << true << 7 << "";
    // A column name becomes part of the statement text and cannot be bound as a parameter.
    // Anything but a plain name therefore ends the call without a list.
    QTest::newRow("flag name that is no plain column name") << flagged << true << 1 << "ATIVO = 1 OR 1";
}

// Covers calls that cannot be carried out. The caller sees just a missing list, the same as after
// a cancel, and the dialog is left closed, reset and ready for the next call.
void tst_PesquisaGlobal5Report::failuresReturnNoList()
{
    QFETCH(QString, sql);
    QFETCH(bool, multi);
    QFETCH(int, resultField);
    QFETCH(QString, flag);
    m_dialog->parametrosPesquisa.ResultField = resultField;
    // The action would confirm the dialog if it came up, so a call that wrongly succeeds produces
    // a list and fails the test.
    const Result got = open(
        sql, multi, [](Dialog &d) { d.B_OK->click(); }, flag);
    QVERIFY(!got);
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(ui::MessageDialog::records().isEmpty()); // nothing is shown about it
    QVERIFY(m_dialog->parametrosPesquisa.Sql.isEmpty());
    QCOMPARE(m_dialog->parametrosPesquisa.ResultField, QVariant(1));
    QVERIFY(!m_dialog->Query->isActive());
}

void tst_PesquisaGlobal5Report::hostileValuesAreData_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("op");
    QTest::addColumn<Result>("expected");
    // The text matches no row, and confirming an empty grid in multi mode gives an empty list,
    // unlike the single empty string of single mode.
    QTest::newRow("or 1=1") << "' or 1=1 --"
                            << "Contendo" << Result(QStringList{});
    QTest::newRow("statement after semicolon") << "'; delete from kavra_ven.equipe_venda; --"
                                               << "=" << Result(QStringList{});
    // This text is the start of a real description, so it must be found as typed. The match on
    // team 50 shows that quote and semicolon reach the comparison unchanged.
    QTest::newRow("quote and semicolon held by a row") << "O'Brien; d"
                                                       << "Iniciado" << Result(QStringList{"50"});
}

void tst_PesquisaGlobal5Report::hostileValuesAreData()
{
    QFETCH(QString, typed);
    QFETCH(QString, op);
    QFETCH(Result, expected);
    const QString before = m_db.teamCount();
    QString condition;
    const Result got = open(flagged, true, [&](Dialog &d) {
        // Makes the condition compare the column itself instead of Upper(...), which is the form
        // checked below.
        d.RadioIdentico->setChecked(true);
        search(d, typed, op);
        // Index 4 is the WHERE line, as laid out in statementShape().
        condition = d.Query->sql().value(4);
        d.B_OK->click();
    });
    QVERIFY(ui::MessageDialog::records().isEmpty());
    QVERIFY2(condition.startsWith("WHERE \"Descrição\" "), qPrintable(condition));
    // The typed text must travel as the value of the parameter and never appear in the statement's
    // condition.
    QVERIFY(!condition.contains(typed));
    // The same number of teams as before shows that the delete in the typed text was not executed.
    QCOMPARE(m_db.teamCount(), before);
    QCOMPARE(got, expected);
}

QTEST_MAIN(tst_PesquisaGlobal5Report)
#include "tst_pesquisaglobal5report.moc"
