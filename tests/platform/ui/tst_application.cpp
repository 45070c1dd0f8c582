// SPDX-License-Identifier: MIT
// The module's application object: the dispatcher every handler runs through, the exception
// event, and ownership of forms.
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/messagedialog.h"

#include "core/error.h"

#include <QPushButton>
#include <QTest>

#include <stdexcept>

class tst_Application : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void abortShowsNothing();
    void exceptionReachesEvent_data();
    void exceptionReachesEvent();
    void withoutEventShowsErrorBox();
    void eventThatThrowsFallsBackToErrorBox();
    void eventMayAbort();
    void dispatchWithoutApplication();
    void beforeActionOncePerAction();
    void beforeActionMayEndTheAction_data();
    void beforeActionMayEndTheAction();
    void boundHandlerRunsThroughDispatcher();
    void createFormStoresGlobal();
    void formsDieWithApplication();
    void instance();
};

namespace {

struct Seen
{
    QObject *sender = nullptr;
    QString text;
    int calls = 0;
};

ui::Application::ExceptionEvent recorder(Seen &seen)
{
    return [&seen](QObject *sender, const std::exception &error) {
        seen.sender = sender;
        seen.text = ui::exceptionMessage(error);
        ++seen.calls;
    };
}

} // namespace

void tst_Application::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
}

void tst_Application::init()
{
    ui::MessageDialog::clearRecords();
}

void tst_Application::abortShowsNothing()
{
    ui::Application app;
    Seen seen;
    app.setOnException(recorder(seen));
    bool after = false;
    app.run(this, [&] {
        throw ui::Abort();
        after = true;
    });
    QVERIFY(!after);
    QCOMPARE(seen.calls, 0);
    QCOMPARE(ui::MessageDialog::records().size(), 0);
}

void tst_Application::exceptionReachesEvent_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("platform error") << 0 << "ORA-01722: número inválido";
    QTest::newRow("standard exception") << 1 << "vector::at";
    QTest::newRow("anything else") << 2 << "Unknown exception";
}

void tst_Application::exceptionReachesEvent()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    ui::Application app;
    Seen seen;
    app.setOnException(recorder(seen));
    app.run(this, [&] {
        if (kind == 0)
            throw core::Error(text);
        if (kind == 1)
            throw std::out_of_range("vector::at");
        throw 42;
    });
    QCOMPARE(seen.calls, 1);
    QCOMPARE(seen.sender, this);
    QCOMPARE(seen.text, text);
    QCOMPARE(ui::MessageDialog::records().size(), 0);
}

// The hook runs before the outermost handler of an action only: a handler run within another
// (a modal window's, a field's exit during a click) is part of the same action.
void tst_Application::beforeActionOncePerAction()
{
    ui::Application app;
    QStringList seen;
    ui::setBeforeAction([&] { seen << "check"; });
    app.run(this, [&] {
        seen << "click";
        ui::dispatch(this, [&] { seen << "inner"; });
        app.run(this, [&] { seen << "inner"; });
    });
    ui::dispatch(this, [&] { seen << "key"; });
    ui::setBeforeAction({});
    app.run(this, [&] { seen << "after"; });
    QCOMPARE(seen, QStringList({"check", "click", "inner", "inner", "check", "key", "after"}));
}

void tst_Application::beforeActionMayEndTheAction_data()
{
    QTest::addColumn<bool>("abort");
    QTest::addColumn<int>("events"); // calls of the exception event
    QTest::newRow("silent abort") << true << 0;
    QTest::newRow("an error") << false << 1;
}

void tst_Application::beforeActionMayEndTheAction()
{
    QFETCH(bool, abort);
    QFETCH(int, events);
    ui::Application app;
    Seen seen;
    app.setOnException(recorder(seen));
    ui::setBeforeAction([abort] {
        if (abort)
            throw ui::Abort();
        throw core::Error("A conexão caiu");
    });
    bool ran = false;
    app.run(this, [&] { ran = true; });
    ui::setBeforeAction({});
    QVERIFY(!ran);
    QCOMPARE(seen.calls, events);
    if (events)
        QCOMPARE(seen.text, "A conexão caiu");
    // The next action is an outermost one again.
    app.run(this, [&] { ran = true; });
    QVERIFY(ran);
}

void tst_Application::withoutEventShowsErrorBox()
{
    ui::Application app;
    QVERIFY(!app.hasOnException());
    app.run(this, [] { throw core::Error("Falhou"); });
    const auto records = ui::MessageDialog::records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].text, "Falhou");
    QCOMPARE(records[0].kind, ui::MessageDialog::Error);
    QCOMPARE(records[0].answer, ui::MessageDialog::Ok);
}

void tst_Application::eventThatThrowsFallsBackToErrorBox()
{
    ui::Application app;
    app.setOnException([](QObject *, const std::exception &) { throw core::Error("Tradução falhou"); });
    app.run(this, [] { throw core::Error("Original"); });
    const auto records = ui::MessageDialog::records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records[0].text, "Tradução falhou");
}

void tst_Application::eventMayAbort()
{
    ui::Application app;
    app.setOnException([](QObject *, const std::exception &) { throw ui::Abort(); });
    app.run(this, [] { throw core::Error("Original"); });
    QCOMPARE(ui::MessageDialog::records().size(), 0);
}

void tst_Application::dispatchWithoutApplication()
{
    QVERIFY(!ui::Application::instance());
    ui::dispatch(this, [] { throw ui::Abort(); });
    QCOMPARE(ui::MessageDialog::records().size(), 0);
    ui::dispatch(this, [] { throw core::Error("Sem aplicação"); });
    QCOMPARE(ui::MessageDialog::records().size(), 1);
    QCOMPARE(ui::MessageDialog::records()[0].text, "Sem aplicação");
}

void tst_Application::boundHandlerRunsThroughDispatcher()
{
    ui::Application app;
    Seen seen;
    app.setOnException(recorder(seen));
    QPushButton button;
    ui::bindHandler(&button, &QPushButton::clicked, &button, [] { throw core::Error("No clique"); });
    button.click(); // would terminate the test if the exception reached Qt
    QCOMPARE(seen.calls, 1);
    QCOMPARE(seen.sender, &button);
    QCOMPARE(seen.text, "No clique");
}

void tst_Application::createFormStoresGlobal()
{
    ui::Application app;
    QPointer<QWidget> global;
    QWidget *raw = nullptr;
    QWidget *form = app.createForm<QWidget>(global);
    QCOMPARE(global.data(), form);
    QVERIFY(!form->parent());
    QWidget *second = app.createForm<QWidget>(raw);
    QCOMPARE(raw, second);
    delete form; // a form freed early is simply no longer owned
    QVERIFY(global.isNull());
}

void tst_Application::formsDieWithApplication()
{
    QPointer<QWidget> form;
    QPointer<QObject> component;
    QPointer<QWidget> window;
    {
        ui::Application app;
        app.createForm<QWidget>(form);
        component = new QObject;
        app.own(component);
        window = app.handleWindow();
        QCOMPARE(app.handleWindow(), window.data());
        QVERIFY(window->isHidden());
        QCOMPARE(component->parent(), &app);
    }
    QVERIFY(form.isNull());
    QVERIFY(component.isNull());
    QVERIFY(window.isNull());
}

void tst_Application::instance()
{
    QVERIFY(!ui::Application::instance());
    {
        ui::Application app;
        QCOMPARE(ui::Application::instance(), &app);
    }
    QVERIFY(!ui::Application::instance());
}

QTEST_MAIN(tst_Application)
#include "tst_application.moc"
