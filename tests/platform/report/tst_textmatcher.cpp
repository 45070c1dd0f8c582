// SPDX-License-Identifier: MIT
#include "report/textmatcher.h"

#include <QTest>

using namespace Qt::StringLiterals;
using report::TextMatcher;
using Match = TextMatcher::Match;

Q_DECLARE_METATYPE(std::vector<TextMatcher::Match>)

class tst_TextMatcher : public QObject
{
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void foldKeepsPositions();
    void emptyPatternMatchesNothing();
};

void tst_TextMatcher::find_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<std::vector<Match>>("expected");

    const auto at = [](std::initializer_list<Match> m) { return std::vector<Match>(m); };
    QTest::newRow("accents and case ignored, upper case text")
        << u"conceicao"_s << u"MARIA DA CONCEIÇÃO"_s << false << false << at({{9, 9}});
    QTest::newRow("accents and case ignored, mixed case text")
        << u"conceicao"_s << u"Conceição Ltda"_s << false << false << at({{0, 9}});
    QTest::newRow("accented pattern finds plain text")
        << u"São"_s << u"SAO PAULO, sao jose"_s << false << false << at({{0, 3}, {11, 3}});
    QTest::newRow("case-sensitive still ignores accents")
        << u"Conceicao"_s << u"CONCEIÇÃO Conceição"_s << true << false << at({{10, 9}});
    QTest::newRow("case-sensitive refuses other case") << u"ana"_s << u"ANA Ana"_s << true << false << at({});
    QTest::newRow("figure as printed") << u"1.234,56"_s << u"R$ 1.234,56"_s << false << false << at({{3, 8}});
    QTest::newRow("figure is text: no dot, no hit")
        << u"1234,56"_s << u"1.234,56"_s << false << false << at({});
    QTest::newRow("several hits, none overlapping")
        << u"aa"_s << u"aaaaa"_s << false << false << at({{0, 2}, {2, 2}});
    QTest::newRow("whole word: inside a word refused")
        << u"ana"_s << u"Mariana Ana ana."_s << false << true << at({{8, 3}, {12, 3}});
    QTest::newRow("whole word: digits are word characters")
        << u"12"_s << u"123 12 (12)"_s << false << true << at({{4, 2}, {8, 2}});
    QTest::newRow("whole word: accented letter next to it counts as a letter")
        << u"jose"_s << u"joseé josé"_s << false << true << at({{6, 4}});
    QTest::newRow("whole word: a later hit after a refused one")
        << u"ab"_s << u"abab ab"_s << false << true << at({{5, 2}});
    QTest::newRow("cedilla and tilde in lower case")
        << u"acao"_s << u"ação AÇÃO"_s << false << false << at({{0, 4}, {5, 4}});
    QTest::newRow("pattern longer than text") << u"comissão"_s << u"com"_s << false << false << at({});
}

void tst_TextMatcher::find()
{
    QFETCH(QString, pattern);
    QFETCH(QString, text);
    QFETCH(bool, caseSensitive);
    QFETCH(bool, wholeWord);
    QFETCH(std::vector<Match>, expected);
    const TextMatcher matcher(pattern, {caseSensitive, wholeWord});
    const std::vector<Match> found = matcher.find(text);
    QCOMPARE(int(found.size()), int(expected.size()));
    for (size_t i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].start, expected[i].start);
        QCOMPARE(found[i].length, expected[i].length);
    }
    QCOMPARE(matcher.count(text), int(expected.size()));
}

void tst_TextMatcher::foldKeepsPositions()
{
    const QString text = u"Ñandú ÀÉÎÕÜ çÇ ß ǖ 中文"_s;
    const QString folded = TextMatcher::fold(text, false);
    QCOMPARE(folded.size(), text.size());
    QCOMPARE(folded, u"nandu aeiou cc ß u 中文"_s);
    QCOMPARE(TextMatcher::fold(text, true), u"Nandu AEIOU cC ß u 中文"_s);
}

void tst_TextMatcher::emptyPatternMatchesNothing()
{
    const TextMatcher matcher{QString()};
    QVERIFY(matcher.isEmpty());
    QCOMPARE(matcher.count(u"qualquer texto"_s), 0);
}

QTEST_APPLESS_MAIN(tst_TextMatcher)
#include "tst_textmatcher.moc"
