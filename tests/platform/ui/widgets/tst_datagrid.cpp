// SPDX-License-Identifier: MIT
#include "fakedriver.h"

#include "ui/widgets/datagrid.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

using db::FieldType;

namespace {

struct Fixture
{
    FakeServer server;
    db::Query query;

    Fixture()
    {
        server.log->result =
            resultOf({{QStringLiteral("CODIGO"), FieldType::Integer},
                      {QStringLiteral("NOME"), FieldType::String},
                      {QStringLiteral("VALOR"), FieldType::Float},
                      {QStringLiteral("DATA"), FieldType::DateTime}},
                     {{1, QStringLiteral("Ana"), 1.5, QDateTime(QDate(2026, 12, 15), QTime())},
                      {2, QVariant(), 2.25, QVariant()},
                      {3, QStringLiteral("Caio"), 3.0, QVariant()}});
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql(QStringLiteral("select * from t"));
        query.open();
    }
};

QString cell(const ui::DataGrid &grid, int row, int column)
{
    return grid.model()->index(row, column).data().toString();
}

QString title(const ui::DataGrid &grid, int column)
{
    return grid.model()->headerData(column, Qt::Horizontal).toString();
}

} // namespace

class tst_DataGrid : public QObject
{
    Q_OBJECT

private slots:
    void columnsFromTheFields();
    void givenColumns();
    void columnsFitTheirValues();
    void followsTheQuery();
    void indicatorMarksTheCurrentRow();
    void titleClickAndDoubleClick();
    void selectedColumn_data();
    void selectedColumn();
    void hiddenFirstColumn_data();
    void hiddenFirstColumn();
    void readOnly();
};

void tst_DataGrid::columnsFromTheFields()
{
    Fixture f;
    f.query.fieldByName(QStringLiteral("VALOR")).setDisplayLabel(QStringLiteral("Valor"));
    f.query.fieldByName(QStringLiteral("DATA")).setVisible(false);
    ui::DataGrid grid;
    grid.setQuery(&f.query);
    QCOMPARE(grid.columnCount(), 3);
    QCOMPARE(title(grid, 0), QStringLiteral("CODIGO"));
    QCOMPARE(title(grid, 2), QStringLiteral("Valor"));
    QCOMPARE(cell(grid, 0, 1), QStringLiteral("Ana"));
    QCOMPARE(cell(grid, 1, 1), QString()); // Null
    QCOMPARE(cell(grid, 1, 2), QStringLiteral("2,25"));
    QCOMPARE(grid.model()->rowCount(), 3);

    f.query.close();
    QCOMPARE(grid.model()->rowCount(), 0);
    QCOMPARE(grid.columnCount(), 0);
}

void tst_DataGrid::givenColumns()
{
    Fixture f;
    ui::DataGrid grid;
    grid.setQuery(&f.query);
    grid.setColumns({{QStringLiteral("NOME"), QStringLiteral("Nome"), true, 120},
                     {QStringLiteral("CODIGO"), QStringLiteral("Código"), false, 0},
                     {QStringLiteral("DATA"), QString(), true, 0}});
    QCOMPARE(grid.columnCount(), 3);
    QCOMPARE(title(grid, 0), QStringLiteral("Nome"));
    QCOMPARE(title(grid, 2), QStringLiteral("DATA"));
    QCOMPARE(cell(grid, 0, 2), QStringLiteral("15/12/2026"));
    QCOMPARE(grid.isColumnHidden(1), true);
    QCOMPARE(grid.columnWidth(0), 120);
    QCOMPARE(grid.column(1).fieldName, QStringLiteral("CODIGO"));
    QCOMPARE(grid.column(1).visible, false);
    QCOMPARE(grid.column(0).grid, &grid);
}

// A column without a width of its own is as wide as its values, up to about forty characters.
void tst_DataGrid::columnsFitTheirValues()
{
    Fixture f;
    f.server.log->result = resultOf(
        {{QStringLiteral("CODIGO"), FieldType::Integer}, {QStringLiteral("NOME"), FieldType::String}},
        {{1, QString(200, QLatin1Char('x'))}});
    f.query.close();
    f.query.open();
    ui::DataGrid grid;
    grid.setQuery(&f.query);
    const int widest = grid.fontMetrics().averageCharWidth() * 40;
    QCOMPARE(grid.columnWidth(1), widest);
    QVERIFY(grid.columnWidth(0) < widest);
}

void tst_DataGrid::followsTheQuery()
{
    Fixture f;
    ui::DataGrid grid;
    grid.setQuery(&f.query);
    grid.show();
    f.query.setRecNo(3);
    QCOMPARE(grid.currentIndex().row(), 2);
    grid.setCurrentIndex(grid.model()->index(1, 1));
    QCOMPARE(f.query.recNo(), 2);
    QCOMPARE(f.query.fieldByName(QStringLiteral("CODIGO")).asInteger(), 2);
}

void tst_DataGrid::indicatorMarksTheCurrentRow()
{
    Fixture f;
    ui::DataGrid grid;
    grid.setQuery(&f.query);
    grid.setIndicator(true);
    grid.show();
    QVERIFY(grid.indicator());
    f.query.setRecNo(2);
    QVERIFY(!grid.model()->headerData(1, Qt::Vertical).toString().isEmpty());
    QVERIFY(grid.model()->headerData(0, Qt::Vertical).toString().isEmpty());
    grid.setIndicator(false);
    QVERIFY(!grid.indicator());
}

void tst_DataGrid::titleClickAndDoubleClick()
{
    Fixture f;
    ui::DataGrid grid;
    grid.setQuery(&f.query);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QSignalSpy titles(&grid, &ui::DataGrid::titleClicked);
    QSignalSpy doubles(&grid, &QAbstractItemView::doubleClicked);
    const int x = grid.horizontalHeader()->sectionViewportPosition(1) + 5;
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.first().first().value<ui::GridColumn>().fieldName, QStringLiteral("NOME"));

    const QRect rect = grid.visualRect(grid.model()->index(2, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(doubles.size(), 1);
    QCOMPARE(f.query.recNo(), 3);
}

void tst_DataGrid::selectedColumn_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("hideSecond");
    QTest::addColumn<int>("after");
    QTest::newRow("moves right") << 0 << false << 1;
    QTest::newRow("last wraps to the first") << 3 << false << 0;
    QTest::newRow("skips an invisible column") << 0 << true << 2;
}

void tst_DataGrid::selectedColumn()
{
    QFETCH(int, start);
    QFETCH(bool, hideSecond);
    QFETCH(int, after);
    Fixture f;
    ui::DataGrid grid;
    grid.setQuery(&f.query);
    grid.setColumnHidden(1, hideSecond);
    grid.setSelectedIndex(start);
    QCOMPARE(grid.selectedIndex(), start);
    grid.moveSelectedIndexRight();
    QCOMPARE(grid.selectedIndex(), after);
    QCOMPARE(grid.currentIndex().column(), after);
}

void tst_DataGrid::hiddenFirstColumn_data()
{
    QTest::addColumn<bool>("reopen"); // the query opened again after the columns were given
    QTest::newRow("columns given") << false;
    QTest::newRow("query opened again") << true;
}

// A grid whose first column is hidden (a row identifier) starts its current cell in the first
// column shown, and the arrow keys move the current row, and the query's, with it.
void tst_DataGrid::hiddenFirstColumn()
{
    QFETCH(bool, reopen);
    Fixture f;
    ui::DataGrid grid;
    grid.setQuery(&f.query);
    grid.setColumns({{QStringLiteral("CODIGO"), QString(), false, 0},
                     {QStringLiteral("NOME"), QString(), true, 0},
                     {QStringLiteral("VALOR"), QString(), true, 0}});
    if (reopen) {
        f.query.close();
        f.query.open();
    }
    grid.show();
    grid.setFocus();
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(grid.currentIndex().column(), 1);
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(grid.currentIndex().row(), 2);
    QCOMPARE(f.query.recNo(), 3);
    QTest::keyClick(&grid, Qt::Key_Up);
    QCOMPARE(f.query.recNo(), 2);
}

void tst_DataGrid::readOnly()
{
    Fixture f;
    ui::DataGrid grid;
    grid.setQuery(&f.query);
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable));
}

QTEST_MAIN(tst_DataGrid)
#include "tst_datagrid.moc"
