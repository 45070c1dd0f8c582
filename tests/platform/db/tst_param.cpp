// SPDX-License-Identifier: MIT
#include "db/databaseerror.h"
#include "db/param.h"

#include <QTest>

#include <limits>

using db::FieldType;
using db::Param;

class tst_Param : public QObject
{
    Q_OBJECT

private slots:
    void setValue_data();
    void setValue();
    void typedSetters();
    void unsupportedValueKeepsParam();
};

void tst_Param::setValue_data()
{
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");

    const QDateTime midnight(QDate(2026, 12, 15), QTime(0, 0));
    QTest::newRow("double") << QVariant(1.5) << int(FieldType::Float) << QVariant(1.5);
    QTest::newRow("int") << QVariant(42) << int(FieldType::Integer) << QVariant(42);
    QTest::newRow("qlonglong that fits")
        << QVariant(qlonglong(-7)) << int(FieldType::Integer) << QVariant(-7);
    QTest::newRow("qlonglong beyond 32 bits")
        << QVariant(qlonglong(5000000000)) << int(FieldType::Float) << QVariant(5e9);
    QTest::newRow("bool") << QVariant(true) << int(FieldType::Integer) << QVariant(1);
    QTest::newRow("unsigned long long that fits")
        << QVariant(qulonglong(7)) << int(FieldType::Integer) << QVariant(7);
    // Read as a signed number, the largest one was -1: an Integer that lost every digit.
    QTest::newRow("unsigned long long beyond 64 signed bits")
        << QVariant(std::numeric_limits<qulonglong>::max()) << int(FieldType::Float)
        << QVariant(double(std::numeric_limits<qulonglong>::max()));
    QTest::newRow("unsigned int beyond 31 bits")
        << QVariant(4000000000u) << int(FieldType::Float) << QVariant(4e9);
    QTest::newRow("short") << QVariant::fromValue<short>(-3) << int(FieldType::Integer) << QVariant(-3);
    QTest::newRow("QChar is text") << QVariant(QChar(u'x')) << int(FieldType::String)
                                   << QVariant(QStringLiteral("x"));
    QTest::newRow("date is midnight")
        << QVariant(QDate(2026, 12, 15)) << int(FieldType::DateTime) << QVariant(midnight);
    QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 12, 15), QTime(10, 30)))
                               << int(FieldType::DateTime)
                               << QVariant(QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
    QTest::newRow("text") << QVariant(QStringLiteral("abc")) << int(FieldType::String)
                          << QVariant(QStringLiteral("abc"));
    QTest::newRow("empty text is Null") << QVariant(QString()) << int(FieldType::String) << QVariant();
    QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02", 2)) << int(FieldType::Blob)
                           << QVariant(QByteArray("\x01\x02", 2));
    QTest::newRow("null keeps the type") << QVariant() << int(FieldType::Float) << QVariant();
}

void tst_Param::setValue()
{
    QFETCH(QVariant, input);
    QFETCH(int, type);
    QFETCH(QVariant, value);

    Param p(QStringLiteral("p"));
    p.setAsFloat(99); // a value and a type to be replaced
    p.setValue(input);
    QCOMPARE(int(p.type()), type);
    QCOMPARE(p.value(), value);
    QCOMPARE(p.isNull(), !value.isValid());
}

void tst_Param::typedSetters()
{
    Param p(QStringLiteral("p"));
    QCOMPARE(p.type(), FieldType::Unknown);
    QVERIFY(p.isNull());

    p.setAsDate(QDate(2026, 2, 28));
    QCOMPARE(p.type(), FieldType::DateTime);
    QCOMPARE(p.value(), QVariant(QDateTime(QDate(2026, 2, 28), QTime(0, 0))));
    p.setAsDateTime(QDateTime());
    QVERIFY(p.isNull());

    p.setAsString(QStringLiteral(""));
    QCOMPARE(p.type(), FieldType::String);
    QVERIFY(p.isNull());

    p.setAsInteger(3);
    p.clear();
    QCOMPARE(p.type(), FieldType::Integer);
    QVERIFY(p.isNull());
}

void tst_Param::unsupportedValueKeepsParam()
{
    Param p(QStringLiteral("codigo"));
    p.setAsInteger(5);
    try {
        p.setValue(QVariant(QStringList{QStringLiteral("a")}));
        QFAIL("setValue() accepted a list");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.message(), QStringLiteral("Parameter 'codigo' cannot take a value of type QStringList"));
    }
    QCOMPARE(p.type(), FieldType::Integer);
    QCOMPARE(p.value(), QVariant(5));
}

QTEST_GUILESS_MAIN(tst_Param)
#include "tst_param.moc"
