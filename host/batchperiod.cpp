// SPDX-License-Identifier: MIT
#include "batchperiod.h"

#include <QMetaObject>
#include <QWidget>

namespace host {

bool fillBatchDates(QWidget *window, const HostOptions &options, QString &failure)
{
    QWidget *inicial = window->findChild<QWidget *>(QStringLiteral("edtDataFatIni"));
    QWidget *final = window->findChild<QWidget *>(QStringLiteral("edtDataFatFim"));
    if (options.periodo.isEmpty()) {
        inicial->setProperty("value", options.de);
        final->setProperty("value", options.ate);
        return true;
    }
    bool aplicado = false;
    if (!QMetaObject::invokeMethod(window, "aplicaPeriodo", Qt::DirectConnection,
                                   Q_RETURN_ARG(bool, aplicado), Q_ARG(QString, options.periodo))) {
        failure =
            QStringLiteral("a janela do relatório VEN111 deste módulo não conhece --periodo; use --de e "
                           "--ate. Nenhum arquivo foi gravado.");
        return false;
    }
    if (!aplicado) {
        failure =
            QStringLiteral("a janela do relatório não aceitou o período %1; nenhum arquivo foi gravado.")
                .arg(options.periodo);
        return false;
    }
    return true;
}

QDate batchDate(QWidget *window, const char *name)
{
    QWidget *edit = window->findChild<QWidget *>(QLatin1String(name));
    return edit ? edit->property("value").toDate() : QDate();
}

} // namespace host
