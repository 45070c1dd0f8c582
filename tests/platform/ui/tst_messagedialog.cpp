// SPDX-License-Identifier: MIT
// Message dialogs: captions in the active language, default and escape buttons, and the
// non-interactive mode that answers and records.
#include "ui/messagedialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

using MD = ui::MessageDialog;

class tst_MessageDialog : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void badLanguageReadsAsPortuguese();
    void defaultAndEscape_data();
    void defaultAndEscape();
    void nonInteractiveRecords();
    void interactiveBoxIsTranslated_data();
    void interactiveBoxIsTranslated();
    void closedBoxAnswersEscape();
    void boxOpensOverItsOwner_data();
    void boxOpensOverItsOwner();
};

void tst_MessageDialog::cleanup()
{
    MD::setNonInteractive(false);
    MD::clearRecords();
    MD::setLanguage(1);
}

void tst_MessageDialog::badLanguageReadsAsPortuguese()
{
    MD::setLanguage(2);
    QCOMPARE(MD::language(), 2);
    MD::setLanguage(9);
    QCOMPARE(MD::language(), 1);
    QCOMPARE(MD::caption(MD::Cancel, 0), "Cancelar");
}

void tst_MessageDialog::defaultAndEscape_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("escapeButton");
    QTest::newRow("ok") << int(MD::Ok) << int(MD::Ok) << int(MD::Ok);
    QTest::newRow("yes no") << int(MD::Yes | MD::No) << int(MD::Yes) << int(MD::No);
    QTest::newRow("yes no cancel") << int(MD::Yes | MD::No | MD::Cancel) << int(MD::Yes) << int(MD::Cancel);
    QTest::newRow("ok cancel") << int(MD::Ok | MD::Cancel) << int(MD::Ok) << int(MD::Cancel);
    QTest::newRow("abort retry ignore")
        << int(MD::Abort | MD::Retry | MD::Ignore) << int(MD::Retry) << int(MD::NoButton);
    QTest::newRow("ignore only") << int(MD::Ignore) << int(MD::Ignore) << int(MD::NoButton);
}

void tst_MessageDialog::defaultAndEscape()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, escapeButton);
    QCOMPARE(int(MD::defaultButton(MD::Buttons(buttons))), defaultButton);
    QCOMPARE(int(MD::escapeButton(MD::Buttons(buttons))), escapeButton);
}

void tst_MessageDialog::nonInteractiveRecords()
{
    MD::setNonInteractive(true);
    MD::warning("Data inicial inválida.");
    QCOMPARE(MD::question("Continuar?"), MD::Yes);
    MD::information("Pronto.");
    const auto records = MD::takeRecords();
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0].text, "Data inicial inválida.");
    QCOMPARE(records[0].kind, MD::Warning);
    QCOMPARE(records[0].answer, MD::Ok);
    QCOMPARE(records[1].kind, MD::Confirmation);
    QCOMPARE(records[1].answer, MD::Yes);
    QCOMPARE(records[2].kind, MD::Information);
    QCOMPARE(MD::records().size(), 0);
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_MessageDialog::interactiveBoxIsTranslated_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("captions"); // sorted
    QTest::addColumn<QString>("defaultCaption");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("answer");
    const int yesNoCancel = MD::Yes | MD::No | MD::Cancel;
    const int abortRetryIgnore = MD::Abort | MD::Retry | MD::Ignore;
    const int toAll = MD::All | MD::NoToAll | MD::YesToAll | MD::Help;
    struct Language
    {
        const char *name;
        int number;
        QStringList titles;           // warning, error, information, confirmation
        QStringList yesNoCancel;      // sorted
        QStringList abortRetryIgnore; // sorted
        QStringList toAll;            // sorted
        QString yes, no, retry, all, noToAll;
    };
    const Language languages[] = {
        {"Portuguese",
         1,
         {"Aviso", "Erro", "Informação", "Confirmação"},
         {"&Não", "&Sim", "Cancelar"},
         {"&Anular", "&Ignorar", "&Repetir"},
         {"&Todos", "A&juda", "N&ão para todos", "Sim para t&odos"},
         "&Sim",
         "&Não",
         "&Repetir",
         "&Todos",
         "N&ão para todos"},
        {"Spanish",
         2,
         {"Advertencia", "Error", "Información", "Confirmar"},
         {"&No", "&Sí", "Cancelar"},
         {"&Abortar", "&Pasar por alto", "&Reintente"},
         {"&Ayudar", "&Todo", "N&o a todo", "Sí &a todo"},
         "&Sí",
         "&No",
         "&Reintente",
         "&Todo",
         "N&o a todo"},
        {"English",
         3,
         {"Warning", "Error", "Information", "Confirm"},
         {"&No", "&Yes", "Cancel"},
         {"&Abort", "&Ignore", "&Retry"},
         {"&All", "&Help", "N&o to All", "Yes to &All"},
         "&Yes",
         "&No",
         "&Retry",
         "&All",
         "N&o to All"},
    };
    for (const Language &l : languages) {
        QTest::addRow("%s, warning: yes, no, cancel", l.name)
            << l.number << int(MD::Warning) << yesNoCancel << l.titles[0] << l.yesNoCancel << l.yes << l.no
            << int(MD::No);
        QTest::addRow("%s, error: abort, retry, ignore", l.name)
            << l.number << int(MD::Error) << abortRetryIgnore << l.titles[1] << l.abortRetryIgnore << l.retry
            << l.retry << int(MD::Retry);
        QTest::addRow("%s, information: ok", l.name)
            << l.number << int(MD::Information) << int(MD::Ok) << l.titles[2] << QStringList{"OK"} << "OK"
            << "OK" << int(MD::Ok);
        QTest::addRow("%s, confirmation: all, no to all, yes to all, help", l.name)
            << l.number << int(MD::Confirmation) << toAll << l.titles[3] << l.toAll << l.all << l.noToAll
            << int(MD::NoToAll);
    }
}

// What the user sees and what a click answers, in each of the session's languages.
void tst_MessageDialog::interactiveBoxIsTranslated()
{
    QFETCH(int, language);
    QFETCH(int, kind);
    QFETCH(int, buttons);
    QFETCH(QString, title);
    QFETCH(QStringList, captions);
    QFETCH(QString, defaultCaption);
    QFETCH(QString, click);
    QFETCH(int, answer);
    MD::setLanguage(language);
    QString shownTitle;
    QStringList shownButtons;
    QString defaultText;
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            if (modal)
                modal->close();
            return;
        }
        shownTitle = box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            shownButtons << b->text();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == click)
                b->click();
    });
    const MD::Button given = MD::show("Excluir?", MD::Kind(kind), MD::Buttons(buttons));
    QCOMPARE(shownTitle, title);
    shownButtons.sort();
    QCOMPARE(shownButtons, captions);
    QCOMPARE(defaultText, defaultCaption);
    QCOMPARE(int(given), answer);
    QCOMPARE(MD::records().size(), 0);
}

void tst_MessageDialog::closedBoxAnswersEscape()
{
    QTimer::singleShot(0, this, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            box->close();
    });
    QCOMPARE(MD::show("Salvar?", MD::Confirmation, MD::Yes | MD::No | MD::Cancel), MD::Cancel);
}

void tst_MessageDialog::boxOpensOverItsOwner_data()
{
    QTest::addColumn<bool>("parentShown"); // the parent is the window on the screen
    QTest::addColumn<bool>("activeShown"); // another window on the screen is the active one
    QTest::addColumn<QString>("over");     // "window", "active" or "screen"
    QTest::newRow("its parent's window") << true << false << "window";
    // A form that exports through a helper form it never shows.
    QTest::newRow("hidden parent, the active window") << false << true << "active";
    QTest::newRow("nothing on the screen") << false << false << "screen";
}

// The box opens centred over whatever the user is looking at, and its title bar has room for
// the whole title.
void tst_MessageDialog::boxOpensOverItsOwner()
{
    QFETCH(bool, parentShown);
    QFETCH(bool, activeShown);
    QFETCH(QString, over);
    QWidget window;
    window.setGeometry(300, 200, 400, 300);
    QWidget hidden;
    hidden.setGeometry(0, 0, 100, 100);
    QWidget active;
    active.setGeometry(60, 60, 300, 220);
    if (parentShown)
        window.show();
    if (activeShown) {
        active.show();
        QApplication::setActiveWindow(&active);
        QVERIFY(QTest::qWaitForWindowActive(&active));
    }
    QWidget *parent = parentShown ? &window : &hidden;

    const QString title = ".:: Processo Concluído com Sucesso ::.";
    QRect geometry;
    int titleRoom = 0;
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        geometry = box->frameGeometry();
        QFont bold = box->font();
        bold.setBold(true);
        titleRoom = box->width() - QFontMetrics(bold).horizontalAdvance(box->windowTitle());
        box->close();
    });
    MD::showTitled(title, "Exportação concluída!", MD::Confirmation, MD::Yes | MD::No, parent);
    QVERIFY(geometry.isValid());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint centre = over == "window"   ? window.frameGeometry().center()
                          : over == "active" ? active.frameGeometry().center()
                                             : screen.center();
    QVERIFY2((geometry.center() - centre).manhattanLength() < 60,
             qPrintable(QStringLiteral("box centred at %1,%2, expected near %3,%4")
                            .arg(geometry.center().x())
                            .arg(geometry.center().y())
                            .arg(centre.x())
                            .arg(centre.y())));
    QVERIFY2(titleRoom >= 100, qPrintable(QString::number(titleRoom)));
}

QTEST_MAIN(tst_MessageDialog)
#include "tst_messagedialog.moc"
