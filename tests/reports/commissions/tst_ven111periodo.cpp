// SPDX-License-Identifier: MIT
// The period menu beside the report window's dates: each item fills both dates by the
// server's clock (here ahead of this machine's), its captions follow the module's language,
// and the window's fields and tab order stay as they were.
#include "U_Datamodule_Library.h"
#include "U_RComissoesFaturamentoLiquidacao.h"
#include "erpfixture.h"
#include "ven111periodo.h"

#include "db/database.h"
#include "ui/languagedispatcher.h"
#include "ui/messagedialog.h"
#include "ui/widgets/dateedit.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

#include <memory>

class tst_Ven111Periodo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void menuFillsBothDates_data();
    void menuFillsBothDates();
    void unknownNameChangesNothing();
    void captionsFollowTheLanguage_data();
    void captionsFollowTheLanguage();
    void besideTheDatesOutOfTheTabOrder();

private:
    ErpFixture m_erp;
    db::ConnectionHandle m_handle = nullptr;
    std::unique_ptr<TDataModule_Library> m_data;
    std::unique_ptr<TF_RComissoesFaturamentoLiquidacao> m_form;
};

namespace {

// The server's today in these tests: far from this machine's, so that a date taken from the
// local clock shows.
const QDate serverToday(2031, 2, 14);

} // namespace

void tst_Ven111Periodo::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    const QDateTime now = QDateTime::currentDateTime();
    m_erp.setClockOffset(now.secsTo(QDateTime(serverToday, now.time())));
    m_handle = m_erp.openSession(QStringLiteral("TESTE"));
    m_data = std::make_unique<TDataModule_Library>();
    m_data->Database1->setHandle(m_handle);
    DataModule_Library = m_data.get();
}

void tst_Ven111Periodo::cleanupTestCase()
{
    DataModule_Library = nullptr;
}

void tst_Ven111Periodo::init()
{
    ui::MessageDialog::clearRecords();
    m_form = std::make_unique<TF_RComissoesFaturamentoLiquidacao>();
    m_form->show();
}

void tst_Ven111Periodo::cleanup()
{
    m_form.reset();
}

void tst_Ven111Periodo::menuFillsBothDates_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("previous month") << "periodomesanterior" << QDate(2031, 1, 1) << QDate(2031, 1, 31);
    QTest::newRow("this month") << "periodomesatual" << QDate(2031, 2, 1) << QDate(2031, 2, 14);
    QTest::newRow("previous quarter")
        << "periodotrimestreanterior" << QDate(2030, 10, 1) << QDate(2030, 12, 31);
    QTest::newRow("this year") << "periodoanoatual" << QDate(2031, 1, 1) << QDate(2031, 2, 14);
    QTest::newRow("last 7 days") << "periodoultimos7dias" << QDate(2031, 2, 8) << QDate(2031, 2, 14);
    QTest::newRow("last 30 days") << "periodoultimos30dias" << QDate(2031, 1, 16) << QDate(2031, 2, 14);
    QTest::newRow("last 90 days") << "periodoultimos90dias" << QDate(2030, 11, 17) << QDate(2031, 2, 14);
}

void tst_Ven111Periodo::menuFillsBothDates()
{
    QFETCH(QString, item);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    // The window opens on the server's today, whatever this machine's clock says.
    QCOMPARE(m_form->edtDataFatIni->date(), serverToday);
    auto *action = m_form->findChild<QAction *>(item);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(m_form->edtDataFatIni->date(), first);
    QCOMPARE(m_form->edtDataFatFim->date(), last);
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

void tst_Ven111Periodo::unknownNameChangesNothing()
{
    m_form->edtDataFatIni->setDate(QDate(2026, 11, 1));
    m_form->edtDataFatFim->setDate(QDate(2026, 11, 30));
    QVERIFY(!m_form->aplicaPeriodo(QStringLiteral("semana-anterior")));
    QCOMPARE(m_form->edtDataFatIni->date(), QDate(2026, 11, 1));
    QCOMPARE(m_form->edtDataFatFim->date(), QDate(2026, 11, 30));
    QVERIFY(m_form->aplicaPeriodo(QStringLiteral("ultimos-365-dias")));
    QCOMPARE(m_form->edtDataFatIni->date(), QDate(2030, 2, 15));
    QCOMPARE(m_form->edtDataFatFim->date(), serverToday);
}

void tst_Ven111Periodo::captionsFollowTheLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("previousMonth");
    QTest::addColumn<QString>("thisYear");
    QTest::addColumn<QString>("last30Days");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("Portuguese") << 1 << QString("Mês anterior") << QString("Ano atual")
                                << QString("Últimos 30 dias") << QString("Período")
                                << QString("Preencher as duas datas com um período");
    QTest::newRow("Spanish") << 2 << QString("Mes anterior") << QString("Año actual")
                             << QString("Últimos 30 días") << QString("Período")
                             << QString("Rellenar las dos fechas con un período");
    QTest::newRow("English") << 3 << QString("Previous month") << QString("This year")
                             << QString("Last 30 days") << QString("Period")
                             << QString("Fill both dates with a period");
}

void tst_Ven111Periodo::captionsFollowTheLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, previousMonth);
    QFETCH(QString, thisYear);
    QFETCH(QString, last30Days);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    const QString imprime = m_form->B_Imprime->text();
    m_data->siLangDispatcher_Main->setActiveLanguage(language);
    const auto back = qScopeGuard([this] { m_data->siLangDispatcher_Main->setActiveLanguage(1); });
    QCOMPARE(m_form->findChild<QAction *>("periodomesanterior")->text(), previousMonth);
    QCOMPARE(m_form->findChild<QAction *>("periodoanoatual")->text(), thisYear);
    QCOMPARE(m_form->findChild<QAction *>("periodoultimos30dias")->text(), last30Days);
    QCOMPARE(m_form->B_Periodo->text(), caption);
    QCOMPARE(m_form->B_Periodo->toolTip(), hint);
    if (language == 1) {
        // The print form's own captions are still there.
        QCOMPARE(m_form->B_Imprime->text(), imprime);
    }
    // A window opened while the language is already chosen starts in it.
    TF_RComissoesFaturamentoLiquidacao other;
    QCOMPARE(other.findChild<QAction *>("periodomesanterior")->text(), previousMonth);
    QCOMPARE(other.B_Periodo->text(), caption);
    QCOMPARE(other.B_Periodo->toolTip(), hint);
}

void tst_Ven111Periodo::besideTheDatesOutOfTheTabOrder()
{
    TF_RComissoesFaturamentoLiquidacao &f = *m_form;
    QCOMPARE(f.B_Periodo->objectName(), "B_Periodo");
    QCOMPARE(f.B_Periodo->geometry(), QRect(374, 170, 76, 21));
    QCOMPARE(f.B_Periodo->focusPolicy(), Qt::NoFocus);
    QVERIFY(f.rect().contains(f.B_Periodo->geometry()));
    QCOMPARE(f.B_Periodo->menu()->actions().size(), ven111::BotaoPeriodo::nomes().size());
    QCOMPARE(f.edtDataFatFim->geometry(), QRect(252, 170, 116, 21));
    QCOMPARE(f.size(), QSize(652, 234));
}

QTEST_MAIN(tst_Ven111Periodo)
#include "tst_ven111periodo.moc"
