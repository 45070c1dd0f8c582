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
    void titles_data();
    void titles();
    void captions_data();
    void captions();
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

void tst_MessageDialog::titles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("warning") << int(MD::Warning) << QStringList{"Aviso", "Advertencia", "Warning"};
    QTest::newRow("error") << int(MD::Error) << QStringList{"Erro", "Error", "Error"};
    QTest::newRow("information") << int(MD::Information)
                                 << QStringList{"Informação", "Información", "Information"};
    QTest::newRow("confirm") << int(MD::Confirmation) << QStringList{"Confirmação", "Confirmar", "Confirm"};
}

void tst_MessageDialog::titles()
{
    QFETCH(int, kind);
    QFETCH(QStringList, texts);
    for (int language = 1; language <= 3; ++language)
        QCOMPARE(MD::title(MD::Kind(kind), language), texts[language - 1]);
}

void tst_MessageDialog::captions_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("yes") << int(MD::Yes) << QStringList{"&Sim", "&Sí", "&Yes"};
    QTest::newRow("no") << int(MD::No) << QStringList{"&Não", "&No", "&No"};
    QTest::newRow("ok") << int(MD::Ok) << QStringList{"OK", "OK", "OK"};
    QTest::newRow("cancel") << int(MD::Cancel) << QStringList{"Cancelar", "Cancelar", "Cancel"};
    QTest::newRow("abort") << int(MD::Abort) << QStringList{"&Anular", "&Abortar", "&Abort"};
    QTest::newRow("retry") << int(MD::Retry) << QStringList{"&Repetir", "&Reintente", "&Retry"};
    QTest::newRow("ignore") << int(MD::Ignore) << QStringList{"&Ignorar", "&Pasar por alto", "&Ignore"};
    QTest::newRow("all") << int(MD::All) << QStringList{"&Todos", "&Todo", "&All"};
    QTest::newRow("no to all") << int(MD::NoToAll)
                               << QStringList{"N&ão para todos", "N&o a todo", "N&o to All"};
    QTest::newRow("yes to all") << int(MD::YesToAll)
                                << QStringList{"Sim para t&odos", "Sí &a todo", "Yes to &All"};
    QTest::newRow("help") << int(MD::Help) << QStringList{"A&juda", "&Ayudar", "&Help"};
}

void tst_MessageDialog::captions()
{
    QFETCH(int, button);
    QFETCH(QStringList, texts);
    for (int language = 1; language <= 3; ++language)
        QCOMPARE(MD::caption(MD::Button(button), language), texts[language - 1]);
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
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("buttons"); // sorted
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("no");
    QTest::newRow("Portuguese") << 1 << "Aviso" << QStringList({"&Não", "&Sim", "Cancelar"}) << "&Sim"
                                << "&Não";
    QTest::newRow("Spanish") << 2 << "Advertencia" << QStringList({"&No", "&Sí", "Cancelar"}) << "&Sí"
                             << "&No";
    QTest::newRow("English") << 3 << "Warning" << QStringList({"&No", "&Yes", "Cancel"}) << "&Yes"
                             << "&No";
}

void tst_MessageDialog::interactiveBoxIsTranslated()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QStringList, buttons);
    QFETCH(QString, yes);
    QFETCH(QString, no);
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
            if (b->text() == no)
                b->click();
    });
    const MD::Button answer = MD::show("Excluir?", MD::Warning, MD::Yes | MD::No | MD::Cancel);
    QCOMPARE(shownTitle, title);
    shownButtons.sort();
    QCOMPARE(shownButtons, buttons);
    QCOMPARE(defaultText, yes);
    QCOMPARE(answer, MD::No);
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
