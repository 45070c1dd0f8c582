// SPDX-License-Identifier: MIT
#include "ven111periodo.h"

#include "U_Rotinas_Banco.h"

#include "core/relativeperiod.h"
#include "ui/application.h"
#include "ui/languagedispatcher.h"
#include "ui/translator.h"
#include "ui/widgets/dateedit.h"

#include <QAction>
#include <QMenu>

namespace ven111 {

namespace {

struct Item
{
    const char *nome;
    const char *portugues;
    const char *espanhol;
    const char *ingles;
};

const Item itens[] = {
    {"mes-anterior", "Mês anterior", "Mes anterior", "Previous month"},
    {"mes-atual", "Mês atual", "Mes actual", "This month"},
    {"trimestre-anterior", "Trimestre anterior", "Trimestre anterior", "Previous quarter"},
    {"ano-atual", "Ano atual", "Año actual", "This year"},
    {"ultimos-7-dias", "Últimos 7 dias", "Últimos 7 días", "Last 7 days"},
    {"ultimos-30-dias", "Últimos 30 dias", "Últimos 30 días", "Last 30 days"},
    {"ultimos-90-dias", "Últimos 90 dias", "Últimos 90 días", "Last 90 days"},
};

QString nomeDoItem(const char *nome)
{
    return QStringLiteral("periodo") + QString::fromLatin1(nome).remove(QLatin1Char('-'));
}

// The text of the translator's language now; the translator sets it again at each change
// (translating the whole form here would undo the captions the form set after its base's).
QString emIdioma(const QStringList &textos, const ui::Translator *translator)
{
    const qsizetype indice = translator ? translator->language() - 1 : 0;
    return indice >= 0 && indice < textos.size() ? textos[indice] : textos.first();
}

} // namespace

BotaoPeriodo::BotaoPeriodo(QWidget *form, ui::DateEdit *inicial, ui::DateEdit *final,
                           ui::Translator *translator)
    : QToolButton(form), m_inicial(inicial), m_final(final)
{
    setObjectName(QStringLiteral("B_Periodo"));
    setGeometry(final->x() + final->width() + 6, final->y(), 76, final->height());
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setPopupMode(QToolButton::InstantPopup);
    // Out of the tab order, as the lookup buttons are: the dates stay the last fields.
    setFocusPolicy(Qt::NoFocus);

    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnPeriodo"));
    for (const Item &item : itens) {
        const QStringList textos = {QString::fromUtf8(item.portugues), QString::fromUtf8(item.espanhol),
                                    QString::fromUtf8(item.ingles)};
        QAction *action = menu->addAction(emIdioma(textos, translator));
        action->setObjectName(nomeDoItem(item.nome));
        const QString nome = QString::fromLatin1(item.nome);
        ui::bindHandler(action, &QAction::triggered, this, [this, nome] { aplica(nome); });
        if (translator)
            translator->addText(action->objectName(), "text", textos);
    }
    setMenu(menu);
    const QStringList legenda = {QStringLiteral("Período"), QStringLiteral("Período"),
                                 QStringLiteral("Period")};
    const QStringList dica = {QStringLiteral("Preencher as duas datas com um período"),
                              QStringLiteral("Rellenar las dos fechas con un período"),
                              QStringLiteral("Fill both dates with a period")};
    setText(emIdioma(legenda, translator));
    setToolTip(emIdioma(dica, translator));
    if (translator) {
        translator->addText(objectName(), "text", legenda);
        translator->addText(objectName(), "toolTip", dica);
    }
}

bool BotaoPeriodo::aplica(const QString &nome)
{
    const std::optional<core::RelativePeriod> periodo = core::RelativePeriod::fromName(nome);
    if (!periodo)
        return false;
    const QDate hoje = DataHoraServidor().date();
    m_inicial->setDate(periodo->first(hoje));
    m_final->setDate(periodo->last(hoje));
    return true;
}

QStringList BotaoPeriodo::nomes()
{
    QStringList lista;
    for (const Item &item : itens)
        lista << QString::fromLatin1(item.nome);
    return lista;
}

} // namespace ven111
