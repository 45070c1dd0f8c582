// SPDX-License-Identifier: MIT
#include "C_Form5.h"

#include "ui/application.h"
#include "ui/widgets/enterastab.h"

#include <QShowEvent>

TF_Single_Form5::TF_Single_Form5(QWidget *parent)
    : TF_Global_Form5(parent), B_Sair(m_strip.addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                                        QStringLiteral("Fechar a tela"))),
      PopupMenu3(new ui::PopupMenu(this)), Sair1(new QAction(QStringLiteral("&Sair"), PopupMenu3)),
      m_creation(this, [this] { ui::dispatch(this, [this] { FormCreate(this); }); })
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    PopupMenu3->addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, [this] { ui::dispatch(Sair1, [this] { Sair1Click(Sair1); }); });

    B_Sair->setOnClick([this](QObject *sender) { B_SairClick(sender); });

    new ui::KeyPreview(this, [this](QWidget *, QChar &key) {
        ui::dispatch(this, [this, &key] { FormKeyPress(this, key); });
    });
}

void TF_Single_Form5::FormCreate(QObject *)
{
    ui::Application::processMessages();
}

void TF_Single_Form5::FormShow(QObject *) {}

void TF_Single_Form5::FormDestroy(QObject *) {}

void TF_Single_Form5::FormKeyPress(QObject *, QChar &Key)
{
    ui::enterAsTab(focusWidget(), Key);
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Single_Form5::Sair1Click(QObject *)
{
    B_Sair->click();
}

bool TF_Single_Form5::event(QEvent *event)
{
    if (m_creation.handle(event))
        return true;
    // A deferred delete (deleteLater, close with delete-on-close) reaches the form while it
    // is still whole, so a derived FormDestroy can run.
    if (event->type() == QEvent::DeferredDelete && !m_destroyed) {
        m_destroyed = true;
        ui::dispatch(this, [this] { FormDestroy(this); });
    }
    return TF_Global_Form5::event(event);
}

void TF_Single_Form5::showEvent(QShowEvent *event)
{
    TF_Global_Form5::showEvent(event);
    if (event->spontaneous())
        return;
    m_creation.run();
    ui::dispatch(this, [this] { FormShow(this); });
}
