// SPDX-License-Identifier: MIT
#include "languagedispatcher.h"

#include "ui/messagedialog.h"
#include "ui/qttexts.h"
#include "ui/systemtexts.h"

#include <QCoreApplication>

namespace ui {

LanguageDispatcher::LanguageDispatcher(QObject *parent)
    : QObject(parent), m_langNames{QStringLiteral("Portuguese"), QStringLiteral("Spanish"),
                                   QStringLiteral("English")},
      m_systemTexts(new SystemTexts(this))
{
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    if (language < 1 || language > numOfLanguages())
        return;
    m_activeLanguage = language;
    MessageDialog::setLanguage(language);
    m_systemTexts->setLanguage(language);
    QtTexts::setLanguage(language);
    // The platform's words for system failures come before Qt's own: the translator installed
    // last is asked first.
    if (QCoreApplication::instance()) {
        QCoreApplication::removeTranslator(m_systemTexts);
        QCoreApplication::installTranslator(m_systemTexts);
    }
    // Announced even when unchanged: a form attached meanwhile may still show another language.
    emit activeLanguageChanged(language);
}

} // namespace ui
