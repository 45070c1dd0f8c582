// SPDX-License-Identifier: MIT
// Qt's own dialogs in the module's language, from Debian's qt6-translations-l10n.
#include "ui/languagedispatcher.h"
#include "ui/qttexts.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

class tst_QtTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsTheModuleLanguage_data();
    void followsTheModuleLanguage();
};

void tst_QtTexts::initTestCase()
{
    for (const char *file : {"qtbase_pt_BR.qm", "qtbase_es.qm"})
        QVERIFY2(QFileInfo::exists(ui::QtTexts::folder() + QLatin1Char('/') + QLatin1String(file)),
                 "install qt6-translations-l10n (scripts/install-deps.sh does)");
}

void tst_QtTexts::followsTheModuleLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("close");
    QTest::newRow("Portuguese") << 1 << "Cancelar"
                                << "Fechar";
    QTest::newRow("Spanish") << 2 << "Cancelar"
                             << "Cerrar";
    QTest::newRow("English") << 3 << "Cancel"
                             << "Close";
    QTest::newRow("Portuguese again") << 1 << "Cancelar"
                                      << "Fechar";
}

// The buttons of Qt's dialogs (the password prompt's, the print dialog's) follow the language
// the module's dispatcher sets, as the module's own captions do.
void tst_QtTexts::followsTheModuleLanguage()
{
    QFETCH(int, language);
    QFETCH(QString, cancel);
    QFETCH(QString, close);
    ui::LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(language);
    QCOMPARE(ui::QtTexts::language(), language);
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
    QCOMPARE(box.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')), close);
}

QTEST_MAIN(tst_QtTexts)
#include "tst_qttexts.moc"
