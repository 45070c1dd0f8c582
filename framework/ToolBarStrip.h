// SPDX-License-Identifier: MIT
#pragma once

#include "ui/widgets/speedbutton.h"

#include <QFrame>

// The head of the module's forms: a white strip across the top of the form (37 pixels) with
// a 5-pixel white margin, the button bar (30 pixels) and a bottom line. Buttons sit in the bar
// left to right in the order they are added; hidden ones leave no gap.
class TToolBarStrip
{
public:
    // Builds the strip on `form`; its parts are owned by the form.
    explicit TToolBarStrip(QWidget *form);

    QFrame *Panel_ToolBar;
    QFrame *Panel_TopToolBar;
    QFrame *ToolBar1;
    QFrame *Bevel_Panel;

    // A flat 65 x 26 button in the bold navy font, caption under the (absent) picture.
    ui::SpeedButton *addButton(const QString &name, const QString &caption, const QString &hint);
    // A divider of the bar (8 pixels), or a plain white panel of the given width.
    QFrame *addDivider(const QString &name, int width = 8);

    // Keeps the strip as wide as the form; call from the form's resize.
    void fitWidth(int width);

    // The forms' font: "MS Sans Serif" 8 pt (11 pixels), metric-compatible where it is missing.
    static QFont formFont();
};
