// SPDX-License-Identifier: MIT
#include "fakedriver.h"

#include "db/query.h"

#include <QSignalSpy>
#include <QTest>

using db::ColumnInfo;
using db::DatabaseError;
using db::FieldType;
using db::Query;

namespace {

// Rows 1..count of one Integer column "N" holding the row number.
db::ResultSet numberedRows(int count)
{
    QList<QList<QVariant>> rows;
    for (int i = 1; i <= count; ++i)
        rows.append(QList<QVariant>{i});
    return resultOf({{QStringLiteral("N"), FieldType::Integer}}, rows);
}

QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const DatabaseError &e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

class tst_Query : public QObject
{
    Q_OBJECT

private slots:
    void paramMarkers_data();
    void paramMarkers();
    void valuesKeptAcrossSqlChanges();
    void unsetAndEmptyParamsSentAsNull();
    void navigation_data();
    void navigation();
    void iterationVisitsEveryRowOnce_data();
    void iterationVisitsEveryRowOnce();
    void currentRowSignal();
    void openTwiceDoesNothing();
    void openFailureLeavesQueryClosed_data();
    void openFailureLeavesQueryClosed();
    void errors_data();
    void errors();
    void execSql();
    void afterOpenFailureLeavesQueryOpen();
    void cachedEdits_data();
    void cachedEdits();
    void replaceRowsServesAPart();
};

void tst_Query::paramMarkers_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");     // paramNames()
    QTest::addColumn<QStringList>("spellings"); // every marker as written

    const auto list = [](std::initializer_list<const char *> items) {
        QStringList l;
        for (const char *s : items)
            l.append(QString::fromUtf8(s));
        return l;
    };
    QTest::newRow("plain") << QStringLiteral("select * from t where a = :a and b = :b") << list({"a", "b"})
                           << list({"a", "b"});
    QTest::newRow("order of first occurrence")
        << QStringLiteral("where b = :b and a = :a and c = :B") << list({"b", "a"}) << list({"b", "a", "B"});
    QTest::newRow("one name in three spellings")
        << QStringLiteral("where x = :Codigo or y = :CODIGO or z = :codigo") << list({"Codigo"})
        << list({"Codigo", "CODIGO", "codigo"});
    QTest::newRow("numbered") << QStringLiteral("values (:1, :2, :1)") << list({"1", "2"})
                              << list({"1", "2", "1"});
    QTest::newRow("name characters") << QStringLiteral("values (:data_inicial,:v$x,:n#1)")
                                     << list({"data_inicial", "v$x", "n#1"})
                                     << list({"data_inicial", "v$x", "n#1"});
    QTest::newRow("string literals") << QStringLiteral("where a = ':x' and b = 'it''s :y' and c = :z")
                                     << list({"z"}) << list({"z"});
    QTest::newRow("quoted identifier")
        << QStringLiteral("select \"a:b\" from t where c = :c") << list({"c"}) << list({"c"});
    QTest::newRow("line comment") << QStringLiteral("select 1 -- :x\nfrom t where a = :a") << list({"a"})
                                  << list({"a"});
    QTest::newRow("block comment over lines")
        << QStringLiteral("select /* :x\n:y */ a from t where b = :b") << list({"b"}) << list({"b"});
    QTest::newRow("double colon") << QStringLiteral("select a::int from t where b = :b") << list({"b"})
                                  << list({"b"});
    QTest::newRow("assignment") << QStringLiteral("begin x := :v; end;") << list({"v"}) << list({"v"});
    QTest::newRow("lone colon") << QStringLiteral("select ': ' || a from t where b = : c") << QStringList()
                                << QStringList();
    QTest::newRow("unterminated string")
        << QStringLiteral("where a = :a and b = ':b") << list({"a"}) << list({"a"});
    QTest::newRow("markers on several lines") << QStringLiteral("where a = :a\nand b = :b\nand c = :A")
                                              << list({"a", "b"}) << list({"a", "b", "A"});
}

void tst_Query::paramMarkers()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(QStringList, spellings);

    FakeServer server;
    Query q;
    q.setDatabaseName(QStringLiteral("DATA_BASE"));
    q.setSql(sql);
    QCOMPARE(q.paramNames(), names);

    for (int i = 0; i < q.paramCount(); ++i)
        q.param(i).setAsString(QStringLiteral("value %1").arg(i));
    q.open();

    QCOMPARE(server.log->calls.size(), 1);
    const FakeLog::Call &call = server.log->calls.first();
    QCOMPARE(call.sql, sql);
    QCOMPARE(call.params.size(), names.size());
    for (const QString &spelling : spellings) {
        const int index = int(names.indexOf(q.findParam(spelling)->name()));
        QCOMPARE(call.params.value(spelling.toUpper()), QVariant(QStringLiteral("value %1").arg(index)));
    }
}

void tst_Query::valuesKeptAcrossSqlChanges()
{
    FakeServer server;
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringList{QStringLiteral("select * from t"), QStringLiteral("where a = :a and b = :b")});
    q.paramByName(QStringLiteral("A")).setAsInteger(7);
    q.paramByName(QStringLiteral("b")).setAsString(QStringLiteral("x"));
    q.open();

    q.setSql(QStringLiteral("select * from t\nwhere b = :B and c = :c"));
    QVERIFY(!q.isActive());
    QCOMPARE(q.paramNames(), (QStringList{QStringLiteral("B"), QStringLiteral("c")}));
    QCOMPARE(q.findParam(QStringLiteral("a")), nullptr);
    QCOMPARE(q.paramByName(QStringLiteral("b")).type(), FieldType::String);
    QCOMPARE(q.paramByName(QStringLiteral("b")).value(), QVariant(QStringLiteral("x")));
    QVERIFY(q.paramByName(QStringLiteral("c")).isNull());

    // Line edits rebuild the list the same way.
    q.addSql(QStringLiteral("and a = :a"));
    QCOMPARE(q.paramNames(), (QStringList{QStringLiteral("B"), QStringLiteral("c"), QStringLiteral("a")}));
    QCOMPARE(q.paramByName(QStringLiteral("b")).value(), QVariant(QStringLiteral("x")));
    QVERIFY(q.paramByName(QStringLiteral("a")).isNull());
    q.removeSql(1);
    QCOMPARE(q.paramNames(), QStringList{QStringLiteral("a")});
    QCOMPARE(q.text(), QStringLiteral("select * from t\nand a = :a"));
}

void tst_Query::unsetAndEmptyParamsSentAsNull()
{
    FakeServer server;
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("where a = :a and b = :b and c = :c"));
    q.paramByName(QStringLiteral("a")).setAsString(QString());
    q.paramByName(QStringLiteral("c")).setAsString(QStringLiteral(" "));
    q.open();

    const db::ParamValues &sent = server.log->calls.first().params;
    QCOMPARE(q.paramByName(QStringLiteral("a")).type(), FieldType::String);
    QVERIFY(sent.contains(QStringLiteral("A")));
    QVERIFY(sent.contains(QStringLiteral("B")));
    QCOMPARE(sent.value(QStringLiteral("A")), QVariant());
    QCOMPARE(sent.value(QStringLiteral("B")), QVariant());
    QCOMPARE(sent.value(QStringLiteral("C")), QVariant(QStringLiteral(" ")));
}

// One run read, several views served: the rows replaced stand on their first row, the
// fields read them, and a row of the wrong width changes nothing.
void tst_Query::replaceRowsServesAPart()
{
    FakeServer server;
    server.log->result = numberedRows(5);
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select n from t"));
    QCOMPARE(errorOf([&] { q.replaceRows({}); }), "Cannot perform this operation on a closed query");
    QVERIFY(q.cachedRows().isEmpty());
    q.open();
    const QList<QList<QVariant>> all = q.cachedRows();
    QCOMPARE(all.size(), 5);
    q.last();
    QSignalSpy moved(&q, &Query::currentRowChanged);
    q.replaceRows({all[1], all[3]});
    QCOMPARE(moved.size(), 1);
    QCOMPARE(q.recordCount(), 2);
    QCOMPARE(q.recNo(), 1);
    QVERIFY(q.bof());
    QVERIFY(!q.eof());
    QCOMPARE(q.fieldByName(QStringLiteral("n")).value(), QVariant(2));
    q.next();
    QCOMPARE(q.fieldByName(QStringLiteral("n")).value(), QVariant(4));
    QCOMPARE(errorOf([&] {
                 q.replaceRows({all[0], QList<QVariant>{1, 2}});
             }),
             "Row 2 has 2 values for a query of 1 columns");
    QCOMPARE(q.recordCount(), 2);
    q.replaceRows({});
    QVERIFY(q.isEmpty());
    QVERIFY(q.eof() && q.bof());
    QCOMPARE(q.fieldByName(QStringLiteral("n")).value(), QVariant());
    q.replaceRows(all);
    QCOMPARE(q.recordCount(), 5);
    q.close();
    QVERIFY(q.cachedRows().isEmpty());
}

void tst_Query::navigation_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("moves"); // first next prior last, or a record number
    QTest::addColumn<int>("recNo");
    QTest::addColumn<bool>("eof");
    QTest::addColumn<bool>("bof");

    QTest::newRow("empty: opened") << 0 << QString() << 0 << true << true;
    QTest::newRow("empty: next") << 0 << QStringLiteral("next") << 0 << true << true;
    QTest::newRow("empty: prior") << 0 << QStringLiteral("prior") << 0 << true << true;
    QTest::newRow("empty: last") << 0 << QStringLiteral("last") << 0 << true << true;
    QTest::newRow("empty: first") << 0 << QStringLiteral("first") << 0 << true << true;
    QTest::newRow("one: opened") << 1 << QString() << 1 << false << true;
    QTest::newRow("one: next sets eof, stays") << 1 << QStringLiteral("next") << 1 << true << true;
    QTest::newRow("one: last") << 1 << QStringLiteral("last") << 1 << true << false;
    QTest::newRow("one: last, first") << 1 << QStringLiteral("last first") << 1 << false << true;
    QTest::newRow("three: opened") << 3 << QString() << 1 << false << true;
    QTest::newRow("three: next") << 3 << QStringLiteral("next") << 2 << false << false;
    QTest::newRow("three: next to last") << 3 << QStringLiteral("next next") << 3 << false << false;
    QTest::newRow("three: next past last") << 3 << QStringLiteral("next next next") << 3 << true << false;
    QTest::newRow("three: prior on first") << 3 << QStringLiteral("prior") << 1 << false << true;
    QTest::newRow("three: last") << 3 << QStringLiteral("last") << 3 << true << false;
    QTest::newRow("three: last, prior") << 3 << QStringLiteral("last prior") << 2 << false << false;
    QTest::newRow("three: past last, prior") << 3 << QStringLiteral("last next prior") << 2 << false << false;
    QTest::newRow("three: last, first") << 3 << QStringLiteral("last first") << 1 << false << true;
    QTest::newRow("three: record 2") << 3 << QStringLiteral("2") << 2 << false << false;
    QTest::newRow("three: last, record 3") << 3 << QStringLiteral("last 3") << 3 << false << false;
}

void tst_Query::navigation()
{
    QFETCH(int, rows);
    QFETCH(QString, moves);
    QFETCH(int, recNo);
    QFETCH(bool, eof);
    QFETCH(bool, bof);

    FakeServer server;
    server.log->result = numberedRows(rows);
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select n from t"));
    q.open();
    for (const QString &move : moves.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (move == QLatin1String("first"))
            q.first();
        else if (move == QLatin1String("next"))
            q.next();
        else if (move == QLatin1String("prior"))
            q.prior();
        else if (move == QLatin1String("last"))
            q.last();
        else
            q.setRecNo(move.toInt());
    }

    QCOMPARE(q.recordCount(), rows);
    QCOMPARE(q.isEmpty(), rows == 0);
    QCOMPARE(q.recNo(), recNo);
    QCOMPARE(q.eof(), eof);
    QCOMPARE(q.bof(), bof);
    // The fields read the row the query stands on; Null on an empty result.
    QCOMPARE(q.fieldByName(QStringLiteral("n")).value(), rows == 0 ? QVariant() : QVariant(recNo));
}

void tst_Query::iterationVisitsEveryRowOnce_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("empty") << 0;
    QTest::newRow("one row") << 1;
    QTest::newRow("three rows") << 3;
}

void tst_Query::iterationVisitsEveryRowOnce()
{
    QFETCH(int, rows);
    FakeServer server;
    server.log->result = numberedRows(rows);
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select n from t"));
    q.open();

    QList<int> seen;
    for (q.first(); !q.eof(); q.next())
        seen.append(q.field(0).asInteger());
    QList<int> expected;
    for (int i = 1; i <= rows; ++i)
        expected.append(i);
    QCOMPARE(seen, expected);

    seen.clear();
    for (q.last(); !q.bof(); q.prior())
        seen.append(q.field(0).asInteger());
    std::reverse(expected.begin(), expected.end());
    QCOMPARE(seen, expected);
}

void tst_Query::currentRowSignal()
{
    FakeServer server;
    server.log->result = numberedRows(3);
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select n from t"));
    QSignalSpy spy(&q, &Query::currentRowChanged);
    q.open();
    q.next();
    q.last();
    q.next(); // stays: no signal
    q.setRecNo(1);
    QCOMPARE(spy.size(), 4);
    QCOMPARE(spy.at(0).at(0).toInt(), 0);
    QCOMPARE(spy.at(1).at(0).toInt(), 1);
    QCOMPARE(spy.at(2).at(0).toInt(), 2);
    QCOMPARE(spy.at(3).at(0).toInt(), 0);
}

void tst_Query::openTwiceDoesNothing()
{
    FakeServer server;
    server.log->result = numberedRows(3);
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select n from t"));
    q.open();
    q.next();
    q.open();
    QCOMPARE(server.log->calls.size(), 1);
    QCOMPARE(q.recNo(), 2);
}

void tst_Query::openFailureLeavesQueryClosed_data()
{
    QTest::addColumn<bool>("serverError"); // otherwise a row of the wrong width
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("server error") << true << 1722 << QStringLiteral("ORA-01722: invalid number");
    QTest::newRow("row of the wrong width")
        << false << 0 << QStringLiteral("The server returned 2 values in row 2 of a result with 1 columns");
}

void tst_Query::openFailureLeavesQueryClosed()
{
    QFETCH(bool, serverError);
    QFETCH(int, code);
    QFETCH(QString, message);

    FakeServer server;
    if (serverError)
        server.log->failure = DatabaseError(1722, QStringLiteral("ORA-01722: invalid number"));
    else
        server.log->result = resultOf({{QStringLiteral("N"), FieldType::Integer}}, {{1}, {2, 3}});
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select n from t"));
    QSignalSpy opened(&q, &Query::opened);
    try {
        q.open();
        QFAIL("open() did not fail");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.code(), code);
        QCOMPARE(e.message(), message);
    }
    QVERIFY(!q.isActive());
    QCOMPARE(q.fieldCount(), 0);
    QCOMPARE(q.recordCount(), 0);
    QCOMPARE(opened.size(), 0);

    // Nothing is stuck: once the server answers, the same query opens.
    server.log->failure.reset();
    server.log->result = numberedRows(2);
    q.open();
    QCOMPARE(q.recordCount(), 2);
}

// What a row of the errors table does to a query opened on "select n from t where a = :a"
// over three rows (the server is at hand to change its answer).
using QueryAction = std::function<void(Query &q, FakeServer &server)>;

void tst_Query::errors_data()
{
    QTest::addColumn<QueryAction>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown alias") << QueryAction([](Query &q, FakeServer &) {
        q.setDatabaseName(QStringLiteral("Nowhere"));
        q.open();
    }) << QStringLiteral("Unknown database alias 'Nowhere'");
    QTest::newRow("unknown field") << QueryAction([](Query &q, FakeServer &) {
        q.open();
        q.fieldByName(QStringLiteral("X"));
    }) << QStringLiteral("Field 'X' not found");
    QTest::newRow("unknown parameter")
        << QueryAction([](Query &q, FakeServer &) { q.paramByName(QStringLiteral("zz")); })
        << QStringLiteral("Parameter 'zz' not found");
    QTest::newRow("field read after close") << QueryAction([](Query &q, FakeServer &) {
        q.open();
        db::Field &n = q.fieldByName(QStringLiteral("n"));
        q.close();
        n.asInteger();
    }) << QStringLiteral("Cannot read field 'N': the query is not open");
    QTest::newRow("field by name while closed")
        << QueryAction([](Query &q, FakeServer &) { q.fieldByName(QStringLiteral("n")); })
        << QStringLiteral("Cannot read field 'n': the query is not open");
    QTest::newRow("field by index while closed")
        << QueryAction([](Query &q, FakeServer &) { q.field(0); })
        << QStringLiteral("Cannot perform this operation on a closed query");
    QTest::newRow("move while closed") << QueryAction([](Query &q, FakeServer &) { q.next(); })
                                       << QStringLiteral("Cannot perform this operation on a closed query");
    QTest::newRow("record number out of range") << QueryAction([](Query &q, FakeServer &) {
        q.open();
        q.setRecNo(4);
    }) << QStringLiteral("Record number 4 is out of range (1 to 3)");
    QTest::newRow("no SQL") << QueryAction([](Query &q, FakeServer &) {
        q.clearSql();
        q.open();
    }) << QStringLiteral("The query has no SQL text to run");
    QTest::newRow("field of replaced columns") << QueryAction([](Query &q, FakeServer &server) {
        q.open();
        db::Field &n = q.fieldByName(QStringLiteral("n"));
        server.log->result = resultOf({{QStringLiteral("M"), FieldType::Integer}}, {{9}});
        q.setSql(QStringLiteral("select m from t"));
        q.open();
        n.asInteger();
    }) << QStringLiteral("Field 'N' no longer belongs to its query");
}

void tst_Query::errors()
{
    QFETCH(QueryAction, action);
    QFETCH(QString, message);

    FakeServer server;
    server.log->result = numberedRows(3);
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select n from t where a = :a"));

    QCOMPARE(errorOf([&] { action(q, server); }), message);
}

void tst_Query::execSql()
{
    FakeServer server;
    server.log->result.rowsAffected = 5;
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("delete from t where a = :a"));
    q.paramByName(QStringLiteral("a")).setAsFloat(2.5);
    q.execSql();
    QVERIFY(!q.isActive());
    QCOMPARE(q.rowsAffected(), 5);
    QCOMPARE(server.log->calls.first().params.value(QStringLiteral("A")), QVariant(2.5));

    // A failed run leaves no count from the one before.
    server.log->failure = DatabaseError(1, QStringLiteral("ORA-00001: unique constraint violated"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, q.execSql());
    QCOMPARE(q.rowsAffected(), -1);
}

void tst_Query::afterOpenFailureLeavesQueryOpen()
{
    FakeServer server;
    server.log->result = numberedRows(2);
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select n from t"));
    int seen = 0;
    q.setAfterOpen([&seen](Query &query) {
        seen = query.recordCount() * 10 + query.fieldByName(QStringLiteral("N")).asInteger();
        throw DatabaseError(QStringLiteral("stop"));
    });
    QCOMPARE(errorOf([&] { q.open(); }), QStringLiteral("stop"));
    QCOMPARE(seen, 21);
    QVERIFY(q.isActive());
}

void tst_Query::cachedEdits_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("stored"); // invalid: the edit is refused
    QTest::addColumn<QString>("error");

    QTest::newRow("float from double")
        << int(FieldType::Float) << QVariant(2.5) << QVariant(2.5) << QString();
    QTest::newRow("float from typed text")
        << int(FieldType::Float) << QVariant(QStringLiteral("1,5")) << QVariant(1.5) << QString();
    QTest::newRow("integer from text")
        << int(FieldType::Integer) << QVariant(QStringLiteral("42")) << QVariant(42) << QString();
    QTest::newRow("string from number")
        << int(FieldType::String) << QVariant(7) << QVariant(QStringLiteral("7")) << QString();
    QTest::newRow("date-time from date")
        << int(FieldType::DateTime) << QVariant(QDate(2026, 12, 15))
        << QVariant(QDateTime(QDate(2026, 12, 15), QTime(0, 0))) << QString();
    QTest::newRow("null") << int(FieldType::Float) << QVariant() << QVariant() << QString();
    QTest::newRow("float from bad text")
        << int(FieldType::Float) << QVariant(QStringLiteral("abc")) << QVariant()
        << QStringLiteral("'abc' is not a valid floating point value");
    QTest::newRow("integer from fraction text")
        << int(FieldType::Integer) << QVariant(QStringLiteral("1,5")) << QVariant()
        << QStringLiteral("'1,5' is not a valid integer value");
}

void tst_Query::cachedEdits()
{
    QFETCH(int, type);
    QFETCH(QVariant, input);
    QFETCH(QVariant, stored);
    QFETCH(QString, error);

    FakeServer server;
    const QVariant before = QStringLiteral("before");
    server.log->result =
        resultOf({{QStringLiteral("K"), FieldType::Integer}, {QStringLiteral("V"), FieldType(type)}},
                 {{1, before}, {2, before}});
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select k, v from t"));
    q.open();
    q.next();
    QSignalSpy changed(&q, &Query::valueChanged);

    const QString got = errorOf([&] { q.fieldByName(QStringLiteral("v")).setValue(input); });
    if (error.isEmpty()) {
        QCOMPARE(got, QStringLiteral("<no error>"));
        QCOMPARE(q.valueAt(1, 1), stored);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QCOMPARE(changed.at(0).at(1).toInt(), 1);
    } else {
        QCOMPARE(got, error);
        QCOMPARE(q.valueAt(1, 1), before);
        QCOMPARE(changed.size(), 0);
    }
    QCOMPARE(q.valueAt(0, 1), before);     // other rows untouched
    QCOMPARE(server.log->calls.size(), 1); // nothing went to the server
}

QTEST_GUILESS_MAIN(tst_Query)
#include "tst_query.moc"
