// SPDX-License-Identifier: MIT
// The figures of a viewer's page that open: marked under the pointer, opened by a double-click
// or by Enter under the keyboard cursor, which the arrow keys move. Over the report engine's
// fixture (tests/support/reportfixture.h).
#include "reportfixture.h"

#include "report/linkcursor.h"
#include "report/viewer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

using fixture::Fixture;

namespace {

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButton button = Qt::NoButton)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class tst_LinkCursor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void inactiveUntilTold();
    void pointerMarksWhatOpens();
    void doubleClickOpensTheFigure();
    void arrowsMoveTheCursorAndEnterOpens();
    void anotherPageForgetsTheCursor();

private:
    // The index of the `n`th item of the current page printed by `source`.
    int item(const QString &source, int n = 0);
    QStringList opened(const QSignalSpy &spy) const;

    std::unique_ptr<Fixture> m_fixture;
    std::unique_ptr<report::Viewer> m_viewer;
    report::LinkCursor *m_cursor = nullptr;
};

void tst_LinkCursor::init()
{
    m_fixture = std::make_unique<Fixture>();
    m_viewer = std::make_unique<report::Viewer>();
    m_viewer->resize(900, 700);
    m_viewer->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_viewer.get()));
    m_viewer->setReport(&m_fixture->report);
    m_viewer->printToDevices();
    m_cursor = new report::LinkCursor(m_viewer.get());
}

void tst_LinkCursor::cleanup()
{
    m_viewer.reset();
    m_fixture.reset();
}

int tst_LinkCursor::item(const QString &source, int n)
{
    const report::Page &page = m_cursor->page();
    for (size_t i = 0; i < page.items.size(); ++i)
        if (m_viewer->pages()->source(page.items[i].source) == source && n-- == 0)
            return int(i);
    return -1;
}

QStringList tst_LinkCursor::opened(const QSignalSpy &spy) const
{
    QStringList out;
    for (const QList<QVariant> &signal : spy) {
        const auto link = signal.at(0).value<report::PageLink>();
        QStringList values;
        for (const QVariant &v : link.values)
            values << v.toString();
        out << link.band + QLatin1Char('[') + values.join(QLatin1Char(',')) + QStringLiteral("] ") +
                   signal.at(1).toString();
    }
    return out;
}

void tst_LinkCursor::inactiveUntilTold()
{
    QSignalSpy spy(m_cursor, &report::LinkCursor::activated);
    const int value = item(QStringLiteral("detail/fldValor"));
    QVERIFY(value >= 0);
    const QPoint at = m_cursor->itemRect(value).center();
    sendMouse(m_viewer->viewport(), QEvent::MouseMove, at);
    QCOMPARE(m_cursor->hovered(), -1);
    QCOMPARE(m_viewer->viewport()->cursor().shape(), Qt::ArrowCursor);
    sendMouse(m_viewer->viewport(), QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!m_cursor->setCurrent(value));
    QCOMPARE(m_viewer->focusPolicy(), Qt::ClickFocus);
}

void tst_LinkCursor::pointerMarksWhatOpens()
{
    // Only the agents' subtotals open here.
    m_cursor->setAccept(
        [](const report::PageLink &link) { return link.band == QLatin1String("groupFooter[AGENTE]"); });
    const int sum = item(QStringLiteral("groupFooter[AGENTE]/somaValorAgente"));
    const int line = item(QStringLiteral("detail/fldValor"));
    const int title = item(QStringLiteral("header/lblTitulo"));
    QVERIFY(sum >= 0 && line >= 0 && title >= 0);
    sendMouse(m_viewer->viewport(), QEvent::MouseMove, m_cursor->itemRect(sum).center());
    QCOMPARE(m_cursor->hovered(), sum);
    QCOMPARE(m_viewer->viewport()->cursor().shape(), Qt::PointingHandCursor);
    for (const int other : {line, title}) {
        sendMouse(m_viewer->viewport(), QEvent::MouseMove, m_cursor->itemRect(other).center());
        QCOMPARE(m_cursor->hovered(), -1);
        QCOMPARE(m_viewer->viewport()->cursor().shape(), Qt::ArrowCursor);
    }
    sendMouse(m_viewer->viewport(), QEvent::MouseMove, m_cursor->itemRect(sum).center());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(m_viewer->viewport(), &leave);
    QCOMPARE(m_cursor->hovered(), -1);
}

void tst_LinkCursor::doubleClickOpensTheFigure()
{
    m_cursor->setAccept([](const report::PageLink &) { return true; });
    QSignalSpy spy(m_cursor, &report::LinkCursor::activated);
    const int second = item(QStringLiteral("detail/fldValor"), 1);
    sendMouse(m_viewer->viewport(), QEvent::MouseButtonDblClick, m_cursor->itemRect(second).center(),
              Qt::LeftButton);
    QCOMPARE(opened(spy), QStringList{"detail[1,10 Ana] 100,25"});
    QCOMPARE(m_cursor->current(), second);
    // Between two figures, nothing.
    const QRect a = m_cursor->itemRect(second);
    sendMouse(m_viewer->viewport(), QEvent::MouseButtonDblClick, QPoint(a.right() + 40, a.bottom() + 200),
              Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

void tst_LinkCursor::arrowsMoveTheCursorAndEnterOpens()
{
    m_cursor->setAccept([](const report::PageLink &link) { return link.band == QLatin1String("detail"); });
    QSignalSpy spy(m_cursor, &report::LinkCursor::activated);
    // The keyboard reaches the page.
    QCOMPARE(m_viewer->focusPolicy(), Qt::StrongFocus);
    m_viewer->setFocus();
    // From nowhere, the first figure of the page: the first line's team.
    QTest::keyClick(m_viewer.get(), Qt::Key_Down);
    QCOMPARE(m_cursor->current(), item(QStringLiteral("detail/fldEquipe")));
    QTest::keyClick(m_viewer.get(), Qt::Key_Right); // agent
    QTest::keyClick(m_viewer.get(), Qt::Key_Right); // the line's note
    QTest::keyClick(m_viewer.get(), Qt::Key_Right); // value
    QCOMPARE(m_cursor->current(), item(QStringLiteral("detail/fldValor")));
    QTest::keyClick(m_viewer.get(), Qt::Key_Down); // the same column, one line down
    QCOMPARE(m_cursor->current(), item(QStringLiteral("detail/fldValor"), 1));
    QTest::keyClick(m_viewer.get(), Qt::Key_Right);
    QCOMPARE(m_cursor->current(), item(QStringLiteral("detail/fldComissao"), 1));
    QTest::keyClick(m_viewer.get(), Qt::Key_Right); // nothing further right: it stays
    QCOMPARE(m_cursor->current(), item(QStringLiteral("detail/fldComissao"), 1));
    QTest::keyClick(m_viewer.get(), Qt::Key_Return);
    QCOMPARE(opened(spy), QStringList{"detail[1,10 Ana] 1,00"});
    QTest::keyClick(m_viewer.get(), Qt::Key_Up);
    QTest::keyClick(m_viewer.get(), Qt::Key_Enter);
    QCOMPARE(opened(spy).last(), QStringLiteral("detail[1,10 Ana] 12,35"));
}

void tst_LinkCursor::anotherPageForgetsTheCursor()
{
    // A listing of several pages.
    fixture::Rows rows;
    for (int i = 0; i < 80; ++i)
        rows.append(fixture::row(1 + i / 20, QStringLiteral("%1 Agente").arg(i / 20), 20, i, 0.01));
    m_viewer->setReport(nullptr);
    m_fixture.reset(); // one fake server at a time
    m_fixture = std::make_unique<Fixture>(rows);
    m_viewer->setReport(&m_fixture->report);
    m_viewer->printToDevices();
    m_cursor->setAccept([](const report::PageLink &) { return true; });
    QVERIFY(m_cursor->setCurrent(item(QStringLiteral("detail/fldValor"))));
    QVERIFY(m_viewer->pageCount() > 1);
    m_viewer->nextPage();
    QCOMPARE(m_cursor->current(), -1);
    QSignalSpy spy(m_cursor, &report::LinkCursor::activated);
    QVERIFY(!m_cursor->activateCurrent());
    QCOMPARE(spy.count(), 0);
}

QTEST_MAIN(tst_LinkCursor)
#include "tst_linkcursor.moc"
