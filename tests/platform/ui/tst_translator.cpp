// SPDX-License-Identifier: MIT
// Translation tables of forms and the dispatcher that switches them all at once.
#include "ui/languagedispatcher.h"
#include "ui/messagedialog.h"
#include "ui/translator.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class tst_Translator : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void dispatcherSwitchesEveryForm_data();
    void dispatcherSwitchesEveryForm();
    void attachingAppliesActiveLanguage();
    void outOfRangeIsIgnored_data();
    void outOfRangeIsIgnored();
    void missingControlAndTextAreSkipped();
    void detached();
    void systemFailuresInTheModulesLanguage_data();
    void systemFailuresInTheModulesLanguage();
};

namespace {

// A form with a button B_Sair and a table for its caption, the button's text and its hint.
struct Form
{
    QWidget widget;
    QPushButton *button;
    ui::Translator *translator;

    Form()
    {
        widget.setObjectName("F_Teste");
        widget.setWindowTitle("Relatorio");
        button = new QPushButton("&Sair", &widget);
        button->setObjectName("B_Sair");
        translator = new ui::Translator(&widget);
        translator->addText("", "windowTitle", {"Relatorio", "Reporte", "Report"});
        translator->addText("B_Sair", "text", {"&Sair", "&Salir", "E&xit"});
        translator->addText("B_Sair", "toolTip",
                            {"Fechar a janela", "Cierre la ventana", "Close the window"});
    }
};

} // namespace

void tst_Translator::cleanup()
{
    ui::MessageDialog::setLanguage(1);
}

void tst_Translator::dispatcherSwitchesEveryForm_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("warning");
    QTest::newRow("Spanish") << 2 << "Reporte"
                             << "&Salir"
                             << "Cierre la ventana"
                             << "Advertencia";
    QTest::newRow("English") << 3 << "Report"
                             << "E&xit"
                             << "Close the window"
                             << "Warning";
    QTest::newRow("Portuguese") << 1 << "Relatorio"
                                << "&Sair"
                                << "Fechar a janela"
                                << "Aviso";
}

void tst_Translator::dispatcherSwitchesEveryForm()
{
    QFETCH(int, language);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, hint);
    QFETCH(QString, warning);
    ui::LanguageDispatcher dispatcher;
    Form first;
    Form second;
    first.translator->setDispatcher(&dispatcher);
    second.translator->setDispatcher(&dispatcher);
    if (language == 1)
        dispatcher.setActiveLanguage(3); // so that switching back to 1 changes something
    QSignalSpy changed(&dispatcher, &ui::LanguageDispatcher::activeLanguageChanged);
    dispatcher.setActiveLanguage(language);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(dispatcher.activeLanguage(), language);
    for (Form *form : {&first, &second}) {
        QCOMPARE(form->widget.windowTitle(), title);
        QCOMPARE(form->button->text(), text);
        QCOMPARE(form->button->toolTip(), hint);
        QCOMPARE(form->translator->language(), language);
    }
    QCOMPARE(ui::MessageDialog::language(), language);
    QCOMPARE(ui::MessageDialog::title(ui::MessageDialog::Warning, ui::MessageDialog::language()), warning);
}

void tst_Translator::attachingAppliesActiveLanguage()
{
    ui::LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(3);
    Form form;
    form.translator->setDispatcher(&dispatcher);
    QCOMPARE(form.button->text(), "E&xit");
}

void tst_Translator::outOfRangeIsIgnored_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("zero") << 0;
    QTest::newRow("four") << 4;
    QTest::newRow("negative") << -1;
}

void tst_Translator::outOfRangeIsIgnored()
{
    QFETCH(int, language);
    ui::LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(2);
    QSignalSpy changed(&dispatcher, &ui::LanguageDispatcher::activeLanguageChanged);
    dispatcher.setActiveLanguage(language);
    QCOMPARE(dispatcher.activeLanguage(), 2);
    QCOMPARE(changed.size(), 0);
}

void tst_Translator::missingControlAndTextAreSkipped()
{
    Form form;
    form.translator->addText("B_Inexistente", "text", {"a", "b", "c"});
    form.translator->addText("B_Sair", "statusTip", {"Só em português"});
    form.translator->translate(2);
    QCOMPARE(form.button->text(), "&Salir");
    QCOMPARE(form.button->statusTip(), "Só em português");
}

void tst_Translator::detached()
{
    ui::LanguageDispatcher dispatcher;
    Form form;
    form.translator->setDispatcher(&dispatcher);
    form.translator->setDispatcher(nullptr);
    dispatcher.setActiveLanguage(3);
    QCOMPARE(form.button->text(), "&Sair");
}

void tst_Translator::systemFailuresInTheModulesLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("missing"); // opening a file of a folder that does not exist
    QTest::newRow("Portuguese") << 1 << "arquivo ou pasta inexistente";
    QTest::newRow("Spanish") << 2 << "no existe el archivo o la carpeta";
    QTest::newRow("English") << 3 << "No such file or directory";
}

// A message about a file that adds the platform's words for the failure reads them in the
// module's language.
void tst_Translator::systemFailuresInTheModulesLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, missing);
    ui::LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("não existe/relatorio.xlsx")));
    QVERIFY(!file.open(QIODevice::WriteOnly));
    QCOMPARE(file.errorString(), missing);
}

QTEST_MAIN(tst_Translator)
#include "tst_translator.moc"
