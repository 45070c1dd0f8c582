// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include <QObject>
#include <QStringList>

namespace ui {

class SystemTexts;

// The module's language switch. Languages are numbered from 1 ("Portuguese", "Spanish",
// "English"); every translator attached to the dispatcher, and the captions of the message
// boxes, the platform's words for system failures (SystemTexts) and Qt's own dialogs
// (QtTexts) follow its active language at once.
class VEN111_UI_EXPORT LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject *parent = nullptr);

    int numOfLanguages() const { return int(m_langNames.size()); }
    const QStringList &langNames() const { return m_langNames; }
    int activeLanguage() const { return m_activeLanguage; }
    // A number outside 1 to numOfLanguages() is ignored.
    void setActiveLanguage(int language);

signals:
    void activeLanguageChanged(int language);

private:
    QStringList m_langNames;
    int m_activeLanguage = 1;
    SystemTexts *m_systemTexts;
};

} // namespace ui
