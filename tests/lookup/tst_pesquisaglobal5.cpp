// SPDX-License-Identifier: MIT
// The lookup dialog on a small table of sales teams, driven without a person: each call's
// actions run from the event loop of the dialog's own modal run.
#include "C_PesquisaGlobal5.h"
#include "lookupfixture.h"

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
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const QString teams = QStringLiteral("select codigo_equipe_venda \"Código\", descricao \"Descrição\", "
                                     "id_equipe_venda \"Id\" from kavra_ven.equipe_venda");
const QString teamsWithRowId =
    QStringLiteral("select id_equipe_venda \"RowId\", codigo_equipe_venda \"Código\", "
                   "descricao \"Descrição\" from kavra_ven.equipe_venda");

using Action = std::function<void(TF_PesquisaGlobal5 &)>;

} // namespace

class tst_PesquisaGlobal5 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void predicado_data();
    void predicado();
    void oneRowConfirmsAndReturns();
    void severalRowsKeepDialogOpen();
    void cancelledStatementShowsNothing();
    void noRowLeavesEmptyGrid();
    void emptyValue_data();
    void emptyValue();
    void letterCase_data();
    void letterCase();
    void titleClickKeepsSearch();
    void searchKeepsOrder();
    void rowIdHiddenButCounted();
    void orderField_data();
    void orderField();
    void plainStyle();
    void cancelReturnsNull_data();
    void cancelReturnsNull();
    void searchTextSurvivesBetweenCalls();
    void hostileValuesAreData_data();
    void hostileValuesAreData();
    void serverRefusalOnOpenReachesCaller();
    void caseOptionsReadable_data();
    void caseOptionsReadable();
    void arrowsMoveTheRowPastAHiddenRowId_data();
    void arrowsMoveTheRowPastAHiddenRowId();

private:
    // Runs Open with `action` inside the dialog; a dialog still open afterwards is cancelled.
    QVariant open(const QString &sql, const Action &action, int defaultField = 2, int defaultOperator = 3,
                  pgStyle style = pgWordSearch, const QString &orderField = QString(), int resultField = 1);
    void search(TF_PesquisaGlobal5 &dialog, const QString &text, const QString &op,
                QRadioButton *letterCase = nullptr);

    LookupDatabase m_db;
    std::unique_ptr<TF_PesquisaGlobal5> m_dialog;
};

void tst_PesquisaGlobal5::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_db.open();
    m_dialog = std::make_unique<TF_PesquisaGlobal5>();
}

void tst_PesquisaGlobal5::init()
{
    ui::MessageDialog::clearRecords();
    m_dialog->Word_Search->clear();
    m_dialog->RadioMaiuscula->setChecked(true);
}

QVariant tst_PesquisaGlobal5::open(const QString &sql, const Action &action, int defaultField,
                                   int defaultOperator, pgStyle style, const QString &orderField,
                                   int resultField)
{
    TF_PesquisaGlobal5 &dialog = *m_dialog;
    QTimer::singleShot(0, &dialog, [&dialog, action] {
        action(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
    return dialog.Open(sql, resultField, defaultField, defaultOperator, style, orderField);
}

void tst_PesquisaGlobal5::search(TF_PesquisaGlobal5 &dialog, const QString &text, const QString &op,
                                 QRadioButton *letterCase)
{
    dialog.Word_Search->setText(text);
    dialog.ComboBox2->setCurrentText(op);
    (letterCase ? letterCase : dialog.RadioMaiuscula)->setChecked(true);
    dialog.Localizar1->trigger(); // Enter in the search box
}

void tst_PesquisaGlobal5::predicado_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QString>("bound");
    QTest::newRow("contains") << "Contendo"
                              << "abc"
                              << "LIKE :PESQUISA"
                              << "%abc%";
    QTest::newRow("begins") << "Iniciado"
                            << "abc"
                            << "LIKE :PESQUISA"
                            << "abc%";
    QTest::newRow("ends") << "Finalizado"
                          << "abc"
                          << "LIKE :PESQUISA"
                          << "%abc";
    QTest::newRow("equal") << "="
                           << "abc"
                           << "= :PESQUISA"
                           << "abc";
    QTest::newRow("not equal") << "<>"
                               << "abc"
                               << "<> :PESQUISA"
                               << "abc";
    QTest::newRow("less or equal") << "<="
                                   << "5"
                                   << "<= :PESQUISA"
                                   << "5";
    QTest::newRow("value trimmed") << "Contendo"
                                   << " \t abc \n"
                                   << "LIKE :PESQUISA"
                                   << "%abc%";
    QTest::newRow("quote stays in the value") << "="
                                              << "O'Brien"
                                              << "= :PESQUISA"
                                              << "O'Brien";
    QTest::newRow("typed percent keeps its meaning") << "Iniciado"
                                                     << "5%x_"
                                                     << "LIKE :PESQUISA"
                                                     << "5%x_%";
    QTest::newRow("operator compared exactly") << "contendo"
                                               << "abc"
                                               << "contendo :PESQUISA"
                                               << "abc";
}

void tst_PesquisaGlobal5::predicado()
{
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(QString, comparison);
    QFETCH(QString, bound);
    const auto c = TF_PesquisaGlobal5::Predicado(op, value);
    QCOMPARE(c.comparacao, comparison);
    QCOMPARE(c.valor, bound);
}

void tst_PesquisaGlobal5::oneRowConfirmsAndReturns()
{
    bool closedBySearch = false;
    const QVariant result = open(teams, [&](TF_PesquisaGlobal5 &d) {
        search(d, QStringLiteral("vinte"), QStringLiteral("Contendo"));
        closedBySearch = !d.isVisible() && d.result() == QDialog::Accepted;
    });
    QVERIFY(closedBySearch);
    QCOMPARE(result.toString(), QStringLiteral("05"));
}

void tst_PesquisaGlobal5::severalRowsKeepDialogOpen()
{
    bool open = false;
    int rows = -1;
    int current = -1;
    QWidget *focused = nullptr;
    QString first;
    const QVariant result = this->open(teams, [&](TF_PesquisaGlobal5 &d) {
        search(d, QStringLiteral("equipe"), QStringLiteral("Iniciado"));
        open = d.isVisible();
        rows = d.Query->recordCount();
        current = d.Query->recNo();
        focused = d.focusWidget();
        first = d.Query->field(0).asString();
        d.B_OK->click();
    });
    QVERIFY(open);
    QCOMPARE(rows, 2);
    QCOMPARE(current, 1);
    QCOMPARE(focused, static_cast<QWidget *>(m_dialog->Word_Search));
    QCOMPARE(result.toString(), first);
    QVERIFY(ui::MessageDialog::records().isEmpty()); // the silent abort says nothing
}

// The lookup's statement runs under the progress window: Cancelar ends the call before the
// dialog shows, with nothing chosen and no message, and the next call works.
void tst_PesquisaGlobal5::cancelledStatementShowsNothing()
{
    ui::ProgressWindow::setCancelWhen(
        [](const ui::ProgressWindow::Record &r) { return r.stage == core::Progress::Stage::List; });
    const auto stop = qScopeGuard([] { ui::ProgressWindow::setCancelWhen({}); });
    bool shown = false;
    QTimer::singleShot(0, m_dialog.get(), [&] {
        shown = m_dialog->isVisible();
        m_dialog->reject();
    });
    QVERIFY_THROWS_EXCEPTION(core::Cancelled,
                             m_dialog->Open(QStringLiteral("select codigo_equipe_venda, descricao from "
                                                           "kavra_ven.equipe_venda"),
                                            1, 1, 1, pgWordSearch, QString()));
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    QVERIFY(ui::MessageDialog::records().isEmpty());
    QVERIFY(ui::ProgressWindow::takeRecords().constFirst().text == QStringLiteral("Lendo a lista…"));
    ui::ProgressWindow::setCancelWhen({});
    int rows = -1;
    QTimer::singleShot(0, m_dialog.get(), [&] {
        rows = m_dialog->Query->recordCount();
        m_dialog->reject();
    });
    m_dialog->Open(QStringLiteral("select codigo_equipe_venda, descricao from kavra_ven.equipe_venda"), 1, 1,
                   1, pgWordSearch, QString());
    QCOMPARE(rows, 6);
}

void tst_PesquisaGlobal5::noRowLeavesEmptyGrid()
{
    bool open = false;
    bool empty = false;
    QWidget *focused = nullptr;
    const QVariant result = this->open(teams, [&](TF_PesquisaGlobal5 &d) {
        search(d, QStringLiteral("zzz"), QStringLiteral("Contendo"));
        open = d.isVisible();
        empty = d.Query->isActive() && d.Query->isEmpty() && d.DBGrid1->model()->rowCount() == 0;
        focused = d.focusWidget();
        d.B_OK->click(); // confirming on an empty grid returns Null
    });
    QVERIFY(open);
    QVERIFY(empty);
    QCOMPARE(focused, static_cast<QWidget *>(m_dialog->DBGrid1));
    QVERIFY(result.isNull());
}

void tst_PesquisaGlobal5::emptyValue_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("rows");
    QTest::newRow("contains lists every non-null row") << "Contendo" << 5;
    QTest::newRow("equal lists none") << "=" << 0;
}

void tst_PesquisaGlobal5::emptyValue()
{
    QFETCH(QString, op);
    QFETCH(int, rows);
    int found = -1;
    open(teams, [&](TF_PesquisaGlobal5 &d) {
        d.Word_Search->clear();
        d.ComboBox2->setCurrentText(op);
        QVERIFY(!d.B_Localiza->isEnabled());
        d.Pesquisar1->trigger(); // F3 searches even while B_Localiza is disabled
        found = d.Query->isActive() ? d.Query->recordCount() : -1;
    });
    QCOMPARE(found, rows);
}

void tst_PesquisaGlobal5::letterCase_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QVariant>("result");
    // Accented letters are converted like the others, as the server converts the column.
    QTest::newRow("upper, accented typed in lower case") << "ação"
                                                         << "RadioMaiuscula" << QVariant("30");
    QTest::newRow("lower, accented typed in upper case") << "AÇÃO N"
                                                         << "RadioMinuscula" << QVariant("30");
    QTest::newRow("identical, exact") << "Ação"
                                      << "RadioIdentico" << QVariant("30");
    QTest::newRow("identical, other case") << "ação"
                                           << "RadioIdentico" << QVariant();
}

void tst_PesquisaGlobal5::letterCase()
{
    QFETCH(QString, typed);
    QFETCH(QString, option);
    QFETCH(QVariant, result);
    const QVariant got = open(teams, [&](TF_PesquisaGlobal5 &d) {
        search(d, typed, QStringLiteral("Iniciado"), d.findChild<QRadioButton *>(option));
    });
    QCOMPARE(got.isNull(), result.isNull());
    if (!result.isNull())
        QCOMPARE(got.toString(), result.toString());
}

void tst_PesquisaGlobal5::titleClickKeepsSearch()
{
    QStringList firsts;
    int rows = -1;
    open(teams, [&](TF_PesquisaGlobal5 &d) {
        search(d, QStringLiteral("equipe"), QStringLiteral("Iniciado"));
        d.DBGrid1TitleClick(d.DBGrid1->column(0)); // Código
        firsts << d.Query->field(0).asString();
        d.DBGrid1TitleClick(d.DBGrid1->column(1)); // Descrição
        firsts << d.Query->field(0).asString();
        d.DBGrid1TitleClick(d.DBGrid1->column(0)); // ascending again, no toggle
        firsts << d.Query->field(0).asString();
        rows = d.Query->recordCount();
    });
    QCOMPARE(firsts, QStringList({"05", "10", "05"}));
    QCOMPARE(rows, 2);
}

void tst_PesquisaGlobal5::searchKeepsOrder()
{
    QString first;
    QString lastLine;
    open(teams, [&](TF_PesquisaGlobal5 &d) {
        d.DBGrid1TitleClick(d.DBGrid1->column(1)); // Descrição: "50% off_x" first
        search(d, QStringLiteral("equipe"), QStringLiteral("Iniciado"));
        first = d.Query->field(0).asString();
        lastLine = d.Query->sql().constLast();
    });
    QCOMPARE(first, QStringLiteral("10"));
    QCOMPARE(lastLine, QStringLiteral("ORDER BY \"Descrição\""));
}

void tst_PesquisaGlobal5::rowIdHiddenButCounted()
{
    QStringList searchColumns;
    QString preselected;
    bool hidden = false;
    bool codeShown = false;
    const QVariant result = open(
        teamsWithRowId,
        [&](TF_PesquisaGlobal5 &d) {
            for (int i = 0; i < d.ComboBox1->count(); ++i)
                searchColumns << d.ComboBox1->itemText(i);
            preselected = d.ComboBox1->currentText();
            hidden = d.DBGrid1->isColumnHidden(0);
            codeShown = !d.DBGrid1->isColumnHidden(1);
            search(d, QStringLiteral("norte"), QStringLiteral("Contendo"));
        },
        3);
    QCOMPARE(searchColumns, QStringList({"Código", "Descrição"}));
    QCOMPARE(preselected, QStringLiteral("Descrição"));
    QVERIFY(hidden);
    QVERIFY(codeShown);
    QCOMPARE(result.toInt(), 3);
}

void tst_PesquisaGlobal5::caseOptionsReadable_data()
{
    QTest::addColumn<double>("scale");
    QTest::newRow("default font") << 1.0;
    QTest::newRow("125%") << 1.25;
}

// The three case options each have the room their text needs, inside the search panel, and
// none covers another.
void tst_PesquisaGlobal5::caseOptionsReadable()
{
    QFETCH(double, scale);
    const QFont original = m_dialog->font();
    QFont scaled = original;
    scaled.setPointSizeF(original.pointSizeF() > 0 ? original.pointSizeF() * scale : 8 * scale);
    if (original.pointSizeF() <= 0)
        scaled.setPixelSize(qRound(original.pixelSize() * scale));
    m_dialog->setFont(scaled);
    const auto restore = qScopeGuard([&] { m_dialog->setFont(original); });
    QStringList problems;
    open(teams, [&](TF_PesquisaGlobal5 &d) {
        const QList<QRadioButton *> options{d.RadioMaiuscula, d.RadioMinuscula, d.RadioIdentico};
        const QRect panel = d.Panel1->contentsRect();
        for (int i = 0; i < options.size(); ++i) {
            QRadioButton *option = options[i];
            const QRect box(option->mapTo(d.Panel1, QPoint(0, 0)), option->size());
            if (option->height() < option->sizeHint().height() ||
                option->width() < option->sizeHint().width())
                problems << option->text() + QStringLiteral(" too small");
            if (!panel.contains(box))
                problems << option->text() + QStringLiteral(" outside the panel");
            for (int j = i + 1; j < options.size(); ++j)
                if (option->geometry().intersects(options[j]->geometry()))
                    problems << option->text() + QStringLiteral(" covers ") + options[j]->text();
        }
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral(", "))));
}

void tst_PesquisaGlobal5::arrowsMoveTheRowPastAHiddenRowId_data()
{
    QTest::addColumn<int>("style");
    QTest::newRow("plain choice") << int(pgSingle);
    QTest::newRow("word search") << int(pgWordSearch);
}

// With the row identifier in the hidden first column, the current cell starts in the first
// column shown; Down, Down and Enter choose the third row. Ordered by code: 05, 10, 30.
void tst_PesquisaGlobal5::arrowsMoveTheRowPastAHiddenRowId()
{
    QFETCH(int, style);
    int startColumn = -1;
    bool highlighted = false;
    const QVariant result = open(
        teamsWithRowId,
        [&](TF_PesquisaGlobal5 &d) {
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            d.DBGrid1->setFocus();
            startColumn = d.DBGrid1->currentIndex().column();
            highlighted = d.DBGrid1->selectionModel()->isSelected(d.DBGrid1->currentIndex());
            QTest::keyClick(d.DBGrid1, Qt::Key_Down);
            QTest::keyClick(d.DBGrid1, Qt::Key_Down);
            QTest::keyClick(d.DBGrid1, Qt::Key_Return);
        },
        3, 3, pgStyle(style), QStringLiteral("Código"));
    QCOMPARE(startColumn, 1);
    QVERIFY(highlighted);
    QCOMPARE(result.toInt(), 3);
}

void tst_PesquisaGlobal5::orderField_data()
{
    QTest::addColumn<QString>("orderField");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<QString>("first");
    QTest::newRow("trimmed") << " \tDescrição \n"
                             << "ORDER BY \"Descrição\""
                             << "60";
    QTest::newRow("empty adds no order line") << ""
                                              << "/* Clausula ORDER BY */"
                                              << "";
}

void tst_PesquisaGlobal5::orderField()
{
    QFETCH(QString, orderField);
    QFETCH(QString, lastLine);
    QFETCH(QString, first);
    QStringList sql;
    QString firstRow;
    open(
        teams,
        [&](TF_PesquisaGlobal5 &d) {
            sql = d.Query->sql();
            firstRow = d.Query->field(0).asString();
        },
        2, 3, pgWordSearch, orderField);
    QCOMPARE(sql.mid(0, 5),
             QStringList({"SELECT * FROM (", teams, ")", "/* Clausula WHERE */", "/* Clausula ORDER BY */"}));
    QCOMPARE(sql.constLast(), lastLine);
    if (!first.isEmpty())
        QCOMPARE(firstRow, first);
}

void tst_PesquisaGlobal5::plainStyle()
{
    bool panel = true;
    bool button = true;
    bool f3 = true;
    QWidget *focused = nullptr;
    QString sqlAfterF3;
    const QVariant result = open(
        teams,
        [&](TF_PesquisaGlobal5 &d) {
            panel = d.Panel1->isVisible();
            button = d.B_Localiza->isVisible();
            f3 = d.Pesquisar1->isEnabled();
            focused = d.focusWidget();
            d.Pesquisar1->trigger(); // disabled: does nothing
            sqlAfterF3 = d.Query->text();
            d.DBGrid1DblClick(d.DBGrid1);
        },
        2, 3, pgSingle, QStringLiteral("Código"));
    QVERIFY(!panel);
    QVERIFY(!button);
    QVERIFY(!f3);
    QCOMPARE(m_dialog->Tag, 0);
    QCOMPARE(focused, static_cast<QWidget *>(m_dialog->DBGrid1));
    QVERIFY(!sqlAfterF3.contains(QLatin1String("WHERE \"")));
    QCOMPARE(result.toString(), QStringLiteral("05"));
}

void tst_PesquisaGlobal5::cancelReturnsNull_data()
{
    QTest::addColumn<int>("how");
    QTest::newRow("Cancela button") << 0;
    QTest::newRow("Esc item") << 1;
    QTest::newRow("close box") << 2;
}

void tst_PesquisaGlobal5::cancelReturnsNull()
{
    QFETCH(int, how);
    const QVariant result = open(teams, [&](TF_PesquisaGlobal5 &d) {
        d.Query->last();
        if (how == 0)
            d.B_Cancela->click();
        else if (how == 1)
            d.Cancela1->trigger();
        else
            d.close();
    });
    QVERIFY(result.isNull());
    QVERIFY(!m_dialog->Query->isActive());
}

void tst_PesquisaGlobal5::searchTextSurvivesBetweenCalls()
{
    open(teams,
         [&](TF_PesquisaGlobal5 &d) { search(d, QStringLiteral("equipe"), QStringLiteral("Iniciado")); });
    QString selected;
    bool enabled = false;
    QStringList sql;
    open(teams, [&](TF_PesquisaGlobal5 &d) {
        selected = d.Word_Search->selectedText();
        enabled = d.B_Localiza->isEnabled();
        sql = d.Query->sql();
    });
    QCOMPARE(selected, QStringLiteral("equipe"));
    QVERIFY(enabled);
    QCOMPARE(sql.size(), 5); // no condition carried over
}

void tst_PesquisaGlobal5::hostileValuesAreData_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("or 1=1") << "' or 1=1 --"
                            << "Contendo" << QVariant();
    QTest::newRow("statement after semicolon") << "'; delete from kavra_ven.equipe_venda; --"
                                               << "=" << QVariant();
    QTest::newRow("comment marks") << "*/ or /*"
                                   << "Contendo" << QVariant();
    QTest::newRow("quoted column name") << "\"Código\""
                                        << "=" << QVariant();
    QTest::newRow("quote and semicolon held by a row") << "O'Brien; d"
                                                       << "Iniciado" << QVariant("50");
    QTest::newRow("percent and underscore keep their meaning") << "50% off_"
                                                               << "Iniciado" << QVariant("60");
}

void tst_PesquisaGlobal5::hostileValuesAreData()
{
    QFETCH(QString, typed);
    QFETCH(QString, op);
    QFETCH(QVariant, result);
    const QString before = m_db.teamCount();
    QString condition;
    int rows = -1;
    const QVariant got = open(teams, [&](TF_PesquisaGlobal5 &d) {
        d.Word_Search->setText(typed);
        d.ComboBox2->setCurrentText(op);
        d.RadioIdentico->setChecked(true);
        d.Pesquisar1->trigger();
        condition = d.Query->sql().value(4);
        rows = d.Query->isActive() ? d.Query->recordCount() : -1;
    });
    QVERIFY(ui::MessageDialog::records().isEmpty());
    QVERIFY2(condition.startsWith(QStringLiteral("WHERE \"Descrição\" ")), qPrintable(condition));
    QVERIFY(!condition.contains(typed));
    QCOMPARE(m_db.teamCount(), before);
    if (result.isNull()) {
        QVERIFY(got.isNull());
        QCOMPARE(rows, 0);
    } else {
        QCOMPARE(got.toString(), result.toString());
    }
}

void tst_PesquisaGlobal5::serverRefusalOnOpenReachesCaller()
{
    bool raised = false;
    try {
        m_dialog->Open(QStringLiteral("select \"Nao Existe\" from dual"), 1, 1, 1, pgWordSearch, QString());
    } catch (const std::exception &) {
        raised = true;
    }
    QVERIFY(raised);
    QVERIFY(!m_dialog->isVisible());
}

QTEST_MAIN(tst_PesquisaGlobal5)
#include "tst_pesquisaglobal5.moc"
