// SPDX-License-Identifier: MIT
// The Oracle front on its own: this test links the front and nothing of a backend (no SQLite,
// no libpq), so it builds only while the front needs no backend, and it checks what the front
// writes for a backend that keeps every default of Dialect.
#include "front/catalog.h"
#include "front/dialect.h"
#include "front/statementtranslator.h"

#include "db/databaseerror.h"

#include <QTest>

using namespace server;

namespace {

const CatalogEntry entries[] = {
    {"KAVRA.PKG_KAVRA.GET_EMPRESA", CatalogEntry::Function, 0, 0, "get_empresa"},
    {"KAVRA.PKG_KAVRA.SET_EMPRESA", CatalogEntry::Procedure, 1, 1, "set_empresa"},
    {"KAVRA.PERMISSAO_EMPRESA", CatalogEntry::Macro, 1, 1, "(&1 + 0)"},
};

class TestCatalog : public Catalog
{
public:
    const CatalogEntry *findEntry(const QString &qualifiedName) const override
    {
        return m_index.find(qualifiedName);
    }

protected:
    ColumnType tableColumnType(const QString &schema, const QString &table,
                               const QString &column) const override
    {
        if (schema == QLatin1String("KAVRA_VEN") && table == QLatin1String("PEDIDO"))
            return column == QLatin1String("DATA_PEDIDO") ? ColumnType::Date : ColumnType::Number;
        return ColumnType::Unknown;
    }

private:
    CatalogIndex m_index{entries};
};

// A backend that keeps every default: only its catalogue is its own.
class NeutralDialect : public Dialect
{
public:
    const Catalog &catalog() const override { return m_catalog; }

private:
    TestCatalog m_catalog;
};

// A backend that writes ROWNUM's limit its own way.
class FetchFirstDialect : public NeutralDialect
{
public:
    tree::Nodes rowLimit(tree::Nodes count) const override
    {
        tree::Nodes clause{tree::word(QStringLiteral("FETCH")), tree::word(QStringLiteral("FIRST"))};
        clause.insert(clause.end(), count.begin(), count.end());
        clause.push_back(tree::word(QStringLiteral("ROWS")));
        clause.push_back(tree::word(QStringLiteral("ONLY")));
        return clause;
    }
};

} // namespace

class TestFrontAlone : public QObject
{
    Q_OBJECT

private slots:
    void neutralText_data();
    void neutralText();
    void dialectWritesTheRowLimit();
    void catalogueRefusals_data();
    void catalogueRefusals();
    void blockCallsTheCatalogueProcedure();
};

void TestFrontAlone::neutralText_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("params");

    // Nothing of SQLite: operators stay operators, DECODE stays a call, tables keep their
    // schema, the parameter marker is "?".
    QTest::newRow("operators and DECODE are the backend's")
        << "select decode(codigo_empresa, 1, 'a', 'b'), 1 + 2 * -codigo_empresa from kavra_ven.pedido"
        << "SELECT DECODE(CODIGO_EMPRESA, 1, 'a', 'b'), 1 + 2 * -CODIGO_EMPRESA FROM KAVRA_VEN.PEDIDO"
        << QStringList();
    QTest::newRow("parameters") << "select 1 from dual where :a = :b or :a is null"
                                << "SELECT 1 FROM DUAL WHERE ? = ? OR ? IS NULL"
                                << QStringList{"A", "B", "A"};
    // ROWNUM's limit: every row is a negative count, which the default writes as Null.
    QTest::newRow("rownum limit")
        << "select 1 x from dual where rownum <= 5"
        << "SELECT * FROM (SELECT 1 X FROM DUAL LIMIT CASE WHEN (5) < 0 THEN NULL ELSE (5) END)"
        << QStringList();
    QTest::newRow("rownum every row")
        << "select 1 x from dual where rownum > 0"
        << "SELECT * FROM (SELECT 1 X FROM DUAL LIMIT CASE WHEN (-1) < 0 THEN NULL ELSE (-1) END)"
        << QStringList();
    // The catalogue's entries: a function by its backend's name, a macro by its template.
    QTest::newRow("package function") << "select kavra.pkg_kavra.get_empresa x from dual"
                                      << "SELECT get_empresa() X FROM DUAL" << QStringList();
    QTest::newRow("macro") << "select kavra.permissao_empresa(3) x from dual"
                           << "SELECT ((3) + 0) X FROM DUAL" << QStringList();
    // The catalogue's column types: text beside a DATE column is read as a date.
    QTest::newRow("column type")
        << "select 1 x from kavra_ven.pedido p where p.data_pedido = '05/11/2026'"
        << "SELECT 1 X FROM KAVRA_VEN.PEDIDO P WHERE P.DATA_PEDIDO = TO_DATE('05/11/2026')" << QStringList();
}

void TestFrontAlone::neutralText()
{
    QFETCH(QString, oracle);
    QFETCH(QString, expected);
    QFETCH(QStringList, params);
    const NeutralDialect dialect;
    const Translation t = translate(oracle, dialect);
    QCOMPARE(t.kind, Translation::Query);
    QCOMPARE(t.sql, expected);
    QCOMPARE(t.paramNames, params);
}

void TestFrontAlone::dialectWritesTheRowLimit()
{
    const FetchFirstDialect dialect;
    QCOMPARE(translate(u"select 1 x from dual where rownum < 3", dialect).sql,
             QStringLiteral("SELECT * FROM (SELECT 1 X FROM DUAL FETCH FIRST 2 ROWS ONLY)"));
}

void TestFrontAlone::catalogueRefusals_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<int>("code");
    QTest::newRow("name of four parts") << "select kavra.pkg_kavra.nada.x from dual" << 904;
    QTest::newRow("wrong argument count") << "select kavra.pkg_kavra.get_empresa(1) from dual" << 6553;
    QTest::newRow("a procedure is no function") << "select kavra.pkg_kavra.set_empresa(1) from dual" << 904;
    QTest::newRow("unknown procedure") << "begin kavra.pkg_kavra.nada(1); end;" << 6550;
}

void TestFrontAlone::catalogueRefusals()
{
    QFETCH(QString, oracle);
    QFETCH(int, code);
    const NeutralDialect dialect;
    try {
        translate(oracle, dialect);
        QFAIL("translated");
    } catch (const db::DatabaseError &error) {
        QCOMPARE(error.code(), code);
    }
}

void TestFrontAlone::blockCallsTheCatalogueProcedure()
{
    // A procedure without C++ code is the backend's own: the block selects its target.
    const NeutralDialect dialect;
    const Translation t = translate(u"begin kavra.pkg_kavra.set_empresa(:e); end;", dialect);
    QCOMPARE(t.kind, Translation::Block);
    QCOMPARE(t.steps.size(), std::size_t(1));
    QCOMPARE(t.steps[0].sql, QStringLiteral("SELECT set_empresa( ?)"));
    QCOMPARE(t.steps[0].paramNames, QStringList{QStringLiteral("E")});
}

QTEST_GUILESS_MAIN(TestFrontAlone)
#include "tst_frontalone.moc"
