// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

// The save-file chooser of the module's forms: Execute() lets the user pick a file name and
// keeps it, full path, in FileName. A name picked without an extension gets DefaultExt; a
// name with any extension keeps its own. An existing file is not questioned here: the
// export that writes it decides.
//
// The window is Qt's file dialog. In non-interactive mode (ui::MessageDialog) nobody can
// answer it, so Execute() is cancelled without showing anything, unless a chooser has been
// installed with setChooser(): tests and batch runs answer through it.
class TSaveDialog : public QObject
{
    Q_OBJECT
public:
    explicit TSaveDialog(QObject *parent = nullptr);

    QString DefaultExt;
    QString Filter; // Qt's filter syntax ("Planilhas (*.xlsx)"); empty: every file
    // The filter chosen (one of Filter's, ";;"-separated); a name chosen without an extension
    // gets the extension of its "*.ext" in place of DefaultExt.
    QString SelectedFilter;
    QString FileName;
    QString Title;

    // True when a file was chosen (FileName then holds it); false when cancelled.
    bool Execute(QWidget *parent = nullptr);

    // Answers Execute() in place of the window: the chosen path, or nothing to cancel. It
    // sees the dialog's settings. An empty chooser restores the window.
    using Chooser = std::function<std::optional<QString>(const TSaveDialog &dialog)>;
    static void setChooser(Chooser chooser);
};
