// SPDX-License-Identifier: MIT
#include "fakedriver.h"

#include "C_Consult_Form5.h"
#include "C_Form5.h"
#include "FocusExit.h"

#include "core/error.h"
#include "db/query.h"
#include "ui/abort.h"
#include "ui/application.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

namespace {

// A form of the chain as an application form would be: fields in a panel, a memo, a grid.
class TF_Fields : public TF_Single_Form5
{
public:
    // The default member initialisers below have already created the widgets when this body runs,
    // so it only places them and chains the tab order. Enter in an edit is expected to follow that
    // chain.
    TF_Fields()
    {
        // The panel starts at y 40 because the tool bar above it is 37 high once shown, as
        // chainLooks checks. It ends at 120, which leaves the memo and the last edit at 125 clear
        // of it.
        panel->setGeometry(0, 40, 300, 80);
        first->setGeometry(5, 5, 100, 20);
        second->setGeometry(5, 30, 100, 20);
        memo->setGeometry(5, 125, 100, 40);
        last->setGeometry(110, 125, 100, 20);
        setTabOrder(first, second);
        // This link crosses from a child of the panel to a child of the form. The "edit moves out
        // of the panel to the memo" row depends on it.
        setTabOrder(second, memo);
        setTabOrder(memo, last);
    }
    // Members are initialised in declaration order, so the panel has to stay above the two edits
    // that take it as parent. The parents own the widgets, and no destructor is needed here.
    QFrame *panel = new QFrame(this);
    QLineEdit *first = new QLineEdit(panel);
    QLineEdit *second = new QLineEdit(panel);
    QPlainTextEdit *memo = new QPlainTextEdit(this);
    QLineEdit *last = new QLineEdit(this);
    // Stays 0 in this class; the handler in TF_OwnExit counts it up.
    int sairClicks = 0;
};

// Binds B_Sair to a handler of its own; Esc and the menu item follow.
class TF_OwnExit : public TF_Fields
{
public:
    // Does not call the inherited handler, so nothing here closes the form. The test can therefore
    // send three exits to the same window and count them.
    void B_SairClick(QObject *Sender) override
    {
        ++sairClicks;
        QCOMPARE(Sender, B_Sair);
    }
};

// Waits until the window is active, because focus and shortcuts depend on that. A failing QVERIFY
// returns from this helper alone: the test is marked failed, but its caller carries on.
void showAndActivate(QWidget *form)
{
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

} // namespace

// Each test builds its own form on the stack, shows it where focus, layout or keys matter, and
// drives it with simulated keys and clicks. The two tests that need data put a FakeServer behind a
// db::Query and read its log. The shared state is the one application object made in initTestCase.
class tst_BaseForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void chainLooks();
    void enterInFields_data();
    void enterInFields();
    void enterInGridMovesTheSelectedColumn_data();
    void enterInGridMovesTheSelectedColumn();
    void escClosesFromInsidePanel();
    void escFollowsRebindingOfB_Sair();
    void nearerMenuWithEscWins();
    void formCreateRunsOnceAfterConstruction();
    void cliqueTitulo_data();
    void cliqueTitulo();
    void cliqueTituloReopensTheGridsQuery();
    void localizaRunsTheExitHandlerFirst();

private:
    ui::Application *m_app = nullptr;
};

void tst_BaseForms::initTestCase()
{
    // Made once, before the first form, and owned by the test object through its parent.
    m_app = new ui::Application(this);
}

void tst_BaseForms::chainLooks()
{
    TF_Consult_Form5 form;
    QCOMPARE(form.B_Sair->text(), QStringLiteral("&Sair"));
    QCOMPARE(form.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    QCOMPARE(form.B_Localiza->toolTip(), QStringLiteral("Localiza um registro"));
    // isVisibleTo tells whether the button would appear if the form were shown, so it gives an
    // answer here, before the form is on screen.
    QCOMPARE(form.b_grafico->isVisibleTo(&form), false);
    QCOMPARE(form.b_detalhe->isVisibleTo(&form), true);
    QCOMPARE(form.B_Sair->size(), QSize(65, 26));
    QCOMPARE(form.B_Sair->font().bold(), true);
    QCOMPARE(form.B_Sair->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    QCOMPARE(form.Panel_ToolBar->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    // Height and positions are compared after this call because the layout takes effect when the
    // form is shown.
    showAndActivate(&form);
    QCOMPARE(form.Panel_ToolBar->height(), 37);
    // Left to right: separator, B_Sair at 1, divider, B_Localiza at 74, b_detalhe, b_imprime.
    QCOMPARE(form.B_Sair->x(), 1);
    // From here the buttons stand 65 apart, the width checked for B_Sair above: 74 + 65 = 139 and
    // 139 + 65 = 204. The divider takes the 8 pixels between the end of B_Sair at 66 and 74.
    QCOMPARE(form.B_Localiza->x(), 74);
    QCOMPARE(form.b_detalhe->x(), 139);
    QCOMPARE(form.b_imprime->x(), 204);
    // The plain form has another hint than the consult form, which shows that the derived form
    // replaces the inherited text.
    QCOMPARE(TF_Single_Form5().B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
}

// The from and to columns hold names instead of pointers, since the rows are built before any form
// exists. enterInFields looks the names up in its hash.
void tst_BaseForms::enterInFields_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("memoText");
    QTest::newRow("edit moves to the next edit, inside the panel") << "first"
                                                                   << "second"
                                                                   << "";
    QTest::newRow("edit moves out of the panel to the memo") << "second"
                                                             << "memo"
                                                             << "";
    QTest::newRow("memo takes a new line") << "memo"
                                           << "memo"
                                           << "\n";
}

void tst_BaseForms::enterInFields()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, memoText);
    TF_Fields form;
    showAndActivate(&form);
    const QHash<QString, QWidget *> fields{{QStringLiteral("first"), form.first},
                                           {QStringLiteral("second"), form.second},
                                           {QStringLiteral("memo"), form.memo}};
    // Focus is set directly, so each row starts at its own field whatever field the form chose
    // when it was shown.
    fields.value(from)->setFocus();
    QTest::keyClick(fields.value(from), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), fields.value(to));
    QCOMPARE(form.memo->toPlainText(), memoText);
    // Together with the form still being visible, this shows that Enter was used for moving alone:
    // it left no text in the edit and pressed no button that closes the window.
    QCOMPARE(form.first->text(), QString());
    QVERIFY(form.isVisible());
}

void tst_BaseForms::enterInGridMovesTheSelectedColumn_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("after");
    QTest::newRow("first column") << 0 << 1;
    // The grid has three columns, so index 2 is the last and the next step leads back to 0.
    QTest::newRow("last column wraps") << 2 << 0;
}

void tst_BaseForms::enterInGridMovesTheSelectedColumn()
{
    QFETCH(int, start);
    QFETCH(int, after);
    FakeServer server;
    // The result has to be in the log before query.open() asks the server for it. One record is
    // enough, as the test moves across columns.
    server.log->result = resultOf({{QStringLiteral("A"), db::FieldType::Integer},
                                   {QStringLiteral("B"), db::FieldType::String},
                                   {QStringLiteral("C"), db::FieldType::String}},
                                  {{1, QStringLiteral("x"), QStringLiteral("y")}});
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(QStringLiteral("select a, b, c from t"));
    query.open();

    // Declared after the query, so the form and its grid are destroyed first and the grid does not
    // outlive the query it shows.
    TF_Fields form;
    auto *grid = new ui::DataGrid(&form);
    grid->setGeometry(5, 170, 300, 35);
    grid->setQuery(&query);
    showAndActivate(&form);
    grid->setFocus();
    grid->setSelectedIndex(start);
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(grid->selectedIndex(), after);
    // Enter in a grid changes the column and must not move on to the next field, as it does in an
    // edit.
    QCOMPARE(QApplication::focusWidget(), grid);
}

// The panel has no menu of its own here, so Esc pressed in an edit inside it gets as far as the
// form's Sair1 item.
void tst_BaseForms::escClosesFromInsidePanel()
{
    TF_Fields form;
    showAndActivate(&form);
    form.second->setFocus();
    QTest::keyClick(form.second, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
}

// Esc, the menu item and the button must all reach the overridden B_SairClick with B_Sair as
// Sender. One call for each route gives the count of 3, and the form stays open because that
// handler does not close it.
void tst_BaseForms::escFollowsRebindingOfB_Sair()
{
    TF_OwnExit form;
    showAndActivate(&form);
    form.memo->setFocus();
    QTest::keyClick(form.memo, Qt::Key_Escape);
    form.Sair1->trigger();
    QTest::mouseClick(form.B_Sair, Qt::LeftButton);
    QCOMPARE(form.sairClicks, 3);
    QVERIFY(form.isVisible());
}

void tst_BaseForms::nearerMenuWithEscWins()
{
    TF_Fields form;
    // The menu's parent is the panel, which makes it nearer than the form's menu for the edits
    // inside the panel.
    auto *panelMenu = new ui::PopupMenu(form.panel);
    QAction *panelEsc = panelMenu->addAction(QStringLiteral("Cancelar"));
    panelEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    QSignalSpy panelTriggered(panelEsc, &QAction::triggered);
    showAndActivate(&form);

    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_Escape);
    QCOMPARE(panelTriggered.size(), 1);
    QVERIFY(form.isVisible());

    form.last->setFocus(); // outside the panel: the form's own item
    QTest::keyClick(form.last, Qt::Key_Escape);
    // The count is still 1 from the first half, so this Esc went past the panel's item and closed
    // the form.
    QCOMPARE(panelTriggered.size(), 1);
    QVERIFY(!form.isVisible());
}

void tst_BaseForms::formCreateRunsOnceAfterConstruction()
{
    // Both overrides call the base handler before counting, so the form behaves as usual while it
    // is watched.
    struct TF_Counting : TF_Single_Form5
    {
        int creates = 0;
        int shows = 0;
        void FormCreate(QObject *Sender) override
        {
            TF_Single_Form5::FormCreate(Sender);
            ++creates;
        }
        void FormShow(QObject *Sender) override
        {
            TF_Single_Form5::FormShow(Sender);
            ++shows;
        }
    };
    TF_Counting form;
    // A virtual call made from a base constructor would not reach this override. FormCreate is
    // therefore left to a posted event, and nothing has run yet at this point.
    QCOMPARE(form.creates, 0);
    // Delivers the events waiting for this form at once, without running an event loop.
    QCoreApplication::sendPostedEvents(&form);
    QCOMPARE(form.creates, 1);
    showAndActivate(&form);
    // Hiding and showing again separates the two handlers: FormShow runs on both shows and gives
    // 2, while FormCreate stays at 1.
    form.hide();
    form.show();
    QCOMPARE(form.creates, 1);
    QCOMPARE(form.shows, 2);
}

void tst_BaseForms::cliqueTitulo_data()
{
    // One list entry is one line of the statement. The markers are looked for line by line, so the
    // split into lines is part of each case.
    QTest::addColumn<QStringList>("statement");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no markers") << QStringList{"select codigo, nome", "from t"} << "NOME"
                                << QStringList{"select codigo, nome", "from t", "/* Clausula WHERE */",
                                               "/* Clausula ORDER BY */", "ORDER BY \"NOME\""};
    QTest::newRow("one marker replaces the ordering")
        << QStringList{"select codigo, nome", "from t", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY \"NOME\""}
        << "CODIGO"
        << QStringList{"select codigo, nome", "from t", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY \"CODIGO\""};
    // The whole line that holds the marker is replaced, including the text before it: "from t"
    // disappears along with "order by 1".
    QTest::newRow("marker inside a line with text")
        << QStringList{"select codigo", "from t /* Clausula ORDER BY */ order by 1"} << "CODIGO"
        << QStringList{"select codigo", "/* Clausula ORDER BY */", "ORDER BY \"CODIGO\""};
    QTest::newRow("ordering marker twice: cut at the last")
        << QStringList{"select codigo", "/* Clausula ORDER BY */", "from t", "/* Clausula ORDER BY */",
                       "order by 2"}
        << "Código"
        << QStringList{"select codigo", "/* Clausula ORDER BY */", "from t", "/* Clausula ORDER BY */",
                       "ORDER BY \"Código\""};
    // A marker at index 0 is passed over, so the statement is treated as having none and both
    // markers are appended after it.
    QTest::newRow("marker on the first line does not count")
        << QStringList{"/* Clausula ORDER BY */ select codigo from t"} << "CODIGO"
        << QStringList{"/* Clausula ORDER BY */ select codigo from t", "/* Clausula WHERE */",
                       "/* Clausula ORDER BY */", "ORDER BY \"CODIGO\""};
    QTest::newRow("double quote in the name is doubled")
        << QStringList{"select 1 \"a\"\"b\" from dual"} << "a\"b"
        << QStringList{"select 1 \"a\"\"b\" from dual", "/* Clausula WHERE */", "/* Clausula ORDER BY */",
                       "ORDER BY \"a\"\"b\""};
}

void tst_BaseForms::cliqueTitulo()
{
    QFETCH(QStringList, statement);
    QFETCH(QString, field);
    QFETCH(QStringList, expected);
    QCOMPARE(TF_Consult_Form5::sortedStatement(statement, field), expected);
}

// Clicks the same title twice. The open and two reopenings make three server calls, and the last
// statement still has one ORDER BY, so the second click replaced the ordering instead of adding
// another.
void tst_BaseForms::cliqueTituloReopensTheGridsQuery()
{
    FakeServer server;
    server.log->result = resultOf(
        {{QStringLiteral("CODIGO"), db::FieldType::Integer}, {QStringLiteral("NOME"), db::FieldType::String}},
        {{1, QStringLiteral("b")}, {2, QStringLiteral("a")}});
    db::Query query;
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(QStringList{QStringLiteral("select codigo, nome"), QStringLiteral("from t")});
    query.open();

    TF_Consult_Form5 form;
    auto *grid = new ui::DataGrid(&form);
    grid->setQuery(&query);
    // With the form as context object, the connection ends when the form is destroyed.
    QObject::connect(grid, &ui::DataGrid::titleClicked, &form, [&form](const ui::GridColumn &column) {
        ui::dispatch(&form, [&] { form.CliqueTitulo(column); });
    });
    showAndActivate(&form);

    // The position is that of section 1, NOME, in the header's viewport, moved 5 pixels inside it.
    // The click goes to the viewport because that is the widget that receives a header's mouse
    // events.
    const int x = grid->horizontalHeader()->sectionViewportPosition(1) + 5;
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QVERIFY(query.isActive());
    QCOMPARE(server.log->calls.size(), 3);
    QCOMPARE(
        server.log->calls.last().sql,
        QStringLiteral(
            "select codigo, nome\nfrom t\n/* Clausula WHERE */\n/* Clausula ORDER BY */\nORDER BY \"NOME\""));
    // No override cursor may be left on the application once the query has been reopened.
    QCOMPARE(QApplication::overrideCursor(), nullptr);
}

void tst_BaseForms::localizaRunsTheExitHandlerFirst()
{
    TF_Consult_Form5 form;
    auto *field = new QLineEdit(&form);
    field->setGeometry(5, 45, 100, 20);
    QStringList steps;
    // The handler below captures this by reference, so the second half of the test can turn the
    // failure on without binding again.
    bool failExit = false;
    TFocusExit::bind(field, [&] {
        steps << QStringLiteral("exit");
        if (failExit)
            throw ui::Abort();
    });
    struct Search
    {
        static void run(TF_Consult_Form5 &form, QStringList &steps)
        {
            // This call comes before the search step is recorded. When the exit handler throws
            // Abort, the append below is not reached.
            form.B_LocalizaClick(form.B_Localiza);
            steps << QStringLiteral("search");
        }
    };
    form.B_Localiza->setOnClick([&](QObject *) { Search::run(form, steps); });
    showAndActivate(&form);

    field->setFocus();
    QTest::mouseClick(form.B_Localiza, Qt::LeftButton);
    QCOMPARE(steps, (QStringList{QStringLiteral("exit"), QStringLiteral("search")}));

    steps.clear();
    // From now on the handler records "exit" and then aborts, so "exit" must be the one step left
    // in the list.
    failExit = true;
    field->setFocus();
    QTest::mouseClick(form.B_Localiza, Qt::LeftButton);
    QCOMPARE(steps, QStringList{QStringLiteral("exit")});
}

QTEST_MAIN(tst_BaseForms)
#include "tst_baseforms.moc"
