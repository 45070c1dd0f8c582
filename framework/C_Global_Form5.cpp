// SPDX-License-Identifier: MIT
#include "C_Global_Form5.h"

#include <QResizeEvent>

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : QDialog(parent), Panel_ToolBar(nullptr), Panel_TopToolBar(nullptr), ToolBar1(nullptr),
      Bevel_Panel(nullptr), Panel_Separator_1(nullptr), m_strip(this)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setFont(TToolBarStrip::formFont());
    // The form's text colour is white here; the forms that hold fields make it black.
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    setPalette(palette);
    setFixedSize(398, 210);

    Panel_ToolBar = m_strip.Panel_ToolBar;
    Panel_TopToolBar = m_strip.Panel_TopToolBar;
    ToolBar1 = m_strip.ToolBar1;
    Bevel_Panel = m_strip.Bevel_Panel;
    Panel_Separator_1 = m_strip.addDivider(QStringLiteral("Panel_Separator_1"), 1);
}

void TF_Global_Form5::resizeEvent(QResizeEvent *event)
{
    m_strip.fitWidth(event->size().width());
    QDialog::resizeEvent(event);
}
