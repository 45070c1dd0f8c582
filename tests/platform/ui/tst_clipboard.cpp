// SPDX-License-Identifier: MIT
#include "ui/clipboard.h"

#include <QTest>

class tst_Clipboard : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
};

void tst_Clipboard::roundTrip()
{
    const QString text = "****** Mensagem Exibida ******\r\nLinha com ação\r\n";
    ui::Clipboard::setText(text);
    QCOMPARE(ui::Clipboard::text(), text);
    ui::Clipboard::setText("outro");
    QCOMPARE(ui::Clipboard::text(), "outro");
}

QTEST_MAIN(tst_Clipboard)
#include "tst_clipboard.moc"
