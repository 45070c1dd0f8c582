// SPDX-License-Identifier: MIT
#pragma once

#include "ToolBarStrip.h"

#include <QDialog>

// The root of the module's form chain: the white tool-bar strip, nothing else. A form shows
// modally with exec() or not with show(). Derived forms keep every control and add their
// own; handlers are virtual methods named after control and event, so a derived form takes a
// binding over by overriding the method of the same name.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QFrame *Panel_ToolBar;
    QFrame *Panel_TopToolBar;
    QFrame *ToolBar1;
    QFrame *Bevel_Panel;
    QFrame *Panel_Separator_1;

protected:
    void resizeEvent(QResizeEvent *event) override;
    TToolBarStrip m_strip;
};
