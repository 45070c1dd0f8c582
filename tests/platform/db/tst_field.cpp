// SPDX-License-Identifier: MIT
#include "fakedriver.h"

#include "core/formatsettings.h"
#include "db/query.h"

#include <QTest>

using db::DatabaseError;
using db::FieldType;
using db::Query;

// Reads of one cached value through a Field. The process keeps the default (Brazilian)
// format settings: ',' decimals, "dd/mm/yyyy" dates.
class tst_Field : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void reads_data();
    void reads();
    void asDateTime_data();
    void asDateTime();
    void readErrors_data();
    void readErrors();
    void emptyResultReadsNull();
    void fieldsOutliveReopen();

private:
    // Opens a one-row query whose column "V" has `type` and holds `value`.
    db::Field &fieldHolding(FieldType type, const QVariant &value);
    std::unique_ptr<FakeServer> m_server;
    std::unique_ptr<Query> m_query;
};

db::Field &tst_Field::fieldHolding(FieldType type, const QVariant &value)
{
    cleanup(); // one "Data_Base" component at a time
    m_server = std::make_unique<FakeServer>();
    m_server->log->result = resultOf({{QStringLiteral("V"), type, 10}}, {{value}});
    m_query = std::make_unique<Query>();
    m_query->setDatabaseName(QStringLiteral("Data_Base"));
    m_query->setSql(QStringLiteral("select v from t"));
    m_query->open();
    return m_query->field(0);
}

void tst_Field::cleanup()
{
    m_query.reset();
    m_server.reset();
}

void tst_Field::reads_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("isNull");
    QTest::addColumn<QString>("asString");
    QTest::addColumn<double>("asFloat");
    QTest::addColumn<int>("asInteger");

    const QDateTime midnight(QDate(2026, 12, 15), QTime(0, 0));
    const QDateTime morning(QDate(2026, 12, 15), QTime(10, 30));
    const auto S = int(FieldType::String), F = int(FieldType::Float), I = int(FieldType::Integer),
               D = int(FieldType::DateTime), B = int(FieldType::Bcd);

    QTest::newRow("string null") << S << QVariant() << true << QString() << 0.0 << 0;
    QTest::newRow("string typed null")
        << S << QVariant(QMetaType::fromType<QString>()) << true << QString() << 0.0 << 0;
    QTest::newRow("string of a whole number")
        << S << QVariant(QStringLiteral("42")) << false << QStringLiteral("42") << 42.0 << 42;
    QTest::newRow("float null") << F << QVariant() << true << QString() << 0.0 << 0;
    QTest::newRow("float") << F << QVariant(1234.5) << false << QStringLiteral("1234,5") << 1234.5 << 1234;
    QTest::newRow("float negative fraction truncates")
        << F << QVariant(-2.9) << false << QStringLiteral("-2,9") << -2.9 << -2;
    QTest::newRow("float zero") << F << QVariant(0.0) << false << QStringLiteral("0") << 0.0 << 0;
    QTest::newRow("integer null") << I << QVariant() << true << QString() << 0.0 << 0;
    QTest::newRow("integer") << I << QVariant(-42) << false << QStringLiteral("-42") << -42.0 << -42;
    QTest::newRow("integer delivered wide")
        << I << QVariant(qlonglong(7)) << false << QStringLiteral("7") << 7.0 << 7;
    QTest::newRow("date-time null") << D << QVariant() << true << QString() << 0.0 << 0;
    QTest::newRow("date-time at midnight")
        << D << QVariant(midnight) << false << QStringLiteral("15/12/2026") << 46371.0 << 46371;
    QTest::newRow("date-time with time")
        << D << QVariant(morning) << false << QStringLiteral("15/12/2026 10:30:00") << 46371.4375 << 46371;
    QTest::newRow("bcd") << B << QVariant(QStringLiteral("1234.50")) << false << QStringLiteral("1234,5")
                         << 1234.5 << 1234;
    QTest::newRow("bcd null") << B << QVariant() << true << QString() << 0.0 << 0;
    // A time of day reads as the platform's variants read one: the fraction of a day, shown
    // with the long time format (it could not be read as a number before).
    QTest::newRow("time of day") << D << QVariant(QTime(18, 0)) << false << QStringLiteral("18:00:00") << 0.75
                                 << 0;
}

void tst_Field::reads()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(bool, isNull);
    QFETCH(QString, asString);
    QFETCH(double, asFloat);
    QFETCH(int, asInteger);

    const db::Field &f = fieldHolding(FieldType(type), value);
    QCOMPARE(f.isNull(), isNull);
    QCOMPARE(f.asString(), asString);
    QCOMPARE(f.asFloat(), asFloat);
    QCOMPARE(f.asInteger(), asInteger);
    if (isNull)
        QVERIFY(!f.asDateTime().isValid());
}

void tst_Field::asDateTime_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDateTime>("expected");

    const QDateTime midnight(QDate(2026, 12, 15), QTime(0, 0));
    QTest::newRow("date-time") << int(FieldType::DateTime)
                               << QVariant(QDateTime(QDate(2026, 12, 15), QTime(8, 5)))
                               << QDateTime(QDate(2026, 12, 15), QTime(8, 5));
    QTest::newRow("date text") << int(FieldType::String) << QVariant(QStringLiteral("15/12/2026"))
                               << midnight;
    QTest::newRow("date and time text")
        << int(FieldType::String) << QVariant(QStringLiteral("15/12/2026 10:30"))
        << QDateTime(QDate(2026, 12, 15), QTime(10, 30));
    QTest::newRow("day count") << int(FieldType::Float) << QVariant(46371.5)
                               << QDateTime(QDate(2026, 12, 15), QTime(12, 0));
}

void tst_Field::asDateTime()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QDateTime, expected);
    QCOMPARE(fieldHolding(FieldType(type), value).asDateTime(), expected);
}

void tst_Field::readErrors_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("message");

    QTest::newRow("text as float") << int(FieldType::String) << QVariant(QStringLiteral("abc"))
                                   << QStringLiteral("float")
                                   << QStringLiteral("'abc' is not a valid floating point value");
    QTest::newRow("point decimal as float")
        << int(FieldType::String) << QVariant(QStringLiteral("1.5")) << QStringLiteral("float")
        << QStringLiteral("'1.5' is not a valid floating point value");
    QTest::newRow("fraction text as integer")
        << int(FieldType::String) << QVariant(QStringLiteral("1,5")) << QStringLiteral("integer")
        << QStringLiteral("'1,5' is not a valid integer value");
    QTest::newRow("float beyond 32 bits as integer")
        << int(FieldType::Float) << QVariant(3e9) << QStringLiteral("integer")
        << QStringLiteral("3000000000 is not within the range of an integer");
    QTest::newRow("bad date text") << int(FieldType::String) << QVariant(QStringLiteral("32/13/2026"))
                                   << QStringLiteral("date-time")
                                   << QStringLiteral("'32/13/2026' is not a valid date and time");
}

void tst_Field::readErrors()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, read);
    QFETCH(QString, message);

    const db::Field &f = fieldHolding(FieldType(type), value);
    try {
        if (read == QLatin1String("float"))
            f.asFloat();
        else if (read == QLatin1String("integer"))
            f.asInteger();
        else
            f.asDateTime();
        QFAIL("the read did not fail");
    } catch (const DatabaseError &e) {
        QCOMPARE(e.message(), message);
        QCOMPARE(e.code(), 0);
    }
}

void tst_Field::emptyResultReadsNull()
{
    FakeServer server;
    server.log->result = resultOf({{QStringLiteral("V"), FieldType::Float}});
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select v from t"));
    q.open();
    const db::Field &v = q.fieldByName(QStringLiteral("v"));
    QVERIFY(v.isNull());
    QCOMPARE(v.asString(), QString());
    QCOMPARE(v.asFloat(), 0.0);
}

void tst_Field::fieldsOutliveReopen()
{
    FakeServer server;
    server.log->result = resultOf(
        {{QStringLiteral("CODIGO"), FieldType::Integer}, {QStringLiteral("NOME"), FieldType::String, 40}},
        {{1, QStringLiteral("Ana")}});
    Query q;
    q.setDatabaseName(QStringLiteral("Data_Base"));
    q.setSql(QStringLiteral("select codigo, nome from t where codigo = :c"));
    q.open();
    db::Field &nome = q.fieldByName(QStringLiteral("Nome"));
    QCOMPARE(nome.index(), 1);
    QCOMPARE(nome.type(), FieldType::String);
    QCOMPARE(nome.size(), 40);
    QCOMPARE(nome.displayLabel(), QStringLiteral("NOME"));
    nome.setDisplayLabel(QStringLiteral("Nome"));
    QCOMPARE(q.fieldNames(), (QStringList{QStringLiteral("CODIGO"), QStringLiteral("NOME")}));

    // Reopening on the same columns keeps the objects, their labels, and reads the new rows.
    q.close();
    server.log->result.rows = {{2, QStringLiteral("Bia")}};
    q.open();
    QCOMPARE(&q.fieldByName(QStringLiteral("NOME")), &nome);
    QCOMPARE(nome.displayLabel(), QStringLiteral("Nome"));
    QCOMPARE(nome.asString(), QStringLiteral("Bia"));
}

QTEST_GUILESS_MAIN(tst_Field)
#include "tst_field.moc"
