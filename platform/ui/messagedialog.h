// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include <QFlags>
#include <QList>
#include <QString>

class QWidget;

namespace ui {

// Message boxes and questions of the module. Titles and button captions follow the active
// language (1 Portuguese, 2 Spanish, 3 English; the language dispatcher sets it). In
// non-interactive mode (batch runs, tests) nothing is shown: every dialog is answered with its
// default button and recorded, so that the caller can report or check what was asked.
// User-interface thread only.
class VEN111_UI_EXPORT MessageDialog
{
public:
    enum Kind { Warning, Error, Information, Confirmation };
    enum Button {
        NoButton = 0,
        Yes = 0x1,
        No = 0x2,
        Ok = 0x4,
        Cancel = 0x8,
        Abort = 0x10,
        Retry = 0x20,
        Ignore = 0x40,
        All = 0x80,
        NoToAll = 0x100,
        YesToAll = 0x200,
        Help = 0x400,
    };
    Q_DECLARE_FLAGS(Buttons, Button)

    struct Record
    {
        QString text;
        Kind kind = Information;
        Button answer = NoButton;
    };

    // Shows `text` and returns the button chosen: the escape button when the box is closed
    // otherwise, the default button in non-interactive mode. Buttons appear in the order of
    // the enumeration. The box opens centred over the window of `parent`, or over the active
    // window when there is no parent or its window is not on the screen, or else in the
    // middle of the screen; it is wide enough for its whole title.
    static Button show(const QString &text, Kind kind, Buttons buttons, QWidget *parent = nullptr);
    // The same box with a title of its own instead of the kind's (".:: Advertência ::.").
    static Button showTitled(const QString &title, const QString &text, Kind kind, Buttons buttons,
                             QWidget *parent = nullptr);
    static void information(const QString &text, QWidget *parent = nullptr);
    static void warning(const QString &text, QWidget *parent = nullptr);
    static void error(const QString &text, QWidget *parent = nullptr);
    static Button question(const QString &text, Buttons buttons = Buttons(Yes | No),
                           QWidget *parent = nullptr);

    // OK when offered, else Yes, else Retry, else the first button offered.
    static Button defaultButton(Buttons buttons);
    // Cancel when offered, else No, else OK; NoButton when none of them is.
    static Button escapeButton(Buttons buttons);

    static void setNonInteractive(bool on);
    static bool isNonInteractive();
    // What was asked in non-interactive mode, oldest first.
    static QList<Record> records();
    static QList<Record> takeRecords();
    static void clearRecords();

    // Languages outside 1 to 3 read as 1.
    static void setLanguage(int language);
    static int language();
    static QString title(Kind kind, int language);
    static QString caption(Button button, int language);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(MessageDialog::Buttons)

} // namespace ui
