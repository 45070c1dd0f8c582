// SPDX-License-Identifier: MIT
// The one table of what each variant type holds.
#include "core/valuekind.h"

#include <QDateTime>
#include <QTest>

using core::ValueKind;

Q_DECLARE_METATYPE(core::ValueKind)

class tst_ValueKind : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data();
    void kinds();
    void nullValuesAreNull_data();
    void nullValuesAreNull();
    void idsOutsideTheTable();
};

void tst_ValueKind::kinds_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<ValueKind>("kind");
    QTest::addColumn<bool>("wide");
    QTest::addColumn<bool>("isUnsigned");

    QTest::newRow("bool") << QVariant(true) << ValueKind::Bool << false << false;
    QTest::newRow("char") << QVariant::fromValue(char(1)) << ValueKind::Integer << false << false;
    QTest::newRow("signed char") << QVariant::fromValue<signed char>(1) << ValueKind::Integer << false
                                 << false;
    QTest::newRow("unsigned char") << QVariant::fromValue<uchar>(1) << ValueKind::Integer << false << true;
    QTest::newRow("short") << QVariant::fromValue<short>(1) << ValueKind::Integer << false << false;
    QTest::newRow("unsigned short") << QVariant::fromValue<ushort>(1) << ValueKind::Integer << false << true;
    QTest::newRow("int") << QVariant(1) << ValueKind::Integer << false << false;
    QTest::newRow("unsigned int") << QVariant(1u) << ValueKind::Integer << true << true;
    QTest::newRow("long") << QVariant::fromValue(1L) << ValueKind::Integer << true << false;
    QTest::newRow("unsigned long") << QVariant::fromValue(1UL) << ValueKind::Integer << true << true;
    QTest::newRow("long long") << QVariant(qlonglong(1)) << ValueKind::Integer << true << false;
    QTest::newRow("unsigned long long") << QVariant(qulonglong(1)) << ValueKind::Integer << true << true;
    QTest::newRow("float") << QVariant(1.5f) << ValueKind::Decimal << false << false;
    QTest::newRow("double") << QVariant(1.5) << ValueKind::Decimal << false << false;
    QTest::newRow("QString") << QVariant(QStringLiteral("a")) << ValueKind::Text << false << false;
    QTest::newRow("QChar is text, not a number")
        << QVariant(QChar(u'a')) << ValueKind::Text << false << false;
    QTest::newRow("QByteArray") << QVariant(QByteArray("a")) << ValueKind::Bytes << false << false;
    QTest::newRow("QDate") << QVariant(QDate(2026, 12, 15)) << ValueKind::Date << false << false;
    QTest::newRow("QDateTime") << QVariant(QDateTime(QDate(2026, 12, 15), QTime(8, 0))) << ValueKind::DateTime
                               << false << false;
    QTest::newRow("QTime") << QVariant(QTime(8, 0)) << ValueKind::Time << false << false;
    QTest::newRow("a list is other") << QVariant(QVariantList{1}) << ValueKind::Other << false << false;
    QTest::newRow("a point is other") << QVariant(QPoint(1, 2)) << ValueKind::Other << false << false;
}

void tst_ValueKind::kinds()
{
    QFETCH(QVariant, value);
    QFETCH(ValueKind, kind);
    QFETCH(bool, wide);
    QFETCH(bool, isUnsigned);
    QCOMPARE(core::valueKind(value.metaType().id()), kind);
    QCOMPARE(core::valueKind(value), kind);
    QCOMPARE(core::isWideInteger(value.metaType().id()), wide);
    QCOMPARE(core::isUnsignedInteger(value.metaType().id()), isUnsigned);
}

void tst_ValueKind::nullValuesAreNull_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<ValueKind>("typeKind"); // the kind of the type, which a null still has
    QTest::newRow("invalid") << QVariant() << ValueKind::Null;
    QTest::newRow("nullptr") << QVariant::fromValue(nullptr) << ValueKind::Null;
    QTest::newRow("null string") << QVariant(QMetaType(QMetaType::QString)) << ValueKind::Text;
    QTest::newRow("null date-time") << QVariant(QMetaType(QMetaType::QDateTime)) << ValueKind::DateTime;
}

void tst_ValueKind::nullValuesAreNull()
{
    QFETCH(QVariant, value);
    QFETCH(ValueKind, typeKind);
    QCOMPARE(core::valueKind(value), ValueKind::Null);
    QCOMPARE(core::valueKind(value.metaType().id()), typeKind);
}

void tst_ValueKind::idsOutsideTheTable()
{
    for (const int id : {-1, int(QMetaType::QPoint), int(QMetaType::User), int(QMetaType::User) + 7}) {
        QCOMPARE(core::valueKind(id), ValueKind::Other);
        QVERIFY(!core::isWideInteger(id));
        QVERIFY(!core::isUnsignedInteger(id));
    }
}

QTEST_GUILESS_MAIN(tst_ValueKind)
#include "tst_valuekind.moc"
