// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include <QString>

namespace ui {

// Qt's own texts (the print dialog, the file chooser, the buttons of its dialogs: "Cancel")
// in the module's language, from Qt's translations as Debian installs them
// (qt6-translations-l10n). One set for the whole process, installed in the application:
// the host sets it at start, the language dispatcher whenever the module's language changes.
class VEN111_UI_EXPORT QtTexts
{
public:
    // 1 Portuguese (Brazil's), 2 Spanish, 3 English (Qt's own words). False when the
    // translation file of the language is not installed, and Qt then speaks English.
    static bool setLanguage(int language);
    static int language();

    // Where Qt's translation files are looked for.
    static QString folder();
};

} // namespace ui
