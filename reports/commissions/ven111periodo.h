// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QToolButton>

class QMenu;

namespace ui {
class DateEdit;
class Translator;
} // namespace ui

namespace ven111 {

// The small button beside the report's dates whose menu fills both dates with a period
// relative to the server's today ("Mês anterior", "Últimos 30 dias"). Its items are named
// "periodo" plus the period's command-line name without dashes ("periodomesanterior",
// "periodoultimos30dias"); their captions follow the form's translator.
class BotaoPeriodo : public QToolButton
{
    Q_OBJECT
public:
    BotaoPeriodo(QWidget *form, ui::DateEdit *inicial, ui::DateEdit *final, ui::Translator *translator);

    // Sets both dates to the period named as on the command line ("mes-anterior",
    // "ultimos-N-dias"), by the server's clock; false, changing nothing, for a name that is no
    // period. Server errors propagate.
    bool aplica(const QString &nome);

    // The names the menu offers, in its order.
    static QStringList nomes();

private:
    ui::DateEdit *m_inicial;
    ui::DateEdit *m_final;
};

} // namespace ven111
