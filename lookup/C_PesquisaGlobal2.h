// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

// The second older lookup dialog.
// Minimal so far: the class and its single instance exist so that the module loads and
// unloads as it must; the dialog itself is still to be built.
class TF_PesquisaGlobal2 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);
};

// The single instance, created when the module loads and freed by LibExit.
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;
