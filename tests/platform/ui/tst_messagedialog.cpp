// SPDX-License-Identifier: MIT
// Message dialogs: captions in the active language, default and escape buttons, and the
// non-interactive mode that answers and records.
#include "ui/messagedialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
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
    void interactiveBoxIsTranslated();
    void closedBoxAnswersEscape();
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
    QTest::newRow("warning") << int(MD::Warning) << QStringList{"Warning", "Advertencia", "Warning"};
    QTest::newRow("error") << int(MD::Error) << QStringList{"Error", "Error", "Error"};
    QTest::newRow("information") << int(MD::Information)
                                 << QStringList{"Information", "Información", "Information"};
    QTest::newRow("confirm") << int(MD::Confirmation) << QStringList{"Confirm", "Confirmar", "Confirm"};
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
    QTest::newRow("yes") << int(MD::Yes) << QStringList{"&Yes", "&Sí", "&Yes"};
    QTest::newRow("no") << int(MD::No) << QStringList{"&No", "&No", "&No"};
    QTest::newRow("ok") << int(MD::Ok) << QStringList{"OK", "OK", "OK"};
    QTest::newRow("cancel") << int(MD::Cancel) << QStringList{"Cancel", "Cancelar", "Cancel"};
    QTest::newRow("abort") << int(MD::Abort) << QStringList{"&Abort", "&Abortar", "&Abort"};
    QTest::newRow("retry") << int(MD::Retry) << QStringList{"&Retry", "&Reintente", "&Retry"};
    QTest::newRow("ignore") << int(MD::Ignore) << QStringList{"&Ignore", "&Pasar por alto", "&Ignore"};
    QTest::newRow("all") << int(MD::All) << QStringList{"&All", "&Todo", "&All"};
    QTest::newRow("no to all") << int(MD::NoToAll) << QStringList{"N&o to All", "N&o a todo", "N&o to All"};
    QTest::newRow("yes to all") << int(MD::YesToAll)
                                << QStringList{"Yes to &All", "Sí &a todo", "Yes to &All"};
    QTest::newRow("help") << int(MD::Help) << QStringList{"&Help", "&Ayudar", "&Help"};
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
    QCOMPARE(MD::caption(MD::Cancel, 0), "Cancel");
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

void tst_MessageDialog::interactiveBoxIsTranslated()
{
    MD::setLanguage(2);
    QString title;
    QStringList buttons;
    QString defaultText;
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box) {
            if (modal)
                modal->close();
            return;
        }
        title = box->windowTitle();
        for (QAbstractButton *b : box->buttons())
            buttons << b->text();
        defaultText = box->defaultButton() ? box->defaultButton()->text() : QString();
        for (QAbstractButton *b : box->buttons())
            if (b->text() == "&No")
                b->click();
    });
    const MD::Button answer = MD::show("Excluir?", MD::Warning, MD::Yes | MD::No | MD::Cancel);
    QCOMPARE(title, "Advertencia");
    buttons.sort();
    QCOMPARE(buttons, QStringList({"&No", "&Sí", "Cancelar"}));
    QCOMPARE(defaultText, "&Sí");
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

QTEST_MAIN(tst_MessageDialog)
#include "tst_messagedialog.moc"
