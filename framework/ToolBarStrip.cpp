// SPDX-License-Identifier: MIT
#include "ToolBarStrip.h"

#include <QHBoxLayout>

namespace {

constexpr int StripHeight = 37;
constexpr int TopMargin = 5;
constexpr int BarHeight = 30;
constexpr int LineHeight = 3;
constexpr int ButtonWidth = 65;
constexpr int ButtonHeight = 26;

void paintWhite(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

} // namespace

QFont TToolBarStrip::formFont()
{
    static const bool substituted = [] {
        QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                                   {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
        return true;
    }();
    Q_UNUSED(substituted);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

TToolBarStrip::TToolBarStrip(QWidget *form)
    : Panel_ToolBar(new QFrame(form)), Panel_TopToolBar(new QFrame(Panel_ToolBar)),
      ToolBar1(new QFrame(Panel_ToolBar)), Bevel_Panel(new QFrame(Panel_ToolBar))
{
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    paintWhite(Panel_ToolBar);
    paintWhite(Panel_TopToolBar);
    paintWhite(ToolBar1);
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    auto *layout = new QHBoxLayout(ToolBar1);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    fitWidth(form->width());
}

void TToolBarStrip::fitWidth(int width)
{
    Panel_ToolBar->setGeometry(0, 0, width, StripHeight);
    Panel_TopToolBar->setGeometry(0, 0, width, TopMargin);
    ToolBar1->setGeometry(0, TopMargin, width, BarHeight);
    Bevel_Panel->setGeometry(0, StripHeight - LineHeight, width, LineHeight);
}

ui::SpeedButton *TToolBarStrip::addButton(const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new ui::SpeedButton(ToolBar1);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setFixedSize(ButtonWidth, ButtonHeight);
    QFont font = formFont();
    font.setBold(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, QColor(0, 0, 128)); // navy
    palette.setColor(QPalette::Button, Qt::white);
    button->setPalette(palette);
    auto *layout = static_cast<QHBoxLayout *>(ToolBar1->layout());
    layout->insertWidget(layout->count() - 1, button, 0, Qt::AlignVCenter);
    return button;
}

QFrame *TToolBarStrip::addDivider(const QString &name, int width)
{
    auto *divider = new QFrame(ToolBar1);
    divider->setObjectName(name);
    divider->setFixedSize(width, ButtonHeight);
    paintWhite(divider);
    if (width >= 8) { // a divider shows an etched line; a spacer panel does not
        divider->setFrameShape(QFrame::VLine);
        divider->setFrameShadow(QFrame::Sunken);
    }
    auto *layout = static_cast<QHBoxLayout *>(ToolBar1->layout());
    layout->insertWidget(layout->count() - 1, divider, 0, Qt::AlignBottom);
    return divider;
}
