// SPDX-License-Identifier: MIT
// The exception form on an embedded database: errors reach it through the dispatcher, as
// from any handler of the module, and a stand-in for the user answers its modal display.
#include "U_Datamodule_Library.h"
#include "U_Erro.h"
#include "erpfixture.h"
#include "windowdriver.h"

#include "core/error.h"
#include "db/database.h"
#include "db/databaseerror.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/clipboard.h"
#include "ui/messagedialog.h"
#include "ui/widgets/popupmenu.h"
#include "ui/widgets/speedbutton.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <QTextDocument>

#include <memory>

namespace {

// Checks what becomes of an exception thrown in a handler: ui::dispatch catches it, the
// application's exception hook passes it to TF_Erro::Translate, and the form looks up a message in
// the database and shows it modally. A WindowDriver, created before the error is raised, answers
// the display with the handlers given to onDisplay and lists the windows shown. Form, data module
// and application are shared by the tests, so the memo and sMensagemTecnica keep the last error
// until another replaces it. Several tests use that by raising a known error first.
const QString exibida = QStringLiteral("****** Mensagem Exibida ******\r\n");
const QString tecnica = QStringLiteral("****** Mensagem Técnica ******\r\n");
// The reference error: its raw and translated texts differ, so a check can tell which of the two a
// field holds. Its translation doesn't come from the rows initTestCase adds.
const QString invalidNumber = QStringLiteral("ORA-01722: invalid number");
const QString invalidNumberText =
    QStringLiteral("Número inválido: um valor informado não pôde ser convertido em número.");

// Raises `text` inside a handler, as a server error when it has an Oracle code.
void raise(const QString &text)
{
    ui::dispatch(nullptr, [&text] {
        // The five digits after "ORA-" become the code, so "ORA-01722: invalid number" gives 1722.
        // Other texts are thrown as a plain core::Error without a code.
        if (text.startsWith(QLatin1String("ORA-")))
            throw db::DatabaseError(text.mid(4, 5).toInt(), text);
        throw core::Error(text);
    });
}

} // namespace

class tst_Erro : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void marker_data();
    void marker();
    void silentAbortShowsNothing();
    void clipboard_data();
    void clipboard();
    void twoErrorsInARow();
    void errorWhileShownWaitsItsTurn();
    void failingTranslationShowsRawText();
    void enterClosesEscDoesNot_data();
    void enterClosesEscDoesNot();
    void contextMenuOfTheMemo();
    void nonInteractiveRecordsTheMessage();

private:
    int sessionRows();

    ErpFixture m_erp;
    db::ConnectionHandle m_handle = nullptr;
    std::unique_ptr<TDataModule_Library> m_data;
    std::unique_ptr<TF_Erro> m_form;
    // Destroyed first, being declared last: its exception hook uses m_form, which in turn needs
    // the data module and the fixture's session.
    std::unique_ptr<ui::Application> m_application;
};

void tst_Erro::initTestCase()
{
    // The second column is the text looked for in the raw error, the third the message shown for
    // it. The two messages differ in their line breaks: plain LF in one, CR LF and a lone CR in
    // the other.
    m_erp.admin({
        "insert into kavra.erro_mensagem (id, padrao, mensagem) values (1, 'VARIAS_LINHAS', "
        "'Não foi possível gravar.\nVerifique os dados do pedido.\nDepois tente outra vez.')",
        "insert into kavra.erro_mensagem (id, padrao, mensagem) values (2, 'QUEBRAS_MISTAS', "
        "'Um\r\nDois\rTrês')",
    });
    m_handle = m_erp.openSession();
    m_data = std::make_unique<TDataModule_Library>();
    m_data->Database1->setHandle(m_handle);
    m_form = std::make_unique<TF_Erro>();
    m_application = std::make_unique<ui::Application>();
    // From here on an exception thrown inside ui::dispatch ends up in the form.
    m_application->setOnException(
        [this](QObject *sender, const std::exception &error) { m_form->Translate(sender, error); });
}

// The mode and the records are static, so what nonInteractiveRecordsTheMessage leaves behind would
// otherwise reach the tests after it.
void tst_Erro::init()
{
    ui::MessageDialog::setNonInteractive(false);
    ui::MessageDialog::clearRecords();
}

int tst_Erro::sessionRows()
{
    return ErpFixture::rows(m_erp.connection(m_handle),
                            "select count(*) from kavra_fis.inconsistencia_contabilizacao")
        .toInt();
}

void tst_Erro::marker_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<bool>("accounting");
    QTest::newRow("exact marker") << "ORA-20100: CTB_ONLINE: lançamento rejeitado" << true;
    // The marker is found anywhere in the text, even with letters on both sides.
    QTest::newRow("marker inside a word") << "Falha XCTB_ONLINEY" << true;
    QTest::newRow("lower case") << "ORA-20100: ctb_online: lançamento rejeitado" << false;
    QTest::newRow("mixed case") << "Ctb_Online" << false;
    // In an SQL LIKE pattern an underscore would match this blank as well; the marker must be
    // compared literally.
    QTest::newRow("blank instead of the underscore")
        << "ORA-20100: CTB ONLINE: lançamento rejeitado" << false;
}

void tst_Erro::marker()
{
    QFETCH(QString, raw);
    QFETCH(bool, accounting);
    WindowDriver driver;
    // Gives the form a known content, so that the accounting branch can show the marked error left
    // it untouched.
    raise(invalidNumber);
    // One inconsistency of this session, so that the review has something to show.
    m_erp.connection(m_handle).execute(
        "insert into kavra_fis.inconsistencia_contabilizacao (codigo_empresa, chave, especie, documento, "
        "descricao_erro) values (1, '7', 'NF', '123', 'Conta contábil não informada')",
        {});
    // Needed where the form shows the error and the row stays; it also runs when a check fails and
    // returns early.
    const auto cleanUp = qScopeGuard(
        [this] { m_erp.connection(m_handle).execute("delete kavra_fis.inconsistencia_contabilizacao", {}); });

    raise(raw);

    if (accounting) {
        // The marked error opens the list of inconsistencies in place of the exception form.
        QCOMPARE(driver.displays(), QStringList({"F_Erro", "F_ProcessarContabilizacaoInconsistencia"}));
        QCOMPARE(m_form->memoText(), invalidNumberText);
        QCOMPARE(m_form->sMensagemTecnica, invalidNumber);
        // Showing the list uses up the session's rows, whereas the ordinary path in the other
        // branch leaves them.
        QCOMPARE(sessionRows(), 0);
    } else {
        QCOMPARE(driver.displays(), QStringList({"F_Erro", "F_Erro"}));
        // No message matches these texts, so the memo and the technical text both hold the raw
        // one.
        QCOMPARE(m_form->memoText(), raw);
        QCOMPARE(m_form->sMensagemTecnica, raw);
        QCOMPARE(sessionRows(), 1);
    }
}

void tst_Erro::silentAbortShowsNothing()
{
    WindowDriver driver;
    raise(invalidNumber);
    ui::dispatch(nullptr, [] { throw ui::Abort(); });
    // Called directly as well: through the dispatcher alone, the abort might be dropped before it
    // gets to Translate.
    m_form->Translate(nullptr, ui::Abort());
    QCOMPARE(driver.displays(), QStringList({"F_Erro"}));
    QCOMPARE(m_form->memoText(), invalidNumberText);
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

// The copied text has two parts: the message as shown, with its breaks turned into CR LF, and
// after an empty line the raw error, whose own breaks stay as they came.
void tst_Erro::clipboard_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("copied");
    QTest::newRow("one line") << invalidNumber << QStringList{invalidNumberText}
                              << exibida + invalidNumberText + "\r\n\r\n" + tecnica + invalidNumber + "\r\n";
    QTest::newRow("several lines") << "ORA-20001: VARIAS_LINHAS"
                                   << QStringList{"Não foi possível gravar.", "Verifique os dados do pedido.",
                                                  "Depois tente outra vez."}
                                   << exibida +
                                          "Não foi possível gravar.\r\nVerifique os dados do "
                                          "pedido.\r\nDepois tente outra vez.\r\n\r\n" +
                                          tecnica + "ORA-20001: VARIAS_LINHAS\r\n";
    // CR LF counts as one break, not two, so "Um\r\nDois\rTrês" gives three lines.
    QTest::newRow("CR LF and CR as line breaks")
        << "ORA-20001: QUEBRAS_MISTAS" << QStringList{"Um", "Dois", "Três"}
        << exibida + "Um\r\nDois\r\nTrês\r\n\r\n" + tecnica + "ORA-20001: QUEBRAS_MISTAS\r\n";
    QTest::newRow("unknown text passes through, its raw form kept")
        << "Falha sem código\nna segunda linha" << QStringList{"Falha sem código", "na segunda linha"}
        << exibida + "Falha sem código\r\nna segunda linha\r\n\r\n" + tecnica +
               "Falha sem código\nna segunda linha\r\n";
    // An error without text still opens the window and copies both headings.
    QTest::newRow("empty text: empty message")
        << QString() << QStringList{QString()} << exibida + "\r\n\r\n" + tecnica + "\r\n";
}

void tst_Erro::clipboard()
{
    QFETCH(QString, raw);
    QFETCH(QStringList, lines);
    QFETCH(QString, copied);
    // A known text to start from, so a copy that did nothing would show up as "antes".
    ui::Clipboard::setText("antes");
    WindowDriver driver;
    QStringList shownLines;
    // Runs while raise() below is still waiting for the modal window, so the locals captured by
    // reference are alive.
    driver.onDisplay("F_Erro", [&](QWidget &window) {
        auto &form = static_cast<TF_Erro &>(window);
        shownLines = form.Memo1->toPlainText().split('\n');
        // Lines must be real paragraphs of the memo; toPlainText alone would not tell them from
        // soft line breaks.
        QCOMPARE(form.Memo1->document()->blockCount(), lines.size());
        if (lines.size() == 3)
            WindowDriver::saveShot(form, "erro.png");
        form.Copiarinformaestcnicas1->trigger();
    });
    raise(raw);
    QCOMPARE(driver.displays(), QStringList({"F_Erro"}));
    QCOMPARE(shownLines, lines);
    QCOMPARE(ui::Clipboard::text(), copied);
}

void tst_Erro::twoErrorsInARow()
{
    WindowDriver driver;
    raise(invalidNumber);
    // Registered after the first error has been shown, so it acts on the second display.
    driver.onDisplay(
        "F_Erro", [](QWidget &window) { static_cast<TF_Erro &>(window).Copiarinformaestcnicas1->trigger(); });
    raise("ORA-20001: VARIAS_LINHAS");
    QCOMPARE(driver.displays(), QStringList({"F_Erro", "F_Erro"}));
    QCOMPARE(m_form->sMensagemTecnica, QString("ORA-20001: VARIAS_LINHAS"));
    const QString copied = ui::Clipboard::text();
    // Nothing of the first error may remain in the copy, neither its raw form nor its translation.
    QVERIFY2(!copied.contains(invalidNumber) && !copied.contains(invalidNumberText), qPrintable(copied));
    QVERIFY(copied.contains("Verifique os dados do pedido.\r\n"));
}

// Errors raised while the window is up are queued, not shown on top. With the number error on
// display, the first VARIAS_LINHAS waits, the number error is dropped as already shown and the
// second VARIAS_LINHAS as already waiting, which leaves one pending. The two handlers serve the
// displays in the order they were registered.
void tst_Erro::errorWhileShownWaitsItsTurn()
{
    WindowDriver driver;
    QStringList shown;
    QList<QPoint> centres;
    // A count can't be -1, so this value left at the end would mean the first handler never ran.
    int waiting = -1;
    driver.onDisplay("F_Erro", [&](QWidget &window) {
        auto &form = static_cast<TF_Erro &>(window);
        shown << form.memoText();
        centres << form.geometry().center();
        // Errors of handlers that run while the window is up: one new, one already shown,
        // one already waiting.
        raise("ORA-20001: VARIAS_LINHAS");
        raise(invalidNumber);
        raise("ORA-20001: VARIAS_LINHAS");
        waiting = form.pendingCount();
        // The nested calls to raise have returned with the first error still on screen and its
        // text unchanged.
        QVERIFY(form.isVisible());
        QCOMPARE(form.memoText(), invalidNumberText);
    });
    driver.onDisplay("F_Erro", [&](QWidget &window) {
        auto &form = static_cast<TF_Erro &>(window);
        shown << form.memoText();
        centres << form.geometry().center();
        form.Copiarinformaestcnicas1->trigger();
    });
    // Returns only after the waiting error has been displayed too, so both handlers have run by
    // the next line.
    raise(invalidNumber);
    QCOMPARE(waiting, 1);
    QCOMPARE(driver.displays(), QStringList({"F_Erro", "F_Erro"}));
    QCOMPARE(shown,
             QStringList({invalidNumberText, "Não foi possível gravar.\r\nVerifique os dados do pedido.\r\n"
                                             "Depois tente outra vez."}));
    QCOMPARE(m_form->pendingCount(), 0);
    // Both in the middle of the screen, the one that waited too.
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    QCOMPARE(centres.size(), 2);
    // Two pixels are allowed because centres in whole pixels are rounded when a width or height is
    // even.
    for (const QPoint &centre : std::as_const(centres))
        QVERIFY2((centre - middle).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    QVERIFY(ui::Clipboard::text().endsWith(tecnica + "ORA-20001: VARIAS_LINHAS\r\n"));
    // The window is free again for the next error.
    raise("Falha seguinte");
    QCOMPARE(driver.displays().size(), 3);
}

// When the lookup itself fails, that failure must not raise a second window: the raw error is
// shown in place of the translation and the reason is added to the technical text on a line of its
// own.
void tst_Erro::failingTranslationShowsRawText()
{
    // Without the host's handle the data module has no connection to ask.
    m_data->Database1->setHandle(nullptr);
    // The other tests need the connection, so the handle is adopted again even if a check fails.
    const auto restore = qScopeGuard([this] { m_data->Database1->setHandle(m_handle); });
    WindowDriver driver;
    QString copied;
    driver.onDisplay("F_Erro", [&](QWidget &window) {
        static_cast<TF_Erro &>(window).Copiarinformaestcnicas1->trigger();
        copied = ui::Clipboard::text();
    });
    raise(invalidNumber);
    QCOMPARE(driver.displays(), QStringList({"F_Erro"}));
    QCOMPARE(m_form->memoText(), invalidNumber);
    QVERIFY2(m_form->sMensagemTecnica.startsWith(invalidNumber + "\r\n(Falha ao traduzir a mensagem: "),
             qPrintable(m_form->sMensagemTecnica));
    QVERIFY(copied.startsWith(exibida + invalidNumber + "\r\n\r\n" + tecnica + invalidNumber + "\r\n(Falha"));
}

void tst_Erro::enterClosesEscDoesNot_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    // The keypad's Enter is a key code of its own in Qt, so handling Return alone would miss it.
    QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
}

void tst_Erro::enterClosesEscDoesNot()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    WindowDriver driver;
    // Both flags start at the value that fails the test, so a handler that never ran can't pass
    // for a success.
    bool openAfterEsc = false;
    bool openAfterEnter = true;
    driver.onDisplay("F_Erro", [&](QWidget &window) {
        auto &form = static_cast<TF_Erro &>(window);
        form.activateWindow();
        // With the focus in the memo the keys go to the text editor first, the place where Enter
        // could be taken as typing.
        form.Memo1->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Esc has to be tried first, since Enter closes the window.
        QTest::keyClick(form.Memo1, Qt::Key_Escape);
        openAfterEsc = form.isVisible();
        QTest::keyClick(form.Memo1, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        openAfterEnter = form.isVisible();
    });
    raise(invalidNumber);
    QVERIFY(openAfterEsc);
    QVERIFY(!openAfterEnter);
    QCOMPARE(m_form->memoText(), invalidNumberText);
}

void tst_Erro::contextMenuOfTheMemo()
{
    WindowDriver driver;
    QStringList items;
    driver.onDisplay("F_Erro", [&](QWidget &window) {
        auto &form = static_cast<TF_Erro &>(window);
        const QPoint at(10, 10);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, form.Memo1->viewport()->mapToGlobal(at));
        // Sent to the viewport, the child widget that receives mouse and menu events in a Qt
        // scroll area. The menu opens without blocking, so its items can be read straight away.
        QApplication::sendEvent(form.Memo1->viewport(), &click);
        QVERIFY(form.PopupMenu1->isVisible());
        for (QAction *action : form.PopupMenu1->actions())
            items << action->text() + "|" + action->shortcut().toString();
        // Closed by hand, as no item was chosen that would have closed it.
        form.PopupMenu1->close();
        form.Copiarinformaestcnicas1->trigger();
    });
    raise("Falha no menu");
    QCOMPARE(items, QStringList({"Copiar informações técnicas|", "Fechar|Return"}));
    QCOMPARE(ui::Clipboard::text(), exibida + "Falha no menu\r\n\r\n" + tecnica + "Falha no menu\r\n");
}

// With nobody to answer, messages are recorded in order and no window opens. Translation still
// takes place, and sMensagemTecnica still follows the latest error.
void tst_Erro::nonInteractiveRecordsTheMessage()
{
    ui::MessageDialog::setNonInteractive(true);
    WindowDriver driver;
    raise("ORA-20001: VARIAS_LINHAS");
    raise(invalidNumber);
    QVERIFY(driver.displays().isEmpty());
    const QList<ui::MessageDialog::Record> records = ui::MessageDialog::takeRecords();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).kind, ui::MessageDialog::Error);
    QCOMPARE(records.at(0).text,
             QString("Não foi possível gravar.\r\nVerifique os dados do pedido.\r\nDepois tente outra vez."));
    QCOMPARE(records.at(1).text, invalidNumberText);
    QCOMPARE(m_form->sMensagemTecnica, invalidNumber);
}

QTEST_MAIN(tst_Erro)
#include "tst_erro.moc"
