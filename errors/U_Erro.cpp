// SPDX-License-Identifier: MIT
#include "U_Erro.h"

#include "ui/application.h"
#include "ui/messagedialog.h"

TF_Erro *F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Erro"));
    setWindowTitle(QStringLiteral("Mensagem"));
}

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    ui::MessageDialog::error(ui::exceptionMessage(E));
}
