// SPDX-License-Identifier: MIT
// The oldest lookup dialog and OrdenaGrid on the small table of sales teams, driven without a
// person. The caller's statement compares the description with LIKE to :WordSearch.
#include "C_PesquisaGlobal.h"
#include "lookupfixture.h"

#include "core/error.h"
#include "db/field.h"
#include "db/query.h"
#include "ui/abort.h"
#include "ui/messagedialog.h"
#include "ui/progresswindow.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/speedbutton.h"

#include <QAction>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTest>

using Dialog = TF_PesquisaGlobal;
using Action = std::function<void(Dialog &)>;

namespace {

// The description passes through upper(), so the bound pattern has to be upper case to match. LIKE
// on a null description is never true, so team 4 is missing from the results of this statement,
// whatever the pattern. The columns are code, description and id: field(0) is the code, while
// ResultField and GetResults count from 1. With no order by, the tests expect the rows in the
// order they were inserted.
const QString searched =
    QStringLiteral("select codigo_equipe_venda \"Código\", descricao \"Descrição\", id_equipe_venda \"Id\"\n"
                   "from kavra_ven.equipe_venda\n"
                   "where upper(descricao) like :WordSearch");

// Walks the result by record number, starting at 1, and leaves the query on its last row, so a
// test that needs a particular row must set it after this call. A closed query gives an empty
// list, which the cancel test relies on.
QStringList codes(Dialog &d)
{
    QStringList list;
    for (int row = 1; row <= d.Query->recordCount(); ++row) {
        d.Query->setRecNo(row);
        list << d.Query->field(0).asString();
    }
    return list;
}

// Text and mode are set before the action is triggered, since the pattern is built from both:
// "equipe" with RadioButton2 binds "EQUIPE%". The mode stays checked after the dialog closes,
// until init() or another test changes it.
void search(Dialog &d, const QString &text, QRadioButton *mode)
{
    d.Word_Search->setText(text);
    mode->setChecked(true);
    d.Pesquisar2->trigger(); // Enter in the search panel
}

} // namespace

// One database and one dialog serve the whole class, so state such as the typed text and the last
// confirmed row passes from test to test. Tests copy what they need into locals inside the action
// and compare after open() returns: by then the query may be closed, and a failing QCOMPARE inside
// the lambda would leave just the lambda, not the test.
class tst_PesquisaGlobal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void emptySearchOnShow_data();
    void emptySearchOnShow();
    void searchPattern_data();
    void searchPattern();
    void withoutWordSearch();
    void keys_data();
    void keys();
    void resultsOfConfirmedRow();
    void getResultsAfterCancel();
    void getResultsOutsideColumns();
    void missingParameterIsReportedAndDialogShows();
    void ordenaGridToggles();
    void ordenaGridSplit_data();
    void ordenaGridSplit();
    void ordenaGridRefusedRestores();
    void ordenaGridWithoutQuery();
    void hostileValuesAreData_data();
    void hostileValuesAreData();
    void cancelledStatementLeavesTheLookupUsable();

private:
    // Shows the shared dialog modally on `sql` and returns its choice, null when cancelled.
    // `resultField` counts from 1, so the default returns the code.
    QVariant open(const QString &sql, bool wordSearch, const Action &action, int resultField = 1);

    // Declared before the dialog because members are destroyed in reverse order: the dialog goes
    // first, while the session its query uses is still registered.
    LookupDatabase m_db;
    std::unique_ptr<Dialog> m_dialog;
};

// Messages are made non-interactive before anything can fail, as a modal box would wait for a
// person. The database is opened before the dialog is built, so the alias is already connected
// when the dialog exists.
void tst_PesquisaGlobal::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_db.open();
    m_dialog = std::make_unique<Dialog>();
}

// Tests count the recorded messages, so those of the previous test must go. The mode is reset
// because several tests leave RadioButton2 checked, and keys() expects "%EQUIPE%", not "EQUIPE%".
void tst_PesquisaGlobal::init()
{
    ui::MessageDialog::clearRecords();
    m_dialog->RadioButton1->setChecked(true);
}

QVariant tst_PesquisaGlobal::open(const QString &sql, bool wordSearch, const Action &action, int resultField)
{
    Dialog &d = *m_dialog;
    // The dialog is reused, so whatever an earlier test left in the query is closed before its
    // text is replaced.
    d.Query->close();
    d.Query->setSql(sql);
    d.WordSearch = wordSearch;
    d.ResultField = resultField;
    // The action is queued before Open() is called and runs from the dialog's modal loop. If the
    // action leaves the dialog open, runModal rejects it and the result is null.
    return runModal<Dialog>(d, action, [&d] { return d.Open(); });
}

// With no text, the two-sided mode still puts a percent on each side, giving "%%", while the
// one-sided modes add a single one. Both patterns match any description that is not null, so the
// three modes list the same rows.
void tst_PesquisaGlobal::emptySearchOnShow_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("Conteúdo") << "RadioButton1"
                              << "%%";
    QTest::newRow("Iniciado por") << "RadioButton2"
                                  << "%";
    QTest::newRow("Finalizado por") << "RadioButton3"
                                    << "%";
}

// Checks the search made by showing the dialog: old text is dropped, but the chosen mode is kept
// and decides the pattern.
void tst_PesquisaGlobal::emptySearchOnShow()
{
    QFETCH(QString, mode);
    QFETCH(QString, pattern);
    m_dialog->findChild<QRadioButton *>(mode)->setChecked(true);
    // Text from a previous use; had it not been cleared before the first search, the pattern would
    // hold it and no row would match.
    m_dialog->Word_Search->setText("left from before");
    QString bound;
    QString box;
    QStringList rows;
    bool panel = false;
    QWidget *focused = nullptr;
    open(searched, true, [&](Dialog &d) {
        bound = d.Query->paramByName("WordSearch").value().toString();
        box = d.Word_Search->text();
        rows = codes(d);
        panel = !d.Panel1->isHidden();
        focused = d.focusWidget();
    });
    QCOMPARE(bound, pattern);
    QVERIFY(box.isEmpty());
    QCOMPARE(rows, QStringList({"10", "05", "30", "50", "60"})); // the team without description is null
    QVERIFY(panel);
    QCOMPARE(focused, static_cast<QWidget *>(m_dialog->Word_Search));
}

// Each row gives the typed text, the mode, the pattern to be bound and the codes found. The text
// is trimmed and put in upper case before the percent signs are added: "  equipe \t" becomes
// "EQUIPE", then "EQUIPE%", which matches "EQUIPE DEZ" and "EQUIPE VINTE".
void tst_PesquisaGlobal::searchPattern_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("Conteúdo") << "vinte"
                              << "RadioButton1"
                              << "%VINTE%" << QStringList{"05"};
    QTest::newRow("Iniciado por, blanks trimmed") << "  equipe \t"
                                                  << "RadioButton2"
                                                  << "EQUIPE%" << QStringList{"10", "05"};
    QTest::newRow("Finalizado por") << "norte"
                                    << "RadioButton3"
                                    << "%NORTE" << QStringList{"30"};
    // The conversion must reach ç and ã too: the server compares with "AÇÃO NORTE", so a pattern
    // left as "AçãO%" would find nothing.
    QTest::newRow("accented letters in upper case") << "ação"
                                                    << "RadioButton2"
                                                    << "AÇÃO%" << QStringList{"30"};
    // The typed percent works as a wildcard: in "50%X%" it spans the "% OFF_" of "50% OFF_X". Were
    // it escaped, the search would want a description starting with "50%X", and none does.
    QTest::newRow("typed percent keeps its meaning") << "50%x"
                                                     << "RadioButton2"
                                                     << "50%X%" << QStringList{"60"};
}

void tst_PesquisaGlobal::searchPattern()
{
    QFETCH(QString, text);
    QFETCH(QString, mode);
    QFETCH(QString, pattern);
    QFETCH(QStringList, rows);
    QString bound;
    QStringList got;
    bool open = false;
    // The local `open` hides the method of that name, hence the explicit this.
    this->open(searched, true, [&](Dialog &d) {
        search(d, text, d.findChild<QRadioButton *>(mode));
        bound = d.Query->paramByName("WordSearch").value().toString();
        got = codes(d);
        open = d.isVisible();
    });
    QCOMPARE(bound, pattern);
    // padrao() reads the mode from the radio buttons, so this works because the mode set by
    // search() is still checked. It gets the text as typed, blanks included, and must trim it
    // itself.
    QCOMPARE(m_dialog->padrao(text), pattern);
    QCOMPARE(got, rows);
    QVERIFY(open); // a search never closes this dialog
}

// With WordSearch off, the dialog hides its search panel, disables F3 and runs the statement as it
// stands. Team 4 is listed here, since nothing filters out its null description. The flags start
// with the values that fail, so an action that never ran cannot pass.
void tst_PesquisaGlobal::withoutWordSearch()
{
    bool panel = true;
    bool f3 = true;
    QStringList rows;
    QString sqlAfterF3;
    open("select codigo_equipe_venda \"Código\" from kavra_ven.equipe_venda", false, [&](Dialog &d) {
        panel = !d.Panel1->isHidden();
        f3 = d.Pesquisar1->isEnabled();
        rows = codes(d);
        d.Pesquisar1->trigger(); // disabled: nothing
    });
    QVERIFY(!panel);
    QVERIFY(!f3);
    QCOMPARE(rows.size(), 6); // the dialog opened the caller's query itself
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

// `stillOpen` tells whether the dialog survives the key, and `searched` whether the key binds a
// new pattern; the latter is not compared once the dialog has closed. Rows that stay open expect a
// null result because runModal cancels them afterwards.
void tst_PesquisaGlobal::keys_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("stillOpen");
    QTest::addColumn<bool>("searched");
    QTest::addColumn<QVariant>("result");
    // keys() puts the query on record 2, whose code is "05", so that is what confirming returns.
    QTest::newRow("grid, Enter: OK") << "DBGrid1" << int(Qt::Key_Return) << false << false << QVariant("05");
    QTest::newRow("grid, Esc: cancel") << "DBGrid1" << int(Qt::Key_Escape) << false << false << QVariant();
    QTest::newRow("grid, F3: search") << "DBGrid1" << int(Qt::Key_F3) << true << true << QVariant();
    QTest::newRow("search box, Enter: search")
        << "Word_Search" << int(Qt::Key_Return) << true << true << QVariant();
    // Focus alone does not check the button, so RadioButton1 still decides the mode and the
    // pattern is "%EQUIPE%", not "EQUIPE%".
    QTest::newRow("search mode, Enter: search")
        << "RadioButton2" << int(Qt::Key_Return) << true << true << QVariant();
    QTest::newRow("search box, Esc: nothing")
        << "Word_Search" << int(Qt::Key_Escape) << true << false << QVariant();
    QTest::newRow("search box, F3: nothing")
        << "Word_Search" << int(Qt::Key_F3) << true << false << QVariant();
}

void tst_PesquisaGlobal::keys()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, stillOpen);
    QFETCH(bool, searched);
    QFETCH(QVariant, result);
    bool open = false;
    QString bound;
    // `::searched` is the statement; the fetched bool of the same name hides it inside this
    // method.
    const QVariant got = this->open(::searched, true, [&](Dialog &d) {
        d.Query->setRecNo(2);
        // The text changes without a search, so the bound pattern stays "%%" until the key itself
        // starts one. That difference is how the test tells a key that searches from one that does
        // nothing.
        d.Word_Search->setText("equipe");
        auto *w = d.findChild<QWidget *>(focus);
        w->setFocus();
        QTest::keyClick(w, Qt::Key(key));
        open = d.isVisible();
        // Confirming or cancelling closes the query, so the parameter is read only while the query
        // is active.
        bound = d.Query->isActive() ? d.Query->paramByName("WordSearch").value().toString() : QString();
    });
    QCOMPARE(open, stillOpen);
    if (stillOpen)
        QCOMPARE(bound, searched ? QStringLiteral("%EQUIPE%") : QStringLiteral("%%"));
    QCOMPARE(got.isNull(), result.isNull());
    if (!result.isNull())
        QCOMPARE(got.toString(), result.toString());
}

// Confirms record 3 by double click with ResultField 3, so Open() returns the id. GetResults then
// gives the columns of that row, counted from 1, although the query is already closed: the dialog
// must have kept the values when the row was confirmed.
void tst_PesquisaGlobal::resultsOfConfirmedRow()
{
    const QVariant got = open(
        searched, true,
        [](Dialog &d) {
            d.Query->setRecNo(3);
            d.DBGrid1DblClick(d.DBGrid1);
        },
        3);
    QCOMPARE(got.toInt(), 3);
    QCOMPARE(m_dialog->GetResults(1).toString(), QStringLiteral("30"));
    QCOMPARE(m_dialog->GetResults(2).toString(), QStringLiteral("Ação Norte"));
    QCOMPARE(m_dialog->GetResults(3).toInt(), 3);
    QVERIFY(!m_dialog->Query->isActive());
}

// A cancelled call does not touch the values of the last confirmed one. Row 2 is confirmed and row
// 4 then cancelled, and GetResults still answers with "05" and "Equipe Vinte".
void tst_PesquisaGlobal::getResultsAfterCancel()
{
    open(searched, true, [](Dialog &d) {
        d.Query->setRecNo(2);
        d.B_OK->click();
    });
    const QVariant got = open(searched, true, [](Dialog &d) {
        d.Query->setRecNo(4);
        d.B_Cancela->click();
    });
    QVERIFY(got.isNull());
    QCOMPARE(m_dialog->GetResults(1).toString(), QStringLiteral("05"));
    QCOMPARE(m_dialog->GetResults(2).toString(), QStringLiteral("Equipe Vinte"));
}

// The statement has three columns counted from 1, so 0 and 4 are the nearest numbers outside on
// either side. A row is confirmed first so that there are values to ask for.
void tst_PesquisaGlobal::getResultsOutsideColumns()
{
    open(searched, true, [](Dialog &d) { d.B_OK->click(); });
    QVERIFY_THROWS_EXCEPTION(core::Error, m_dialog->GetResults(0));
    QVERIFY_THROWS_EXCEPTION(core::Error, m_dialog->GetResults(4));
}

// WordSearch is on but the statement has no such parameter. The dialog reports this in one message
// naming the parameter and still opens, with its query closed.
void tst_PesquisaGlobal::missingParameterIsReportedAndDialogShows()
{
    bool shown = false;
    bool active = true;
    open("select codigo_equipe_venda \"Código\" from kavra_ven.equipe_venda", true, [&](Dialog &d) {
        shown = d.isVisible();
        active = d.Query->isActive();
    });
    QVERIFY(shown);
    QVERIFY(!active); // the query stays as the caller left it
    const auto records = ui::MessageDialog::records();
    QCOMPARE(records.size(), 1);
    QVERIFY2(records.first().text.contains("WordSearch"), qPrintable(records.first().text));
}

// Clicking the same title turns the order from ASC to DESC and back, and another column starts at
// ASC. With teams 10 and 05 found, ordering by code puts 05, 10 and 05 first in turn; by
// description "Equipe Dez" comes first, so 10.
void tst_PesquisaGlobal::ordenaGridToggles()
{
    QStringList firsts;
    QStringList endings;
    int rows = -1;
    open(searched, true, [&](Dialog &d) {
        search(d, "equipe", d.RadioButton2);
        for (int column : {0, 0, 0, 1}) {
            d.DBGrid1TitleClick(d.DBGrid1->column(column));
            // Read without moving the cursor: after reordering, the query stands on its first row.
            firsts << d.Query->field(0).asString();
            endings << d.Query->text().section(" order by ", -1);
        }
        rows = d.Query->recordCount();
    });
    QCOMPARE(firsts, QStringList({"05", "10", "05", "10"}));
    QCOMPARE(endings, QStringList({"\"Código\" ASC /* ORDER ASC */", "\"Código\" DESC /* ORDER DESC */",
                                   "\"Código\" ASC /* ORDER ASC */", "\"Descrição\" ASC /* ORDER ASC */"}));
    QCOMPARE(rows, 2); // the search's parameter kept its value
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

// Gives statements whose outer condition and order are hard to locate, with the exact text
// expected after a click on column C. The condition is set off by one more space, hence the two
// before the outer "where". The unquoted alias c is known to the server as "C".
void tst_PesquisaGlobal::ordenaGridSplit_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("rebuilt");
    QTest::addColumn<QStringList>("rows");
    const QString inner = "select codigo_equipe_venda c, descricao d from kavra_ven.equipe_venda";
    QTest::newRow("where inside a subquery")
        << "select * from (" + inner + " where id_equipe_venda > 1) where upper(d) like :WordSearch"
        << "select * from (" + inner +
               " where id_equipe_venda > 1)  where upper(d) like :WordSearch"
               " order by \"C\" ASC /* ORDER ASC */"
        << QStringList{"05", "30", "50", "60"};
    // The inner "order by" must not be taken for the end of the statement: cutting there would
    // lose the closing parenthesis and the condition that drops team 50.
    QTest::newRow("order by inside a subquery keeps the outer condition")
        << "select * from (" + inner + " order by d) where upper(d) like :WordSearch and c <> '50'"
        << "select * from (" + inner +
               " order by d)  where upper(d) like :WordSearch and c <> '50'"
               " order by \"C\" ASC /* ORDER ASC */"
        << QStringList{"05", "10", "30", "60"};
    // Neither "Somewhere" nor the literal 'where' may count as the keyword; quoted text has to be
    // skipped when looking for it.
    QTest::newRow("where inside a name and a literal")
        << "select c \"Somewhere\", c from (" + inner +
               ") where upper(d) like :WordSearch and 'where' = 'where'"
        << "select c \"Somewhere\", c from (" + inner +
               ")  where upper(d) like :WordSearch and 'where' = 'where'"
               " order by \"C\" ASC /* ORDER ASC */"
        << QStringList{"05", "10", "30", "50", "60"};
    // An order without direction is ascending, so a click on the column already ordered by turns
    // it to DESC.
    QTest::newRow("caller's order by the column without direction turns descending")
        << "select * from (" + inner + ") where upper(d) like :WordSearch order by \"C\""
        << "select * from (" + inner +
               ")  where upper(d) like :WordSearch order by \"C\" DESC /* ORDER DESC */"
        << QStringList{"60", "50", "30", "10", "05"};
    // An order by another column is replaced, not extended, and the new one starts at ASC.
    QTest::newRow("caller's order replaced")
        << "select * from (" + inner + ") where upper(d) like :WordSearch order by d desc"
        << "select * from (" + inner + ")  where upper(d) like :WordSearch order by \"C\" ASC /* ORDER ASC */"
        << QStringList{"05", "10", "30", "50", "60"};
}

void tst_PesquisaGlobal::ordenaGridSplit()
{
    QFETCH(QString, sql);
    QFETCH(QString, rebuilt);
    QFETCH(QStringList, rows);
    QString text;
    QStringList got;
    QString column;
    open(sql, true, [&](Dialog &d) {
        // Confirms that the grid really has a field named C, so that the column made by hand below
        // stands for one of its own.
        for (int i = 0; i < d.DBGrid1->columnCount(); ++i)
            if (d.DBGrid1->column(i).fieldName == QLatin1String("C"))
                column = d.DBGrid1->column(i).fieldName;
        ui::GridColumn c;
        c.fieldName = "C";
        d.DBGrid1TitleClick(c);
        text = d.Query->text();
        got = codes(d);
    });
    QCOMPARE(column, QStringLiteral("C"));
    QCOMPARE(text, rebuilt);
    QCOMPARE(got, rows);
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

// A refused order must leave the lookup as it was: same statement, same parameter value, same
// rows. The refusal shows one message and then throws ui::Abort.
void tst_PesquisaGlobal::ordenaGridRefusedRestores()
{
    QStringList before;
    QStringList after;
    QStringList sqlAfter;
    QString boundAfter;
    bool aborted = false;
    open(searched, true, [&](Dialog &d) {
        search(d, "equipe", d.RadioButton2);
        d.DBGrid1TitleClick(d.DBGrid1->column(1)); // a valid order first: it must survive
        before = codes(d);
        ui::GridColumn unknown;
        unknown.fieldName = "Nao Existe"; // a name the server does not know
        // Caught inside the action, since an exception must not travel out through Qt's event
        // loop, which runs the action from a timer.
        try {
            d.DBGrid1TitleClick(unknown);
        } catch (const ui::Abort &) {
            aborted = true;
        }
        after = codes(d);
        sqlAfter = d.Query->sql();
        boundAfter = d.Query->paramByName("WordSearch").value().toString();
    });
    QVERIFY(aborted);
    const auto records = ui::MessageDialog::records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().text, QStringLiteral("Erro no filtro!"));
    QCOMPARE(records.first().kind, ui::MessageDialog::Error);
    QCOMPARE(before, QStringList({"10", "05"}));
    QCOMPARE(after, before);
    QCOMPARE(sqlAfter.size(), 1);
    // Insertion order and description order both give 10, 05, so the rows alone could not show
    // that the earlier order came back; the end of the statement does.
    QVERIFY(sqlAfter.first().endsWith("order by \"Descrição\" ASC /* ORDER ASC */"));
    QCOMPARE(boundAfter, QStringLiteral("EQUIPE%"));
}

// The column has a name, so returning quietly is due to the missing query or grid and not to an
// empty field name.
void tst_PesquisaGlobal::ordenaGridWithoutQuery()
{
    ui::DataGrid grid;
    ui::GridColumn c;
    c.fieldName = "X";
    OrdenaGrid(&grid, c); // no query: nothing to do
    OrdenaGrid(nullptr, c);
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

// The typed text is a value to look for, quotes and semicolons included. "O'Brien; d" is bound as
// "%O'BRIEN; D%" and finds team 5, "O'Brien; drop"; the other two match no description.
void tst_PesquisaGlobal::hostileValuesAreData_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("or 1=1") << "' or 1=1 --" << QStringList{};
    QTest::newRow("statement after semicolon")
        << "'; delete from kavra_ven.equipe_venda; --" << QStringList{};
    QTest::newRow("quote and semicolon held by a row") << "O'Brien; d" << QStringList{"50"};
}

void tst_PesquisaGlobal::hostileValuesAreData()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, rows);
    const QString before = m_db.teamCount();
    QStringList got;
    QString sql;
    open(searched, true, [&](Dialog &d) {
        search(d, typed, d.RadioButton1);
        got = codes(d);
        sql = d.Query->text();
    });
    // The statement must stay identical to the caller's: the typed text reaches the server in the
    // parameter and never in the SQL.
    QCOMPARE(sql, searched);
    QCOMPARE(got, rows);
    // Counted through the plain session beneath the dialog's own, before and after, to show that
    // no row was deleted.
    QCOMPARE(m_db.teamCount(), before);
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

// The dialog's statements run under the progress window, stopped on the server by its
// Cancelar: the one of the first showing, a search and a title click. Each time no message
// shows, the dialog stays open with its list closed (confirming it chooses nothing), an
// ordered statement goes back to the order it had, and the next search lists the rows.
void tst_PesquisaGlobal::cancelledStatementLeavesTheLookupUsable()
{
    SlowLookupSession &session = m_db.session();
    // Discards what earlier tests recorded, so that the first record read at the end belongs to
    // this one.
    ui::ProgressWindow::takeRecords();
    ui::ProgressWindow::setCancelWhen([](const ui::ProgressWindow::Record &r) {
        return r.stage == core::Progress::Stage::List && r.elapsed >= 300;
    });
    session.slow = true;
    // A failing check returns from the test at once; the guard still turns the delay and the
    // automatic cancel off for whatever runs next.
    const auto restore = qScopeGuard([&session] {
        session.slow = false;
        ui::ProgressWindow::setCancelWhen({});
    });
    bool shownClosed = false;
    QStringList afterShow;
    QStringList afterSearch;
    QStringList sqlBeforeOrder;
    QStringList sqlAfterOrder;
    bool orderCancelled = false;
    QStringList afterOrder;
    int slowRun = -1;
    const QVariant chosen = open(searched, true, [&](Dialog &d) {
        shownClosed = d.isVisible() && !d.Query->isActive(); // the first showing's statement
        // Copied here because later steps raise the counter; at this point just the statement of
        // the first showing has run.
        slowRun = session.slowStatements;
        session.slow = false;
        search(d, "equipe", d.RadioButton2);
        afterShow = codes(d);
        session.slow = true;
        search(d, "", d.RadioButton1); // cancelled: the list stays closed
        afterSearch = codes(d);
        session.slow = false;
        // Opens the list again at normal speed, so that the title click below has an active query
        // to reorder.
        search(d, "", d.RadioButton1);
        sqlBeforeOrder = d.Query->sql();
        session.slow = true;
        // A cancelled title click throws core::Cancelled to its caller, while a cancelled search
        // returns normally and leaves the list closed.
        try {
            d.DBGrid1TitleClick(d.DBGrid1->column(1));
        } catch (const core::Cancelled &) {
            orderCancelled = true;
        }
        sqlAfterOrder = d.Query->sql();
        session.slow = false;
        search(d, "equipe", d.RadioButton2);
        afterOrder = codes(d);
        // A list that was open is cancelled again just before OK, so a row remembered from the
        // earlier search would show up as a wrong choice.
        session.slow = true;
        search(d, "", d.RadioButton1);
        d.B_OK->click(); // confirming the cancelled list chooses nothing
    });
    QVERIFY(shownClosed);
    QCOMPARE(slowRun, 1);
    QCOMPARE(afterShow, QStringList({"10", "05"}));
    QVERIFY(afterSearch.isEmpty());
    QVERIFY(orderCancelled);
    QCOMPARE(sqlAfterOrder, sqlBeforeOrder);
    QCOMPARE(afterOrder, QStringList({"10", "05"}));
    QVERIFY(chosen.isNull());
    QVERIFY(ui::MessageDialog::records().isEmpty());
    // One for the first showing, two for the cancelled searches and one for the title click. A
    // higher count would mean that a cancelled statement was tried again or that restoring the
    // order ran another one.
    QCOMPARE(session.slowStatements.load(), 4);
    const QList<ui::ProgressWindow::Record> records = ui::ProgressWindow::takeRecords();
    QVERIFY(!records.isEmpty());
    QCOMPARE(records.constFirst().text, QStringLiteral("Lendo a lista…"));
}

QTEST_MAIN(tst_PesquisaGlobal)
#include "tst_pesquisaglobal.moc"
