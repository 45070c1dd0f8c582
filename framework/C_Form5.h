// SPDX-License-Identifier: MIT
#pragma once

#include "C_Global_Form5.h"
#include "FormCreation.h"

#include "ui/widgets/keypreview.h"
#include "ui/widgets/popupmenu.h"
#include "ui/widgets/speedbutton.h"

#include <QAction>

// A form of the chain with fields: the exit button, Esc through the form's pop-up menu, and
// Enter moving from field to field. Sizeable, system menu and minimise only.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    ui::SpeedButton *B_Sair;
    ui::PopupMenu *PopupMenu3;
    QAction *Sair1;

    // Handlers. Derived forms that override FormCreate, FormShow or FormDestroy call these
    // first. FormCreate runs once the form is built (see TFormCreation); FormDestroy when
    // the form is freed with deleteLater() (closing with delete-on-close does that).
    virtual void FormCreate(QObject *Sender);
    virtual void FormShow(QObject *Sender);
    virtual void FormDestroy(QObject *Sender);
    // Every character typed in the form passes here first: the Enter rule.
    virtual void FormKeyPress(QObject *Sender, QChar &Key);
    virtual void B_SairClick(QObject *Sender);
    // Clicks B_Sair, so that Esc, the menu item and the button share one path.
    virtual void Sair1Click(QObject *Sender);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    TFormCreation m_creation;
    bool m_destroyed = false;
};
