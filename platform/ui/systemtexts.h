// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include <QTranslator>

namespace ui {

// The desktop platform's own words for failures of the system ("No such file or directory",
// "Permission denied"), which messages about files carry as their detail, in the module's
// language. Installed in the application for as long as it lives; English texts pass unchanged.
class VEN111_UI_EXPORT SystemTexts : public QTranslator
{
    Q_OBJECT
public:
    explicit SystemTexts(QObject *parent = nullptr);
    ~SystemTexts() override;

    // 1 Portuguese, 2 Spanish, 3 English.
    void setLanguage(int language) { m_language = language; }
    int language() const { return m_language; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }

private:
    int m_language = 1;
};

} // namespace ui
