// SPDX-License-Identifier: MIT
#include "report/textmatcher.h"

#include <QTest>

using namespace Qt::StringLiterals;
using report::TextMatcher;
using Match = TextMatcher::Match;

// The expected hits travel from find_data() to find() in the cells of Qt Test's data table, so the
// vector is declared to the meta-type system that addColumn() and QFETCH look types up in.
Q_DECLARE_METATYPE(std::vector<TextMatcher::Match>)

class tst_TextMatcher : public QObject
{
    Q_OBJECT
private slots:
    void find_data();
    void find();
    void foldKeepsPositions();
    void foldDropsCombiningAccents();
    void emptyPatternMatchesNothing();
};

// Each row gives the hits as {start, length}, counted in UTF-16 units of the text as passed in,
// not of its folded form. A letter with a separate accent therefore counts as two.
void tst_TextMatcher::find_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<std::vector<Match>>("expected");

    // A bare braced list cannot stand to the right of <<, so this lambda turns it into the
    // column's type; at({}) gives the empty vector, meaning no hit.
    const auto at = [](std::initializer_list<Match> m) { return std::vector<Match>(m); };
    // "MARIA DA " takes units 0 to 8, so the hit starts at 9 and covers the nine units of the last
    // word.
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
    // After the hit at 0 the search goes on at 2, then at 4, where one letter is left. Overlapping
    // hits would give 0, 1, 2 and 3.
    QTest::newRow("several hits, none overlapping")
        << u"aa"_s << u"aaaaa"_s << false << false << at({{0, 2}, {2, 2}});
    // The "ana" at 4 in "Mariana" follows an "i" and is refused; the one at 12 ends at a full
    // stop, which is no word character.
    QTest::newRow("whole word: inside a word refused")
        << u"ana"_s << u"Mariana Ana ana."_s << false << true << at({{8, 3}, {12, 3}});
    QTest::newRow("whole word: digits are word characters")
        << u"12"_s << u"123 12 (12)"_s << false << true << at({{4, 2}, {8, 2}});
    QTest::newRow("whole word: accented letter next to it counts as a letter")
        << u"jose"_s << u"joseé josé"_s << false << true << at({{6, 4}});
    // The hit at 0 is followed by "a" and the one at 2 preceded by "b". Refusing them must not end
    // the search before 5.
    QTest::newRow("whole word: a later hit after a refused one")
        << u"ab"_s << u"abab ab"_s << false << true << at({{5, 2}});
    QTest::newRow("cedilla and tilde in lower case")
        << u"acao"_s << u"ação AÇÃO"_s << false << false << at({{0, 4}, {5, 4}});
    QTest::newRow("pattern longer than text") << u"comissão"_s << u"com"_s << false << false << at({});
    // Decomposed text: a base letter followed by its combining accents (U+0327 cedilla, U+0303
    // tilde, U+0301 acute). A match covers the accents of its letters.
    QTest::newRow("decomposed text, precomposed pattern")
        << u"conceição"_s << u"MARIA DA CONCEIC\u0327A\u0303O"_s << false << false << at({{9, 11}});
    // The pattern has eleven units, but the length comes from the matched text, where the word
    // takes nine.
    QTest::newRow("decomposed pattern, precomposed text")
        << u"Conceic\u0327a\u0303o"_s << u"Maria da Conceição"_s << false << false << at({{9, 9}});
    QTest::newRow("plain pattern, decomposed text")
        << u"conceicao"_s << u"Conceic\u0327a\u0303o Ltda"_s << false << false << at({{0, 11}});
    QTest::newRow("decomposed pattern, decomposed text")
        << u"ac\u0327a\u0303o"_s << u"ac\u0327a\u0303o AC\u0327A\u0303O"_s << false << false
        << at({{0, 6}, {7, 6}});
    // "S" and "a" are units 0 and 1; the tilde at 2 belongs to the "a", which makes the length 3.
    QTest::newRow("accent after the last letter is part of the match")
        << u"sa"_s << u"Sa\u0303o Paulo"_s << false << false << at({{0, 3}});
    QTest::newRow("case-sensitive, decomposed pattern")
        << u"C\u0327"_s << u"ç Ç C\u0327"_s << true << false << at({{2, 1}, {4, 2}});
    // The word boundary is looked for after the trailing accent: a space follows the first word's
    // accent, but an "e" follows the third's, so that one is refused.
    QTest::newRow("whole word: decomposed accent ends the word")
        << u"jose"_s << u"jose\u0301 josé jose\u0301e"_s << false << true << at({{0, 5}, {6, 4}});
    QTest::newRow("whole word: decomposed pattern")
        << u"jose\u0301"_s << u"josé josée (jose\u0301)"_s << false << true << at({{0, 4}, {12, 5}});
    QTest::newRow("whole word: accented letter after the match refuses it")
        << u"jos"_s << u"jose\u0301 jos"_s << false << true << at({{6, 3}});
    // Canonical decomposition splits both syllables into jamo with the same first two parts.
    // Folding that kept just the base would find a false hit at 0.
    QTest::newRow("Hangul syllables are letters, not accented jamo")
        << u"한"_s << u"하 한국"_s << false << false << at({{2, 1}});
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
    // A failed QCOMPARE returns from the test, so the loop can index both vectors with the same i.
    QCOMPARE(int(found.size()), int(expected.size()));
    for (size_t i = 0; i < found.size(); ++i) {
        QCOMPARE(found[i].start, expected[i].start);
        QCOMPARE(found[i].length, expected[i].length);
    }
    // count() has to agree with find() on each row, refused and overlapping candidates included.
    QCOMPARE(matcher.count(text), int(expected.size()));
}

void tst_TextMatcher::foldKeepsPositions()
{
    // For precomposed text one unit folds to one unit, so an index into the folded string is also
    // an index into the text. "ǖ" loses two accents at once and "ß" stays one unit instead of
    // becoming "ss".
    const QString text = u"Ñandú ÀÉÎÕÜ çÇ ß ǖ 中文"_s;
    const QString folded = TextMatcher::fold(text, false);
    QCOMPARE(folded.size(), text.size());
    QCOMPARE(folded, u"nandu aeiou cc ß u 中文"_s);
    QCOMPARE(TextMatcher::fold(text, true), u"Nandu AEIOU cC ß u 中文"_s);
}

void tst_TextMatcher::foldDropsCombiningAccents()
{
    // Decomposed and precomposed forms fold alike, in either case mode.
    QCOMPARE(TextMatcher::fold(u"Conceic\u0327a\u0303o"_s, false), u"conceicao"_s);
    QCOMPARE(TextMatcher::fold(u"Conceic\u0327a\u0303o"_s, true), TextMatcher::fold(u"Conceição"_s, true));
    QCOMPARE(TextMatcher::fold(u"u\u0308\u0304"_s, false), TextMatcher::fold(u"ǖ"_s, false));
    // A mark of class 0 belongs to its letters and stays.
    QCOMPARE(TextMatcher::fold(u"a\u034Fb"_s, false), u"a\u034Fb"_s);
}

void tst_TextMatcher::emptyPatternMatchesNothing()
{
    // Braces are needed here: with parentheses around QString() the line would declare a function.
    const TextMatcher matcher{QString()};
    QVERIFY(matcher.isEmpty());
    QCOMPARE(matcher.count(u"qualquer texto"_s), 0);
    // Accents alone fold to nothing.
    const TextMatcher accents(u"\u0301\u0327"_s);
    // Emptiness is judged on the folded pattern, since the one passed in has two units.
    QVERIFY(accents.isEmpty());
    QCOMPARE(accents.count(u"a\u0301 c\u0327"_s), 0);
}

QTEST_APPLESS_MAIN(tst_TextMatcher)
#include "tst_textmatcher.moc"
