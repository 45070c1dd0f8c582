// SPDX-License-Identifier: MIT
// File name patterns of the batch: fields replaced by values made safe for one file name.
#include "filepattern.h"

#include <QTest>

class tst_FilePattern : public QObject
{
    Q_OBJECT

private slots:
    void safePart_data();
    void safePart();
    void expand_data();
    void expand();
    void fieldsOf_data();
    void fieldsOf();
};

void tst_FilePattern::safePart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "Ana Souza"
                           << "Ana Souza";
    QTest::newRow("accents stay") << "João Conceição"
                                  << "João Conceição";
    QTest::newRow("slash") << "Vendas/Sul"
                           << "Vendas_Sul";
    QTest::newRow("backslash") << "Vendas\\Sul"
                               << "Vendas_Sul";
    QTest::newRow("parent folder") << "../../etc/passwd"
                                   << "____etc_passwd";
    QTest::newRow("dots inside") << "A..B"
                                 << "A_B";
    QTest::newRow("three dots") << "Fim..."
                                << "Fim_";
    QTest::newRow("one dot stays") << "J. Silva Ltda."
                                   << "J. Silva Ltda.";
    QTest::newRow("only dots") << ".."
                               << "_";
    QTest::newRow("one dot") << "."
                             << "_";
    QTest::newRow("tab and line break") << "Ana\tSouza\nLtda"
                                        << "Ana_Souza_Ltda";
    QTest::newRow("other control characters")
        << QString("A") + QChar(0x01) + "B" + QChar(0x7f) + "C" + QChar(0x9b) << "A_B_C_";
    QTest::newRow("blanks around") << "  Ana  "
                                   << "Ana";
    QTest::newRow("empty") << ""
                           << "_";
}

void tst_FilePattern::safePart()
{
    QFETCH(QString, text);
    QFETCH(QString, safe);
    QCOMPARE(host::safeFileNamePart(text), safe);
    QVERIFY(!safe.contains('/'));
    QVERIFY(!safe.contains(".."));
}

void tst_FilePattern::expand_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expanded");
    QTest::newRow("the month's folder") << "saida/{ano}-{mes}/VEN111-{agente}-{nome}.pdf"
                                        << "saida/2026-11/VEN111-201-Ana_Souza.pdf";
    QTest::newRow("a name cannot climb") << "/srv/{nome}/{equipe}.pdf"
                                         << "/srv/Ana_Souza/__x.pdf";
    QTest::newRow("dates") << "{empresa}-{de}-{ate}.xlsx"
                           << "1-2026-11-01-2026-11-30.xlsx";
    QTest::newRow("a field twice") << "{agente}/{agente}.pdf"
                                   << "201/201.pdf";
    QTest::newRow("unknown braces stay") << "{x}-{agente}.pdf"
                                         << "{x}-201.pdf";
    QTest::newRow("no fields") << "VEN111.pdf"
                               << "VEN111.pdf";
    QTest::newRow("unknown between known") << "a{vazio}b{mes}.pdf"
                                           << "a{vazio}b11.pdf";
}

void tst_FilePattern::expand()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expanded);
    const QHash<QString, QString> values = {
        {"empresa", "1"},     {"equipe", "../x"},    {"agente", "201"}, {"nome", "Ana/Souza"},
        {"de", "2026-11-01"}, {"ate", "2026-11-30"}, {"ano", "2026"},   {"mes", "11"}};
    QCOMPARE(host::FilePattern::expand(pattern, values), expanded);
}

void tst_FilePattern::fieldsOf_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("unknown");
    QTest::newRow("none") << "VEN111.pdf" << QStringList() << "";
    QTest::newRow("two, once each") << "{agente}/{nome}-{agente}.pdf" << QStringList{"agente", "nome"} << "";
    QTest::newRow("unknown") << "{agnete}-{nome}.pdf" << QStringList{"nome"} << "{agnete}";
    QTest::newRow("upper case is no field") << "{AGENTE}.pdf" << QStringList() << "{AGENTE}";
}

void tst_FilePattern::fieldsOf()
{
    QFETCH(QString, pattern);
    QFETCH(QStringList, fields);
    QFETCH(QString, unknown);
    QString found;
    QCOMPARE(host::FilePattern::fieldsOf(pattern, &found), fields);
    QCOMPARE(found, unknown);
}

QTEST_GUILESS_MAIN(tst_FilePattern)
#include "tst_filepattern.moc"
