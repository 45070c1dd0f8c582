// SPDX-License-Identifier: MIT
// The second older lookup dialog on the small table of sales teams, driven without a person;
// where it differs from the newer lookup dialog, both are asked the same question.
#include "C_PesquisaGlobal2.h"
#include "C_PesquisaGlobal5.h"
#include "lookupfixture.h"

#include "core/progress.h"
#include "db/field.h"
#include "db/query.h"
#include "ui/messagedialog.h"
#include "ui/progresswindow.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/speedbutton.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

using Dialog = TF_PesquisaGlobal2;
using Action = std::function<void(Dialog &)>;

namespace {

// The statement has no condition or parameter of its own: this dialog wraps it and adds the search
// condition itself. The quoted aliases are the names offered in the column list and used in that
// condition.
const QString teams = QStringLiteral("select codigo_equipe_venda \"Código\", descricao \"Descrição\", "
                                     "id_equipe_venda \"Id\" from kavra_ven.equipe_venda");

// `op` must be a label of the operator list, such as "Contendo", "Iniciado" or "=". The column is
// not set here: it stays the one chosen in ComboBox1, which on `teams` starts as the description.
void search(Dialog &d, const QString &text, const QString &op)
{
    d.Word_Search->setText(text);
    d.ComboBox2->setCurrentText(op);
    d.Localizar1->trigger(); // Enter in the search panel
}

} // namespace

// As in the tests of the oldest dialog, one dialog is shared, and values are gathered in the
// action and compared afterwards. Here the statement goes to Open() as an argument, and that call
// runs it before the dialog shows, so a failure there reaches the caller.
class tst_PesquisaGlobal2 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void defaultOperator_data();
    void defaultOperator();
    void searchNeverConfirms_data();
    void searchNeverConfirms();
    void enterInSearchPanelSearches_data();
    void enterInSearchPanelSearches();
    void titleClickAscendingKeepsSearch();
    void rowIdStaysVisible();
    void plainStyle();
    void confirmAndCancel_data();
    void confirmAndCancel();
    void hostileValuesAreData_data();
    void hostileValuesAreData();
    void refusedSearchIsReportedAndDialogStays();
    void cancelledStatementLeavesTheLookupUsable();

private:
    // The defaults suit most tests: operator 1, which is "Contendo" in this dialog, and the style
    // with the search panel.
    QVariant open(const QString &sql, const Action &action, int defaultOperator = 1,
                  pgStyle style = pgWordSearch);

    // Must outlive the dialog, whose query uses this session; the order of declaration ensures it.
    LookupDatabase m_db;
    std::unique_ptr<Dialog> m_dialog;
};

void tst_PesquisaGlobal2::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_db.open();
    m_dialog = std::make_unique<Dialog>();
}

// The typed text and the case option outlive a call. Without the reset, the RadioIdentico chosen
// by hostileValuesAreData would stay on, and a later search for "equipe" would miss "Equipe Dez".
void tst_PesquisaGlobal2::init()
{
    ui::MessageDialog::clearRecords();
    m_dialog->Word_Search->clear();
    m_dialog->RadioMaiuscula->setChecked(true);
}

QVariant tst_PesquisaGlobal2::open(const QString &sql, const Action &action, int defaultOperator,
                                   pgStyle style)
{
    Dialog &d = *m_dialog;
    // The 1 makes the first column the result and the 2 makes the second the initial search
    // column. An exception from Open() passes through runModal to the test.
    return runModal<Dialog>(d, action, [&] { return d.Open(sql, 1, 2, defaultOperator, style); });
}

// The same number means different operators in the two dialogs for 1 to 3: "Contendo" is 1 here
// but 3 in the newer one, "Iniciado" is 2 here and 1 there, "Finalizado" 3 and 2. A caller moved
// from one dialog to the other must change the number; 4 and 9 mean the same in both.
void tst_PesquisaGlobal2::defaultOperator_data()
{
    QTest::addColumn<int>("defaultOperator");
    QTest::addColumn<QString>("older");
    QTest::addColumn<QString>("newer");
    QTest::newRow("1") << 1 << "Contendo"
                       << "Iniciado";
    QTest::newRow("2") << 2 << "Iniciado"
                       << "Finalizado";
    QTest::newRow("3") << 3 << "Finalizado"
                       << "Contendo";
    QTest::newRow("4 onwards alike") << 4 << "="
                                     << "=";
    QTest::newRow("9") << 9 << "<>"
                       << "<>";
}

void tst_PesquisaGlobal2::defaultOperator()
{
    QFETCH(int, defaultOperator);
    QFETCH(QString, older);
    QFETCH(QString, newer);
    QString got;
    open(
        teams, [&](Dialog &d) { got = d.ComboBox2->currentText(); }, defaultOperator);
    QCOMPARE(got, older);

    // Built for this test alone and given the same statement and number, so that a difference can
    // come only from the dialog.
    TF_PesquisaGlobal5 newerDialog;
    QString gotNewer;
    runModal<TF_PesquisaGlobal5>(
        newerDialog, [&](TF_PesquisaGlobal5 &d) { gotNewer = d.ComboBox2->currentText(); },
        [&] { return newerDialog.Open(teams, 1, 2, defaultOperator, pgWordSearch, QString()); });
    QCOMPARE(gotNewer, newer);
}

// A single match is the case where a dialog might confirm by itself; this one must wait for the
// user there too. With no match the query is still open and counts 0, unlike the -1 that `found`
// starts with.
void tst_PesquisaGlobal2::searchNeverConfirms_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("rows");
    QTest::newRow("one row") << "vinte"
                             << "Contendo" << 1;
    QTest::newRow("several rows") << "equipe"
                                  << "Iniciado" << 2;
    QTest::newRow("no row") << "zzz"
                            << "Contendo" << 0;
}

// Searches and then leaves the dialog alone: it must stay open with the focus on the grid,
// whatever the number of rows.
void tst_PesquisaGlobal2::searchNeverConfirms()
{
    QFETCH(QString, text);
    QFETCH(QString, op);
    QFETCH(int, rows);
    bool open = false;
    int found = -1;
    QWidget *focused = nullptr;
    const QVariant result = this->open(teams, [&](Dialog &d) {
        search(d, text, op);
        open = d.isVisible();
        found = d.Query->recordCount();
        focused = d.focusWidget();
    });
    QVERIFY(open);
    QCOMPARE(found, rows);
    QCOMPARE(focused, static_cast<QWidget *>(m_dialog->DBGrid1)); // Enter always moves to the grid
    QVERIFY(result.isNull());                                     // cancelled by the test afterwards
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

// Enter has to search from each of these controls, rather than confirm a row or open a list.
void tst_PesquisaGlobal2::enterInSearchPanelSearches_data()
{
    QTest::addColumn<QString>("control");
    QTest::newRow("column list") << "ComboBox1";
    QTest::newRow("operator list") << "ComboBox2";
    QTest::newRow("search box") << "Word_Search";
    QTest::newRow("case option") << "RadioMinuscula";
}

void tst_PesquisaGlobal2::enterInSearchPanelSearches()
{
    QFETCH(QString, control);
    QString condition;
    int rows = -1;
    bool open = false;
    this->open(teams, [&](Dialog &d) {
        // Text and operator are set without searching, so the count of 2 can only come from the
        // Enter below; the unfiltered list has 6 rows.
        d.Word_Search->setText("equipe");
        d.ComboBox2->setCurrentText("Iniciado");
        auto *w = d.findChild<QWidget *>(control);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Return);
        // The condition is the fifth entry of the dialog's statement; value() gives an empty
        // string if there is none, which fails the check below instead of stopping the test.
        condition = d.Query->sql().value(4);
        rows = d.Query->recordCount();
        open = d.isVisible();
    });
    QVERIFY(open);
    QVERIFY2(condition.startsWith("WHERE "), qPrintable(condition));
    QCOMPARE(rows, 2);
}

// Returning to the code column sorts it ascending again: the clicks put 05, 10 and 05 first. The
// count of 2 shows that reordering keeps the search condition.
void tst_PesquisaGlobal2::titleClickAscendingKeepsSearch()
{
    QStringList firsts;
    int rows = -1;
    open(teams, [&](Dialog &d) {
        search(d, "equipe", "Iniciado");
        for (int column : {0, 1, 0}) {
            d.DBGrid1TitleClick(d.DBGrid1->column(column));
            firsts << d.Query->field(0).asString();
        }
        rows = d.Query->recordCount();
    });
    QCOMPARE(firsts, QStringList({"05", "10", "05"}));
    QCOMPARE(rows, 2);
}

// A column called "RowId" gets no special treatment: it is shown in the grid and offered for
// searching. It is also the result column here, so finding code "30" returns the id 3.
void tst_PesquisaGlobal2::rowIdStaysVisible()
{
    QStringList searchColumns;
    bool shown = false;
    QStringList sql;
    const QVariant result =
        open("select id_equipe_venda \"RowId\", codigo_equipe_venda \"Código\" from kavra_ven.equipe_venda",
             [&](Dialog &d) {
                 for (int i = 0; i < d.ComboBox1->count(); ++i)
                     searchColumns << d.ComboBox1->itemText(i);
                 shown = !d.DBGrid1->isColumnHidden(0);
                 sql = d.Query->sql();
                 d.ComboBox1->setCurrentText("Código");
                 search(d, "30", "=");
                 d.B_OK->click();
             });
    QCOMPARE(searchColumns, QStringList({"RowId", "Código"}));
    QVERIFY(shown);
    QCOMPARE(sql.size(), 5); // wrapper and markers, no initial order
    QCOMPARE(result.toInt(), 3);
}

// With pgSingle the search panel, its button and F3 are off and the focus starts in the grid. The
// flags start as true so that the test fails if the action never runs.
void tst_PesquisaGlobal2::plainStyle()
{
    bool panel = true;
    bool button = true;
    bool f3 = true;
    QWidget *focused = nullptr;
    const QVariant result = open(
        teams,
        [&](Dialog &d) {
            panel = !d.Panel1->isHidden();
            button = !d.B_Pesquisa->isHidden();
            f3 = d.Pesquisar1->isEnabled();
            focused = d.focusWidget();
            // Moves off the first row, so the result "60" proves that the current row is returned
            // and not simply the first.
            d.Query->last();
            d.OK1->trigger();
        },
        1, pgSingle);
    QVERIFY(!panel);
    QVERIFY(!button);
    QVERIFY(!f3);
    QCOMPARE(focused, static_cast<QWidget *>(m_dialog->DBGrid1));
    QCOMPARE(result.toString(), QStringLiteral("60"));
}

// `how` selects a case of the switch in confirmAndCancel(); 5 falls to its default, the close box.
// The first three must return the code of record 2, the others null.
void tst_PesquisaGlobal2::confirmAndCancel_data()
{
    QTest::addColumn<int>("how");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("B_OK on the second row") << 0 << QVariant("05");
    QTest::newRow("double click") << 1 << QVariant("05");
    QTest::newRow("Enter in the grid") << 2 << QVariant("05");
    QTest::newRow("Cancela") << 3 << QVariant();
    QTest::newRow("Esc in the grid") << 4 << QVariant();
    QTest::newRow("close box") << 5 << QVariant();
}

void tst_PesquisaGlobal2::confirmAndCancel()
{
    QFETCH(int, how);
    QFETCH(QVariant, expected);
    const QVariant result = open(teams, [&](Dialog &d) {
        d.Query->setRecNo(2);
        // The two key cases need the focus here: in the search panel Enter would search instead of
        // confirming.
        d.DBGrid1->setFocus();
        switch (how) {
        case 0:
            d.B_OK->click();
            break;
        case 1:
            d.DBGrid1DblClick(d.DBGrid1);
            break;
        case 2:
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
            break;
        case 3:
            d.B_Cancela->click();
            break;
        case 4:
            QTest::keyClick(d.DBGrid1, Qt::Key_Escape);
            break;
        default:
            d.close();
            break;
        }
    });
    QCOMPARE(result.isNull(), expected.isNull());
    if (!expected.isNull())
        QCOMPARE(result.toString(), expected.toString());
    // Whichever way the dialog was left, its query must be closed.
    QVERIFY(!m_dialog->Query->isActive());
}

// The operators differ so that the text is tried as a part, as a whole value and as a beginning.
// "O'Brien; d" with "Iniciado" finds team 5, "O'Brien; drop", in exactly this case of letters.
void tst_PesquisaGlobal2::hostileValuesAreData_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("rows");
    QTest::newRow("or 1=1") << "' or 1=1 --"
                            << "Contendo" << 0;
    QTest::newRow("statement after semicolon") << "'; delete from kavra_ven.equipe_venda; --"
                                               << "=" << 0;
    QTest::newRow("quote and semicolon held by a row") << "O'Brien; d"
                                                       << "Iniciado" << 1;
}

void tst_PesquisaGlobal2::hostileValuesAreData()
{
    QFETCH(QString, typed);
    QFETCH(QString, op);
    QFETCH(int, rows);
    const QString before = m_db.teamCount();
    QString condition;
    int found = -1;
    open(teams, [&](Dialog &d) {
        // With the text taken as typed, the condition is the bare column name followed by the
        // comparison, which is what the check below builds.
        d.RadioIdentico->setChecked(true);
        search(d, typed, op);
        condition = d.Query->sql().value(4);
        // -1 marks a closed query, so a statement refused by the server is not mistaken for one
        // that found 0 rows.
        found = d.Query->isActive() ? d.Query->recordCount() : -1;
    });
    QVERIFY(ui::MessageDialog::records().isEmpty());
    QCOMPARE(condition,
             QStringLiteral("WHERE \"Descrição\" ") + TF_PesquisaGlobal2::Predicado(op, typed).comparacao);
    QCOMPARE(m_db.teamCount(), before);
    QCOMPARE(found, rows);
}

// A search on a column the statement lacks is refused by the server: one message, the dialog open,
// its list closed. Choosing a real column afterwards must work without opening the dialog again.
void tst_PesquisaGlobal2::refusedSearchIsReportedAndDialogStays()
{
    bool open = false;
    bool closed = false;
    int rowsAfterRetry = -1;
    this->open(teams, [&](Dialog &d) {
        d.ComboBox1->addItem("Nao Existe"); // a column the server does not know
        d.ComboBox1->setCurrentText("Nao Existe");
        search(d, "x", "=");
        open = d.isVisible();
        closed = !d.Query->isActive();
        d.ComboBox1->setCurrentText("Descrição");
        search(d, "equipe", "Iniciado");
        rowsAfterRetry = d.Query->recordCount();
    });
    QVERIFY(open);
    QVERIFY(closed);
    QCOMPARE(ui::MessageDialog::records().size(), 1);
    QCOMPARE(rowsAfterRetry, 2);
}

// The dialog's statements run under the progress window, stopped on the server by its
// Cancelar. The first one ends the call before the dialog shows, with no message, and the
// next call works; inside the dialog, a cancelled search or title click leaves it open with
// its list closed (confirming it chooses nothing) and the next search lists the rows.
void tst_PesquisaGlobal2::cancelledStatementLeavesTheLookupUsable()
{
    SlowLookupSession &session = m_db.session();
    // Empties the list of records, as the first one is read below and must come from this test.
    ui::ProgressWindow::takeRecords();
    ui::ProgressWindow::setCancelWhen([](const ui::ProgressWindow::Record &r) {
        return r.stage == core::Progress::Stage::List && r.elapsed >= 300;
    });
    session.slow = true;
    // Also runs when a check fails and returns early, so the delay and the automatic cancel do not
    // reach another test.
    const auto restore = qScopeGuard([&session] {
        session.slow = false;
        ui::ProgressWindow::setCancelWhen({});
    });
    bool shown = false;
    // While the statement runs, the timer in runModal fires but waits, because a progress is
    // current. The exception then destroys that timer on its way out, so the action never runs and
    // `shown` keeps its false.
    QVERIFY_THROWS_EXCEPTION(core::Cancelled, open(teams, [&](Dialog &d) { shown = d.isVisible(); }));
    QVERIFY(!shown);
    QCOMPARE(session.slowStatements.load(), 1);
    QVERIFY(ui::MessageDialog::records().isEmpty());
    QCOMPARE(ui::ProgressWindow::takeRecords().constFirst().text, QStringLiteral("Lendo a lista…"));

    // The second call must open at normal speed, or it would be cancelled before its action could
    // run.
    session.slow = false;
    bool searchClosed = false;
    bool orderCancelled = false;
    bool orderClosed = false;
    bool stillOpen = false;
    int rowsAfter = -1;
    QString firstAfterOrder;
    const QVariant chosen = open(teams, [&](Dialog &d) {
        session.slow = true;
        // Unlike the opening, a cancelled search does not throw: it returns with the dialog open
        // and the query closed.
        search(d, "equipe", "Iniciado");
        searchClosed = !d.Query->isActive();
        session.slow = false;
        // Repeated at normal speed to have an open list for the title click to reorder.
        search(d, "equipe", "Iniciado");
        session.slow = true;
        // The title click does throw, and it is caught here so that the exception does not leave
        // through Qt's event loop.
        try {
            d.DBGrid1TitleClick(d.DBGrid1->column(0));
        } catch (const core::Cancelled &) {
            orderCancelled = true;
        }
        // The list is closed after a cancelled order and needs a new search before it can be
        // ordered again; the steps below do both, and code "05" comes first.
        orderClosed = !d.Query->isActive();
        stillOpen = d.isVisible();
        session.slow = false;
        search(d, "equipe", "Iniciado");
        rowsAfter = d.Query->recordCount();
        d.DBGrid1TitleClick(d.DBGrid1->column(0));
        firstAfterOrder = d.Query->field(0).asString();
        session.slow = true;
        search(d, "equipe", "Iniciado");
        d.B_OK->click(); // confirming the cancelled list chooses nothing
    });
    QVERIFY(searchClosed);
    QVERIFY(orderCancelled);
    QVERIFY(orderClosed);
    QVERIFY(stillOpen);
    QCOMPARE(rowsAfter, 2);
    QCOMPARE(firstAfterOrder, QStringLiteral("05"));
    QVERIFY(chosen.isNull());
    QVERIFY(ui::MessageDialog::records().isEmpty());
    // One for the call that never showed the dialog, then two cancelled searches and one title
    // click; a larger number would mean that a cancelled statement was run again.
    QCOMPARE(session.slowStatements.load(), 4);
}

QTEST_MAIN(tst_PesquisaGlobal2)
#include "tst_pesquisaglobal2.moc"
