// SPDX-License-Identifier: MIT
#include "fakedriver.h"

#include "ui/widgets/lookupcombobox.h"

#include <QSignalSpy>
#include <QTest>

using db::FieldType;

namespace {

// The companies a user may see, as the report's company list reads them.
struct Companies
{
    FakeServer server;
    db::Query query;

    Companies()
    {
        server.log->result = resultOf({{QStringLiteral("CODIGO_EMPRESA"), FieldType::Float},
                                       {QStringLiteral("RAZAO_SOCIAL"), FieldType::String}},
                                      {{1.0, QStringLiteral("(1) Matriz")},
                                       {2.0, QStringLiteral("(2) Filial Sul")},
                                       {5.0, QStringLiteral("(5) Filial Norte")}});
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql(QStringLiteral("select codigo_empresa, razao_social from empresa"));
    }
};

} // namespace

class tst_LookupComboBox : public QObject
{
    Q_OBJECT

private slots:
    void listFromTheQuery();
    void keyValueIn_data();
    void keyValueIn();
    void choiceMovesTheQuery();
    void reopeningKeepsTheKey();
};

void tst_LookupComboBox::listFromTheQuery()
{
    Companies c;
    ui::LookupComboBox box;
    box.setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    box.setListField(QStringLiteral("RAZAO_SOCIAL"));
    box.setListSource(&c.query);
    QCOMPARE(box.count(), 0);
    c.query.open();
    QCOMPARE(box.count(), 3);
    QCOMPARE(box.itemText(1), QStringLiteral("(2) Filial Sul"));
    QCOMPARE(box.currentIndex(), -1);
    QVERIFY(box.keyValue().isNull());
}

void tst_LookupComboBox::keyValueIn_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("recNo");
    QTest::newRow("held, as a whole number") << QVariant(5) << 2 << 3;
    QTest::newRow("held, as a float") << QVariant(2.0) << 1 << 2;
    QTest::newRow("not held: empty box, first row") << QVariant(9) << -1 << 1;
    QTest::newRow("Null") << QVariant() << -1 << 1;
}

void tst_LookupComboBox::keyValueIn()
{
    QFETCH(QVariant, key);
    QFETCH(int, index);
    QFETCH(int, recNo);
    Companies c;
    c.query.open();
    ui::LookupComboBox box;
    box.setListSource(&c.query);
    box.setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    box.setListField(QStringLiteral("RAZAO_SOCIAL"));
    box.setKeyValue(key);
    QCOMPARE(box.currentIndex(), index);
    QCOMPARE(c.query.recNo(), recNo);
    QCOMPARE(box.keyValue(), key);
}

void tst_LookupComboBox::choiceMovesTheQuery()
{
    Companies c;
    c.query.open();
    ui::LookupComboBox box;
    box.setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    box.setListField(QStringLiteral("RAZAO_SOCIAL"));
    box.setListSource(&c.query);
    box.setKeyValue(1);
    QSignalSpy changed(&box, &ui::LookupComboBox::keyValueChanged);
    box.show();
    box.setFocus();
    QTest::keyClick(&box, Qt::Key_Down);
    QCOMPARE(box.currentIndex(), 1);
    QCOMPARE(box.keyValue().toDouble(), 2.0);
    QCOMPARE(c.query.recNo(), 2);
    QCOMPARE(changed.size(), 1);
}

void tst_LookupComboBox::reopeningKeepsTheKey()
{
    Companies c;
    c.query.open();
    ui::LookupComboBox box;
    box.setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    box.setListField(QStringLiteral("RAZAO_SOCIAL"));
    box.setListSource(&c.query);
    box.setKeyValue(5);
    c.query.close();
    QCOMPARE(box.count(), 0);
    c.query.open();
    QCOMPARE(box.currentIndex(), 2);
    QCOMPARE(box.currentText(), QStringLiteral("(5) Filial Norte"));
}

QTEST_MAIN(tst_LookupComboBox)
#include "tst_lookupcombobox.moc"
