// SPDX-License-Identifier: MIT
#include "ui/widgets/dateedit.h"

#include "core/formatsettings.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

struct Window
{
    QWidget window;
    ui::DateEdit *edit = new ui::DateEdit(&window);
    QLineEdit *other = new QLineEdit(&window);

    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace

class tst_DateEdit : public QObject
{
    Q_OBJECT

private slots:
    void emptyReadsAsNull();
    void maskFollowsTheShortDateFormat();
    void typed_data();
    void typed();
    void refusedDateStaysWhereTyped_data();
    void refusedDateStaysWhereTyped();
    void dateOnly();
    void calendarPicks();
};

void tst_DateEdit::emptyReadsAsNull()
{
    ui::DateEdit edit;
    QVERIFY(edit.value().isNull());
    QVERIFY(!edit.date().isValid());
    edit.setDate(QDate(2026, 12, 15));
    QCOMPARE(edit.value(), QVariant(QDate(2026, 12, 15)));
    edit.clear();
    QVERIFY(edit.value().isNull());
}

void tst_DateEdit::maskFollowsTheShortDateFormat()
{
    ui::DateEdit edit;
    QCOMPARE(edit.inputMask(), QStringLiteral("99\\/99\\/9999"));
    edit.setDate(QDate(2026, 3, 5));
    QCOMPARE(edit.text(), QStringLiteral("05/03/2026"));
}

void tst_DateEdit::typed_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QVariant>("start");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("a whole date") << "15122026" << QVariant() << QVariant(QDate(2026, 12, 15));
    QTest::newRow("nothing typed stays Null") << "" << QVariant() << QVariant();
    QTest::newRow("not a date keeps the last value")
        << "31022026" << QVariant(QDate(2026, 1, 2)) << QVariant(QDate(2026, 1, 2));
    QTest::newRow("half a date keeps the last value")
        << "1512" << QVariant(QDate(2026, 1, 2)) << QVariant(QDate(2026, 1, 2));
}

void tst_DateEdit::typed()
{
    QFETCH(QString, keys);
    QFETCH(QVariant, start);
    QFETCH(QVariant, value);
    Window w;
    w.edit->setValue(start);
    w.edit->setFocus();
    w.edit->selectAll();
    QTest::keyClick(w.edit, Qt::Key_Delete);
    QTest::keyClick(w.edit, Qt::Key_Home);
    QTest::keyClicks(w.edit, keys);
    w.other->setFocus();
    QCOMPARE(w.edit->value(), value);
}

// A date that does not exist is refused where it was typed: the field keeps the text and
// takes the focus back, so that the date can be put right; the value is the older one.
void tst_DateEdit::refusedDateStaysWhereTyped_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("31 February") << "31022026"
                                 << "31/02/2026";
    QTest::newRow("month 13") << "01132026"
                              << "01/13/2026";
    QTest::newRow("half a date") << "1512"
                                 << "15/12/";
}

void tst_DateEdit::refusedDateStaysWhereTyped()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    Window w;
    w.edit->setDate(QDate(2026, 1, 2));
    QSignalSpy changed(w.edit, &ui::DateEdit::valueChanged);
    w.edit->setFocus();
    w.edit->selectAll();
    QTest::keyClick(w.edit, Qt::Key_Delete);
    QTest::keyClick(w.edit, Qt::Key_Home);
    QTest::keyClicks(w.edit, keys);
    w.other->setFocus();
    QCOMPARE(w.edit->text(), text);
    QVERIFY(w.edit->hasRefusedText());
    QTRY_COMPARE(QApplication::focusWidget(), w.edit);
    QCOMPARE(w.edit->value(), QVariant(QDate(2026, 1, 2)));
    QCOMPARE(changed.count(), 0);

    // Put right, it is taken.
    w.edit->selectAll();
    QTest::keyClick(w.edit, Qt::Key_Delete);
    QTest::keyClick(w.edit, Qt::Key_Home);
    QTest::keyClicks(w.edit, QStringLiteral("28022026"));
    w.other->setFocus();
    QVERIFY(!w.edit->hasRefusedText());
    QCOMPARE(w.edit->value(), QVariant(QDate(2026, 2, 28)));
    QTest::qWait(20);
    QCOMPARE(QApplication::focusWidget(), w.other);
}

void tst_DateEdit::dateOnly()
{
    ui::DateEdit edit;
    edit.setValue(QDateTime(QDate(2026, 12, 15), QTime(13, 45)));
    QCOMPARE(edit.value(), QVariant(QDate(2026, 12, 15)));
}

void tst_DateEdit::calendarPicks()
{
    Window w;
    w.edit->setDate(QDate(2026, 12, 15));
    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget *calendar = w.edit->calendar();
    QVERIFY(calendar);
    QVERIFY(calendar->isVisible());
    QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 15));
    QSignalSpy changed(w.edit, &ui::DateEdit::valueChanged);
    emit calendar->clicked(QDate(2026, 12, 20));
    QCOMPARE(w.edit->value(), QVariant(QDate(2026, 12, 20)));
    QCOMPARE(w.edit->text(), QStringLiteral("20/12/2026"));
    QCOMPARE(changed.size(), 1);
    QVERIFY(!calendar->isVisible());
}

QTEST_MAIN(tst_DateEdit)
#include "tst_dateedit.moc"
