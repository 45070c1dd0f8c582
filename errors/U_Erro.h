// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

#include <exception>

// The module's error window: Translate is the application's exception event.
// Minimal so far: Translate shows the exception's own text in an error message box. Having the
// server word the message, the window itself, the copy of the technical text and the handling
// of the online accounting's errors are still to be built.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    void Translate(QObject *Sender, const std::exception &E);
};

// The single instance, created when the module loads and freed by LibExit.
extern TF_Erro *F_Erro;
