// SPDX-License-Identifier: MIT
#include "C_Print_Form5.h"
#include "NumEdit.h"
#include "fakedriver.h"

#include "core/error.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/languagedispatcher.h"
#include "ui/messagedialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTest>

namespace {

// A report form as the VEN111 one is built: one handler for both buttons, told apart by the
// sender, and filter fields.
class TF_Report : public TF_Print_Form5
{
public:
    TF_Report()
    {
        edtRep->setObjectName(QStringLiteral("edtRep"));
        edtRep->setGeometry(130, 60, 90, 21);
        mmEquipe->setGeometry(130, 90, 90, 45);
        edtData->setGeometry(130, 140, 116, 21);
        B_Imprime->setOnClick([this](QObject *sender) { B_VisualizaClick(sender); });
    }

    void B_VisualizaClick(QObject *Sender) override
    {
        TF_Print_Form5::B_VisualizaClick(Sender);
        steps << (Sender == B_Visualiza ? QStringLiteral("preview") : QStringLiteral("print"));
        if (handler)
            handler();
    }

    TNumEdit *edtRep = new TNumEdit(this);
    QPlainTextEdit *mmEquipe = new QPlainTextEdit(this);
    QLineEdit *edtData = new QLineEdit(this);
    QStringList steps;
    std::function<void()> handler;

    using TF_Print_Form5::mostraOrigemDados;
    using TF_Print_Form5::textoReplica;
};

void showAndActivate(QWidget *form)
{
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

} // namespace

class tst_PrintForm : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void looks();
    void oneHandlerForBothButtonsSeesTheSender_data();
    void oneHandlerForBothButtonsSeesTheSender();
    void reentrantSecondClickIsDropped();
    void abortingHandlerLeavesTheGuardFree();
    void exceptionReachesTheEventAfterTheGuardIsReset();
    void exitHandlerRunsFirstAndMayStopTheClick();
    void withoutFormCreateTheHandlersRunUnguarded();
    void escDoesNotClose();
    void enterMovesBetweenFilters();
    void languages_data();
    void languages();
    void standbyStatusLine_data();
    void standbyStatusLine();

private:
    ui::Application *m_app = nullptr;
    QStringList m_exceptions;
};

void tst_PrintForm::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_app = new ui::Application(this);
    m_app->setOnException(
        [this](QObject *, const std::exception &error) { m_exceptions << ui::exceptionMessage(error); });
}

void tst_PrintForm::init()
{
    m_exceptions.clear();
    ui::MessageDialog::clearRecords();
    ui::MessageDialog::setLanguage(1);
}

void tst_PrintForm::looks()
{
    TF_Report form;
    showAndActivate(&form);
    QCOMPARE(form.windowTitle(), QStringLiteral("Relatorio"));
    QCOMPARE(form.B_Visualiza->x(), 0);
    QCOMPARE(form.B_Imprime->x(), 65);
    QCOMPARE(form.B_Sair->x(), 130); // the hidden export and mail buttons leave no gap
    QCOMPARE(form.B_Exportar->isVisible(), false);
    QCOMPARE(form.B_Envia->isVisible(), false);
    QCOMPARE(form.B_Visualiza->size(), QSize(65, 26));
    QCOMPARE(form.B_Visualiza->font().bold(), true);
    QCOMPARE(form.B_Visualiza->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
    QCOMPARE(form.ToolBar1->palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(form.Panel_ToolBar->geometry(), QRect(0, 0, 481, 37));
    QCOMPARE(form.B_Visualiza->toolTip(), QStringLiteral("Exibir o relatório em vídeo"));
}

void tst_PrintForm::oneHandlerForBothButtonsSeesTheSender_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("step");
    QTest::newRow("Visualiza") << "B_Visualiza"
                               << "preview";
    QTest::newRow("Imprime") << "B_Imprime"
                             << "print";
}

void tst_PrintForm::oneHandlerForBothButtonsSeesTheSender()
{
    QFETCH(QString, button);
    QFETCH(QString, step);
    TF_Report form;
    showAndActivate(&form);
    bool guarded = false;
    form.handler = [&] { guarded = form.botaoClicado(); };
    QTest::mouseClick(form.findChild<ui::SpeedButton *>(button), Qt::LeftButton);
    QCOMPARE(form.steps, QStringList{step});
    QVERIFY(guarded);
    QVERIFY(!form.botaoClicado());
}

void tst_PrintForm::reentrantSecondClickIsDropped()
{
    TF_Report form;
    showAndActivate(&form);
    int depth = 0;
    form.handler = [&] {
        ++depth;
        QCoreApplication::processEvents();
        if (depth == 1) {
            form.B_Visualiza->click(); // arrives while the first click still runs
            form.B_Imprime->click();
        }
    };
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QCOMPARE(form.steps, QStringList{QStringLiteral("preview")});
    QCOMPARE(m_exceptions, QStringList());
    QVERIFY(!form.botaoClicado());
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QCOMPARE(form.steps.size(), 2);
}

void tst_PrintForm::abortingHandlerLeavesTheGuardFree()
{
    TF_Report form;
    showAndActivate(&form);
    form.handler = [] {
        ui::MessageDialog::warning(QStringLiteral("Data inicial não informada!"));
        throw ui::Abort();
    };
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QVERIFY(!form.botaoClicado());
    form.handler = nullptr;
    QTest::mouseClick(form.B_Imprime, Qt::LeftButton);
    QCOMPARE(form.steps, (QStringList{QStringLiteral("preview"), QStringLiteral("print")}));
    QCOMPARE(ui::MessageDialog::records().size(), 1);
    QCOMPARE(m_exceptions, QStringList());
}

void tst_PrintForm::exceptionReachesTheEventAfterTheGuardIsReset()
{
    TF_Report form;
    showAndActivate(&form);
    bool guardWhenReported = true;
    m_app->setOnException([&](QObject *, const std::exception &error) {
        guardWhenReported = form.botaoClicado();
        m_exceptions << ui::exceptionMessage(error);
    });
    form.handler = [] { throw core::Error(QStringLiteral("ORA-01722: invalid number")); };
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    m_app->setOnException(
        [this](QObject *, const std::exception &error) { m_exceptions << ui::exceptionMessage(error); });
    QCOMPARE(m_exceptions, QStringList{QStringLiteral("ORA-01722: invalid number")});
    QCOMPARE(guardWhenReported, false);
}

void tst_PrintForm::exitHandlerRunsFirstAndMayStopTheClick()
{
    TF_Report form;
    bool failExit = false;
    form.edtRep->OnExit = [&](QObject *) {
        form.steps << QStringLiteral("exit");
        if (failExit)
            throw ui::Abort();
    };
    showAndActivate(&form);

    form.edtRep->setFocus();
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QCOMPARE(form.steps, (QStringList{QStringLiteral("exit"), QStringLiteral("preview")}));
    QCOMPARE(QApplication::focusWidget(), nullptr);

    form.steps.clear();
    failExit = true;
    form.edtRep->setFocus();
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QCOMPARE(form.steps, QStringList{QStringLiteral("exit")});
    QVERIFY(!form.botaoClicado());
    QCOMPARE(m_exceptions, QStringList());
}

void tst_PrintForm::withoutFormCreateTheHandlersRunUnguarded()
{
    struct TF_NoCreate : TF_Report
    {
        void FormCreate(QObject *) override {} // does not call the inherited one
    };
    TF_NoCreate form;
    showAndActivate(&form);
    bool guarded = true;
    form.handler = [&] { guarded = form.botaoClicado(); };
    QTest::mouseClick(form.B_Visualiza, Qt::LeftButton);
    QCOMPARE(form.steps, QStringList{QStringLiteral("preview")});
    QCOMPARE(guarded, false);
}

void tst_PrintForm::escDoesNotClose()
{
    TF_Report form;
    showAndActivate(&form);
    form.edtData->setFocus();
    QTest::keyClick(form.edtData, Qt::Key_Escape);
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(form.isVisible());
}

void tst_PrintForm::enterMovesBetweenFilters()
{
    TF_Report form;
    showAndActivate(&form);
    form.edtRep->setFocus();
    QTest::keyClick(form.edtRep, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.mmEquipe);
    QTest::keyClick(form.mmEquipe, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.mmEquipe);
    QCOMPARE(form.mmEquipe->toPlainText(), QStringLiteral("\n"));
}

void tst_PrintForm::languages_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QStringList>("texts"); // caption, Visualiza, Imprime, Envia, Sair
    QTest::addColumn<QStringList>("hints"); // Visualiza, Imprime, Envia, Sair
    QTest::addColumn<QString>("warningTitle");
    QTest::addColumn<QString>("yesCaption");

    QTest::newRow("Portuguese") << 1 << QStringList{"Relatorio", "&Visualiza", "&Imprime", "&Envia", "&Sair"}
                                << QStringList{"Exibir o relatório em vídeo", "Imprimir o relatório",
                                               "Enviar E-mail", "Fechar a janela"}
                                << "Aviso"
                                << "&Sim";
    QTest::newRow("Spanish") << 2 << QStringList{"Reporte", "&Ver", "&Imprime", "&Envia", "&Salir"}
                             << QStringList{"Vea el informe en video", "Imprimir el informe", "Enviar correo",
                                            "Cierre la ventana"}
                             << "Advertencia"
                             << "&Sí";
    QTest::newRow("English") << 3 << QStringList{"Report", "&View", "&Print", "&Send", "E&xit"}
                             << QStringList{"View the report on video", "Print the report", "Send E-mail",
                                            "Close the window"}
                             << "Warning"
                             << "&Yes";
}

void tst_PrintForm::languages()
{
    QFETCH(int, language);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, hints);
    QFETCH(QString, warningTitle);
    QFETCH(QString, yesCaption);

    ui::LanguageDispatcher dispatcher;
    TF_Report form;
    form.siLang_F_Print_Form5->setDispatcher(&dispatcher);
    dispatcher.setActiveLanguage(language == 1 ? 3 : 1); // start elsewhere, so that the switch shows
    dispatcher.setActiveLanguage(language);

    QCOMPARE((QStringList{form.windowTitle(), form.B_Visualiza->text(), form.B_Imprime->text(),
                          form.B_Envia->text(), form.B_Sair->text()}),
             texts);
    QCOMPARE((QStringList{form.B_Visualiza->toolTip(), form.B_Imprime->toolTip(), form.B_Envia->toolTip(),
                          form.B_Sair->toolTip()}),
             hints);
    QCOMPARE(form.B_Exportar->text(), QStringLiteral("E&xportar"));
    QCOMPARE(ui::MessageDialog::title(ui::MessageDialog::Warning, ui::MessageDialog::language()),
             warningTitle);
    QCOMPARE(ui::MessageDialog::caption(ui::MessageDialog::Yes, ui::MessageDialog::language()), yesCaption);
}

void tst_PrintForm::standbyStatusLine_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<std::optional<QDateTime>>("replayed"); // nullopt: not a standby
    QTest::addColumn<QString>("shown");                     // empty: the line stays hidden
    const QDateTime at(QDate(2027, 1, 3), QTime(5, 25, 33));
    QTest::newRow("primary") << 1 << std::optional<QDateTime>() << QString();
    QTest::newRow("standby, Portuguese")
        << 1 << std::optional<QDateTime>(at)
        << "Lido numa réplica do banco de dados (servidor em espera), com os dados até 03/01/2027 05:25:33.";
    QTest::newRow("standby, Spanish")
        << 2 << std::optional<QDateTime>(at)
        << "Leído en una réplica de la base de datos (servidor en espera), con los datos hasta 03/01/2027 "
           "05:25:33.";
    QTest::newRow("standby, English")
        << 3 << std::optional<QDateTime>(at)
        << "Read on a database standby, with the data up to 03/01/2027 05:25:33.";
    QTest::newRow("standby that replayed nothing yet") << 1 << std::optional<QDateTime>(QDateTime())
                                                       << "Lido numa réplica do banco de dados (servidor em "
                                                          "espera), que ainda não recebeu nenhuma alteração "
                                                          "do servidor principal.";
}

void tst_PrintForm::standbyStatusLine()
{
    QFETCH(int, language);
    QFETCH(std::optional<QDateTime>, replayed);
    QFETCH(QString, shown);
    FakeServer server;
    server.log->standbyReplayTime = replayed;
    server.database.open();
    const int before = ui::MessageDialog::language();
    ui::MessageDialog::setLanguage(language);
    const auto restore = qScopeGuard([before] { ui::MessageDialog::setLanguage(before); });
    TF_Report form;
    form.mostraOrigemDados(QStringLiteral("Data_Base"));
    auto *status = form.findChild<QLabel *>(QStringLiteral("L_StatusLinha"));
    QVERIFY(status);
    QCOMPARE(status->text(), shown);
    QCOMPARE(status->isVisibleTo(&form), !shown.isEmpty());
    QCOMPARE(server.log->calls.size(), 0); // asked the connection, sent no statement
}

QTEST_MAIN(tst_PrintForm)
#include "tst_printform.moc"
