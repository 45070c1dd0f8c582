// SPDX-License-Identifier: MIT
#include "NumEdit.h"

#include "core/formatsettings.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Types `keys` into the focused widget. Letters and digits type themselves; a few stand for
// keys that type nothing: '[' Home, ']' End, '<' Left, '>' Right, '\b' Backspace, and the
// control characters 3, 22 and 24 for Ctrl+C, Ctrl+V and Ctrl+X.
void typeKeys(QWidget *widget, const QString &keys)
{
    // Each character becomes a key click of its own, so the box has dealt with one key before the
    // next arrives, and a beep can be counted for each refused key.
    for (const QChar c : keys) {
        switch (c.unicode()) {
        case '[':
            QTest::keyClick(widget, Qt::Key_Home);
            break;
        case ']':
            QTest::keyClick(widget, Qt::Key_End);
            break;
        case '<':
            QTest::keyClick(widget, Qt::Key_Left);
            break;
        case '>':
            QTest::keyClick(widget, Qt::Key_Right);
            break;
        case 8:
            QTest::keyClick(widget, Qt::Key_Backspace);
            break;
        case 3:
            QTest::keyClick(widget, Qt::Key_C, Qt::ControlModifier);
            break;
        case 22:
            QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
            break;
        case 24:
            QTest::keyClick(widget, Qt::Key_X, Qt::ControlModifier);
            break;
        default:
            QTest::keyClick(widget, c.toLatin1());
            break;
        }
    }
}

// A window with the box and a second field to move the focus to.
struct Window
{
    // Declared before the two fields because they take its address as parent. It deletes them when
    // it is destroyed, so the pointers are not deleted separately.
    QWidget window;
    TNumEdit *box = new TNumEdit(&window);
    QLineEdit *other = new QLineEdit(&window);

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(box);
        layout->addWidget(other);
        box->setObjectName(QStringLiteral("edtValor"));
        // The box stops taking text at its visible width. This leaves room for the longest numbers
        // in the rows, up to 19 digits.
        box->setMinimumWidth(200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Leaves the focus outside the box, so a later focusBox() is a real change of focus and
        // brings on what the box does when it is entered.
        other->setFocus();
    }
    void focusBox()
    {
        box->setFocus();
        QVERIFY(box->hasFocus());
    }
};

} // namespace

// Tests that need no focus use a bare TNumEdit; the others use Window, which has a second field to
// come from and go to. Text gets in by three routes with different rules: setText takes it as it
// is, typed keys are filtered one by one, and a paste is checked for its number of digits. The
// beeped signal stands for a refusal.
class tst_NumEdit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void defaults();
    void textToValue_data();
    void textToValue();
    void keys_data();
    void keys();
    void keyPressEventSeesKeysFirst();
    void paintedText_data();
    void paintedText();
    void focusNormalisesText();
    void clickSelectsAllOnlyWhenItGivesTheFocus();
    void rangeCheck_data();
    void rangeCheck();
    void pasteIsNotFiltered_data();
    void pasteIsNotFiltered();
    void pasteBeyondTheDigitsIsRefused();
    void textStopsAtTheVisibleWidth();
};

void tst_NumEdit::initTestCase()
{
    QApplication::clipboard()->clear();
}

// Runs before each test function and each data row. The separators are global settings, so setting
// them here makes the results independent of the machine's locale and of earlier tests.
void tst_NumEdit::init()
{
    core::formatSettings().decimalSeparator = QLatin1Char(',');
    core::formatSettings().thousandSeparator = QLatin1Char('.');
}

void tst_NumEdit::defaults()
{
    TNumEdit box;
    QCOMPARE(box.Decimals(), 2);
    QCOMPARE(box.ShowSeparator(), true);
    // Alignment also carries a vertical part, which the mask removes before the comparison.
    QCOMPARE(box.Alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    QCOMPARE(box.text(), QString());
    QCOMPARE(box.Value(), 0.0);
}

// Reading is lenient: characters that do not fit are skipped instead of making the value fail. In
// "1,2,3" the first comma is the decimal separator and the second is dropped, which gives 1.23; in
// "12-3" a minus that is not in front is dropped.
void tst_NumEdit::textToValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("lone minus") << "-" << 0.0;
    QTest::newRow("lone separator") << "," << 0.0;
    QTest::newRow("thousands and decimals") << "-1.234,5" << -1234.5;
    QTest::newRow("second separator skipped") << "1,2,3" << 1.23;
    QTest::newRow("minus inside ignored") << "12-3" << 123.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("currency and blank") << "R$ 1.234,56" << 1234.56;
    QTest::newRow("the box's own name") << "edtValor" << 0.0;
}

// The text is set from code and not typed, so it can hold what the key filter would refuse.
void tst_NumEdit::textToValue()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    TNumEdit box;
    box.setObjectName(QStringLiteral("edtValor"));
    box.setText(text);
    QCOMPARE(box.Value(), value);
}

void tst_NumEdit::keys_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("start");  // text before typing, caret at its end
    QTest::addColumn<bool>("selectAll"); // the whole start text selected instead
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("beeps");

    QTest::newRow("digits and separator") << 2 << "" << false << "123,45"
                                          << "123,45" << 6 << 0;
    // The caret is at the end of two full decimals, so there is no place for the digit: the text
    // stays and the key beeps.
    QTest::newRow("digit past two decimals at the end") << 2 << "123,45" << false << "6"
                                                        << "123,45" << 6 << 1;
    QTest::newRow("dot types the decimal separator") << 2 << "12" << false << ".5"
                                                     << "12,5" << 4 << 0;
    // Three steps left take the caret from 4 to 1. The comma adds nothing but jumps behind the
    // existing one, to 3, and the 9 goes in there: "12,95" with the caret at 4.
    QTest::newRow("second separator moves the caret") << 2 << "12,5" << false << "<<<,9"
                                                      << "12,95" << 4 << 0;
    QTest::newRow("separator with no decimals") << 0 << "12" << false << ","
                                                << "12" << 2 << 1;
    QTest::newRow("dot with no decimals") << 0 << "12" << false << "."
                                          << "12" << 2 << 1;
    QTest::newRow("minus puts the sign in front") << 2 << "25" << false << "-"
                                                  << "-25" << 3 << 0;
    QTest::newRow("minus again removes it") << 2 << "25" << false << "--"
                                            << "25" << 2 << 0;
    // The caret was at 1, between 2 and 5. The sign adds a character before it, so it moves to 2
    // and stays between the same digits.
    QTest::newRow("minus keeps the caret by its digit") << 2 << "25" << false << "<-"
                                                        << "-25" << 2 << 0;
    QTest::newRow("minus on an empty box") << 2 << "" << false << "-"
                                           << "-" << 1 << 0;
    QTest::newRow("minus then digits") << 2 << "" << false << "-7"
                                       << "-7" << 2 << 0;
    QTest::newRow("minus on zero changes nothing") << 2 << "0" << false << "-"
                                                   << "0" << 1 << 0;
    // Nothing may stand before the sign, so the digit is refused with a beep.
    QTest::newRow("digit before the minus sign") << 2 << "-25" << false << "[1"
                                                 << "-25" << 0 << 1;
    // The same caret position accepts a minus, since that key toggles the sign wherever the caret
    // is. Here it removes it and the caret stays at 0.
    QTest::newRow("minus before the minus sign") << 2 << "-25" << false << "[-"
                                                 << "25" << 0 << 0;
    // The comma goes in at 1 and makes "1,2345"; cutting to two decimals leaves "1,23" with the
    // caret behind the comma.
    QTest::newRow("separator cuts the digits beyond two decimals") << 2 << "12345" << false << "[>,"
                                                                   << "1,23" << 2 << 0;
    QTest::newRow("separator cuts nothing when there are few") << 2 << "123" << false << "<,"
                                                               << "12,3" << 3 << 0;
    QTest::newRow("letter") << 2 << "12" << false << "a"
                            << "12" << 2 << 1;
    QTest::newRow("blank") << 2 << "12" << false << " "
                           << "12" << 2 << 1;
    // The digit goes in at the caret and the last decimal falls off: "1,293" is cut to "1,29".
    QTest::newRow("digit inside a full decimal part") << 2 << "1,23" << false << "<9"
                                                      << "1,29" << 4 << 0;
    // The same rule nearer the comma: "1,923" becomes "1,92". It is an insertion with a cut at the
    // end, not an overwriting of the next digit, which would give "1,93".
    QTest::newRow("digit right after the separator") << 2 << "1,23" << false << "<<9"
                                                     << "1,92" << 3 << 0;
    QTest::newRow("digit in the integer part") << 2 << "1,23" << false << "[9"
                                               << "91,23" << 1 << 0;
    QTest::newRow("backspace at the end of a full decimal part") << 2 << "1,23" << false << "\b"
                                                                 << "1,2" << 3 << 0;
    QTest::newRow("backspace inside a full decimal part") << 2 << "1,23" << false << "<\b"
                                                          << "1,3" << 2 << 0;
    QTest::newRow("copy at the end of a full decimal part") << 2 << "1,23" << false << "\x03"
                                                            << "1,23" << 4 << 0;
    // With nothing selected there is nothing to cut. The key must still pass without a beep, as
    // the other editing keys do.
    QTest::newRow("cut inside a full decimal part") << 2 << "1,23" << false << "<\x18"
                                                    << "1,23" << 3 << 0;
    QTest::newRow("digit replaces the whole text") << 2 << "123" << true << "5"
                                                   << "5" << 1 << 0;
    QTest::newRow("minus replaces the whole text") << 2 << "123" << true << "-"
                                                   << "-" << 1 << 0;
    // A lone separator may stand in the box while typing; textToValue reads it as 0.
    QTest::newRow("separator replaces the whole text") << 2 << "1,23" << true << ","
                                                       << "," << 1 << 0;
    QTest::newRow("digit replaces a negative whole text") << 2 << "-5" << true << "7"
                                                          << "7" << 1 << 0;
    // The value holds 15 significant digits; a further one beeps as any refused key does.
    QTest::newRow("an 18-digit number keeps its first 15") << 2 << "" << false << "123456789012345678"
                                                           << "123456789012345" << 15 << 3;
    // Fourteen digits and one decimal already make 15. A second decimal place is free, so the
    // refusal comes from the digit limit and not from Decimals.
    QTest::newRow("decimals count as digits") << 2 << "12345678901234,5" << false << "6"
                                              << "12345678901234,5" << 16 << 1;
    // The text has 19 digits, but the zeros after the 1 are not counted as significant.
    QTest::newRow("zeros around the digits cost nothing") << 0 << "" << false << "1000000000000000000"
                                                          << "1000000000000000000" << 19 << 0;
    // Backspace brings the count down to 14, so the 9 is again the 15th digit and is accepted.
    QTest::newRow("a digit replacing others may come in") << 2 << "123456789012345" << false << "\b9"
                                                          << "123456789012349" << 15 << 0;
}

void tst_NumEdit::keys()
{
    QFETCH(int, decimals);
    QFETCH(QString, start);
    QFETCH(bool, selectAll);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, beeps);

    Window w;
    w.box->setDecimals(decimals);
    w.focusBox();
    // Set after the box has the focus, because entering it rewrites the text: an empty start would
    // have become "0,00". setText leaves the caret at the end, as the rows expect.
    w.box->setText(start);
    if (selectAll)
        w.box->selectAll();
    // Created after the preparation, so it counts the beeps of the typed keys and no others.
    QSignalSpy beeped(w.box, &TNumEdit::beeped);
    typeKeys(w.box, keys);
    QCOMPARE(w.box->text(), text);
    QCOMPARE(w.box->cursorPosition(), caret);
    QCOMPARE(beeped.size(), beeps);
}

void tst_NumEdit::keyPressEventSeesKeysFirst()
{
    Window w;
    w.focusBox();
    w.box->setText(QString());
    QString seen;
    // The key comes by reference. Setting it to a null QChar swallows it: the 3 is seen by the
    // handler but reaches neither the text nor the beep.
    w.box->OnKeyPress = [&](QObject *sender, QChar &key) {
        QCOMPARE(sender, w.box);
        seen += key;
        if (key == QLatin1Char('3'))
            key = QChar();
    };
    QSignalSpy beeped(w.box, &TNumEdit::beeped);
    typeKeys(w.box, QStringLiteral("132"));
    QCOMPARE(seen, QStringLiteral("132"));
    QCOMPARE(w.box->text(), QStringLiteral("12"));
    QCOMPARE(beeped.size(), 0);
}

void tst_NumEdit::paintedText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("separator");
    QTest::addColumn<QString>("painted");
    QTest::addColumn<QString>("text");

    QTest::newRow("over a million with separators") << 1234567.891 << 2 << true << "1.234.567,89"
                                                    << "1234567,89";
    QTest::newRow("over a million without separators") << 1234567.891 << 2 << false << "1234567,89"
                                                       << "1234567,89";
    QTest::newRow("negative with separators") << -9876.5 << 2 << true << "-9.876,50"
                                              << "-9876,50";
    QTest::newRow("two decimals") << 123.45 << 2 << true << "123,45"
                                  << "123,45";
    QTest::newRow("agent code") << 1234.0 << 0 << false << "1234"
                                << "1234";
    QTest::newRow("zero without decimals") << 0.0 << 0 << true << "0"
                                           << "0";
    QTest::newRow("zero with three decimals") << 0.0 << 3 << true << "0,000"
                                              << "0,000";
    // This is the largest count of digits the box accepts, and the formatting must not lose or
    // round one of them.
    QTest::newRow("fifteen digits, every one shown")
        << 123456789012345.0 << 2 << true << "123.456.789.012.345,00"
        << "123456789012345,00";
}

void tst_NumEdit::paintedText()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(bool, separator);
    QFETCH(QString, painted);
    QFETCH(QString, text);

    TNumEdit box;
    // Decimals and the separator setting come before the value, so its text is formed with them.
    box.setDecimals(decimals);
    box.setShowSeparator(separator);
    box.setValue(value);
    QCOMPARE(box.paintedText(), painted);
    QCOMPARE(box.text(), text);
}

void tst_NumEdit::focusNormalisesText()
{
    Window w;
    w.box->setText(QString());
    // Without the focus an empty box paints as zero while its text is still empty. The text itself
    // becomes "0,00" when the box is entered, and it is then selected so that typing replaces it.
    QCOMPARE(w.box->paintedText(), QStringLiteral("0,00"));
    w.focusBox();
    QCOMPARE(w.box->text(), QStringLiteral("0,00"));
    QCOMPARE(w.box->selectedText(), QStringLiteral("0,00"));

    w.other->setFocus();
    w.box->setText(QStringLiteral("1.234,5"));
    w.focusBox();
    // Entering the box reads "1.234,5" as a value and writes it again: the thousand separator goes
    // and the second decimal is filled in.
    QCOMPARE(w.box->text(), QStringLiteral("1234,50"));
}

void tst_NumEdit::clickSelectsAllOnlyWhenItGivesTheFocus()
{
    Window w;
    w.box->setValue(123.45);
    w.other->setFocus();
    // The text is right-aligned, so a point 8 pixels from the right edge is by its end. The first
    // click brings the focus and must leave all text selected; the second, on a box that has it,
    // places the caret and clears the selection.
    QTest::mouseClick(w.box, Qt::LeftButton, {}, QPoint(w.box->width() - 8, w.box->height() / 2));
    QVERIFY(w.box->hasFocus());
    QCOMPARE(w.box->selectedText(), QStringLiteral("123,45"));
    QTest::mouseClick(w.box, Qt::LeftButton, {}, QPoint(w.box->width() - 8, w.box->height() / 2));
    QCOMPARE(w.box->selectedText(), QString());
}

// With both bounds at 0 there is no range and any value passes. Otherwise the bounds themselves
// are allowed.
void tst_NumEdit::rangeCheck_data()
{
    QTest::addColumn<double>("minValue");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("withEvent");
    QTest::addColumn<bool>("passes");

    QTest::newRow("no range") << 0.0 << 0.0 << 0.0 << false << true;
    QTest::newRow("no range, any value") << 0.0 << 0.0 << -5.0 << true << true;
    QTest::newRow("lower bound") << 1.0 << 10.0 << 1.0 << false << true;
    QTest::newRow("upper bound") << 1.0 << 10.0 << 10.0 << true << true;
    QTest::newRow("below, beeps") << 1.0 << 10.0 << 0.0 << false << false;
    QTest::newRow("above, beeps") << 1.0 << 10.0 << 11.0 << false << false;
    QTest::newRow("below, event") << 1.0 << 10.0 << 0.0 << true << false;
    QTest::newRow("above, event") << 1.0 << 10.0 << 11.0 << true << false;
}

void tst_NumEdit::rangeCheck()
{
    QFETCH(double, minValue);
    QFETCH(double, maxValue);
    QFETCH(double, value);
    QFETCH(bool, withEvent);
    QFETCH(bool, passes);

    Window w;
    w.box->MinValue = minValue;
    w.box->MaxValue = maxValue;
    int outOfRange = 0;
    int exits = 0;
    if (withEvent)
        w.box->OnOutOfRange = [&](QObject *sender) {
            QCOMPARE(sender, w.box);
            ++outOfRange;
        };
    w.box->OnExit = [&](QObject *) { ++exits; };
    QSignalSpy beeped(w.box, &TNumEdit::beeped);
    w.focusBox();
    // The value is set while the box has the focus, since the check happens when the box is left.
    w.box->setValue(value);
    w.other->setFocus();
    // Lets what the focus change has posted run before the checks, so they see where the focus
    // finally ends up.
    QCoreApplication::processEvents();

    // A refused value brings the focus back, and OnExit does not run. The refusal is reported
    // once: through OnOutOfRange if a handler is set, by a beep otherwise. For 11 in the range 1
    // to 10 with a handler, that means one event, no beep and no exit.
    QCOMPARE(w.box->hasFocus(), !passes);
    QCOMPARE(exits, passes ? 1 : 0);
    QCOMPARE(outOfRange, !passes && withEvent ? 1 : 0);
    QCOMPARE(beeped.size(), !passes && !withEvent ? 1 : 0);
    // The refused text is selected, so the next key typed replaces it.
    if (!passes)
        QCOMPARE(w.box->selectedText(), w.box->text());
}

void tst_NumEdit::pasteIsNotFiltered_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<double>("value");
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("amount with currency sign") << "R$ 1.234,56" << 1234.56;
    QTest::newRow("negative amount") << "-7,5" << -7.5;
}

// Unlike typed keys, pasted text keeps its letters and signs. Value() then reads it with the
// lenient rules of textToValue, so "R$ 1.234,56" stays as text and counts as 1234.56.
void tst_NumEdit::pasteIsNotFiltered()
{
    QFETCH(QString, clipboard);
    QFETCH(double, value);
    Window w;
    w.focusBox();
    QApplication::clipboard()->setText(clipboard);
    // Reading the text back shows whether the clipboard works at all; where it does not, the paste
    // would prove nothing.
    if (QApplication::clipboard()->text() != clipboard)
        QSKIP("This platform has no clipboard");
    // Entering the box has selected its whole text, so the paste replaces it and the text equals
    // the clipboard.
    typeKeys(w.box, QStringLiteral("\x16"));
    QCOMPARE(w.box->text(), clipboard);
    QCOMPARE(w.box->Value(), value);
}

// Eighteen significant digits exceed the 15 the value can hold. The paste is refused as a whole
// and not shortened as typing would be, so the earlier "0,00" stays.
void tst_NumEdit::pasteBeyondTheDigitsIsRefused()
{
    Window w;
    w.focusBox();
    QApplication::clipboard()->setText(QStringLiteral("123456789012345678"));
    if (QApplication::clipboard()->text() != QStringLiteral("123456789012345678"))
        QSKIP("This platform has no clipboard");
    QSignalSpy beeped(w.box, &TNumEdit::beeped);
    typeKeys(w.box, QStringLiteral("\x16"));
    QCOMPARE(w.box->text(), QStringLiteral("0,00"));
    QCOMPARE(beeped.size(), 1);
    w.box->selectAll();
    // Calling paste() directly goes past the key handling. The same refusal and a second beep show
    // that the limit covers both ways.
    w.box->paste(); // the context menu's Paste
    QCOMPARE(w.box->text(), QStringLiteral("0,00"));
    QCOMPARE(beeped.size(), 2);
}

void tst_NumEdit::textStopsAtTheVisibleWidth()
{
    Window w;
    w.box->setMinimumWidth(0);
    // Replaces the width of 200 that Window asks for with one too narrow for the digits to come.
    w.box->setFixedWidth(50);
    w.box->setDecimals(0);
    w.focusBox();
    w.box->setText(QString());
    typeKeys(w.box, QString(40, QLatin1Char('9')));
    QVERIFY(w.box->text().size() > 1);
    QVERIFY(w.box->text().size() < 40);
    // The limit of 15 digits would already keep the text under 40 characters, so this width
    // comparison is what shows the stop at the visible edge.
    QVERIFY(w.box->fontMetrics().horizontalAdvance(w.box->text()) < 50);
}

QTEST_MAIN(tst_NumEdit)
#include "tst_numedit.moc"
