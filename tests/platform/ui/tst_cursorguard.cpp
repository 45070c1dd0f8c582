// SPDX-License-Identifier: MIT
// The cursor guard restores the cursor on every path out of its scope.
#include "ui/cursorguard.h"

#include <QGuiApplication>
#include <QTest>

#include <stdexcept>

class tst_CursorGuard : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data();
    void shapes();
    void restoredAfterException();
};

namespace {

int overrideShape()
{
    const QCursor *cursor = QGuiApplication::overrideCursor();
    return cursor ? int(cursor->shape()) : -1;
}

} // namespace

void tst_CursorGuard::shapes_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("cursor");
    QTest::newRow("hourglass") << int(ui::CursorGuard::Hourglass) << int(Qt::WaitCursor);
    QTest::newRow("SQL wait") << int(ui::CursorGuard::SqlWait) << int(Qt::BusyCursor);
}

void tst_CursorGuard::shapes()
{
    QFETCH(int, shape);
    QFETCH(int, cursor);
    QCOMPARE(overrideShape(), -1);
    {
        ui::CursorGuard outer{ui::CursorGuard::Shape(shape)};
        QCOMPARE(overrideShape(), cursor);
        {
            ui::CursorGuard inner(shape == ui::CursorGuard::Hourglass ? ui::CursorGuard::SqlWait
                                                                      : ui::CursorGuard::Hourglass);
            QVERIFY(overrideShape() != cursor);
        }
        QCOMPARE(overrideShape(), cursor);
    }
    QCOMPARE(overrideShape(), -1);
}

void tst_CursorGuard::restoredAfterException()
{
    try {
        ui::CursorGuard guard(ui::CursorGuard::SqlWait);
        throw std::runtime_error("server gone");
    } catch (const std::runtime_error &) {
    }
    QCOMPARE(overrideShape(), -1);
}

QTEST_MAIN(tst_CursorGuard)
#include "tst_cursorguard.moc"
