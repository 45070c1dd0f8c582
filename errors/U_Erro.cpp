// SPDX-License-Identifier: MIT
#include "U_Erro.h"

#include "ErroPictures.h"
#include "ToolBarStrip.h"
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "db/field.h"
#include "db/query.h"
#include "ui/abort.h"
#include "ui/application.h"
#include "ui/clipboard.h"
#include "ui/cursorguard.h"
#include "ui/messagedialog.h"
#include "ui/widgets/popupmenu.h"
#include "ui/widgets/speedbutton.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QScreen>

#include <memory>

using namespace Qt::StringLiterals;

TF_Erro *F_Erro = nullptr;

namespace {

const QColor Navy(0, 0, 128);

QString withCrLf(QString text)
{
    text.replace(u"\r\n"_s, u"\n"_s);
    text.replace(u'\r', u'\n');
    text.replace(u'\n', u"\r\n"_s);
    return text;
}

} // namespace

TF_Erro::TF_Erro(QWidget *parent)
    : QDialog(parent), Image1(new QLabel(this)), SpeedButton1(new ui::SpeedButton(this)),
      Image2(new QLabel(this)), Memo1(new QPlainTextEdit(this)), PopupMenu1(new ui::PopupMenu(Memo1)),
      Copiarinformaestcnicas1(new QAction(u"Copiar informações técnicas"_s, PopupMenu1)),
      Fechar1(new QAction(u"Fechar"_s, PopupMenu1))
{
    setObjectName(u"F_Erro"_s);
    setWindowTitle(u"Mensagem"_s);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(479, 208);
    setFont(TToolBarStrip::formFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    Image1->setObjectName(u"Image1"_s);
    Image1->setGeometry(0, 0, 479, 209);
    Image1->setPixmap(ErroPictures::background());

    Image2->setObjectName(u"Image2"_s);
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image2->setPixmap(ErroPictures::warning());

    Memo1->setObjectName(u"Memo1"_s);
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setReadOnly(true);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setFont(TToolBarStrip::formFont());
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Text, Navy);
    memoPalette.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(memoPalette);
    Memo1->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(Memo1);

    SpeedButton1->setObjectName(u"SpeedButton1"_s);
    SpeedButton1->setText(u"&OK"_s);
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    QFont buttonFont = TToolBarStrip::formFont();
    buttonFont.setBold(true);
    SpeedButton1->setFont(buttonFont);
    QPalette buttonPalette = SpeedButton1->palette();
    buttonPalette.setColor(QPalette::ButtonText, Navy);
    buttonPalette.setColor(QPalette::Button, Qt::white);
    SpeedButton1->setPalette(buttonPalette);
    SpeedButton1->setOnClick([this](QObject *sender) { SpeedButton1Click(sender); });

    PopupMenu1->setObjectName(u"PopupMenu1"_s);
    Copiarinformaestcnicas1->setObjectName(u"Copiarinformaestcnicas1"_s);
    Fechar1->setObjectName(u"Fechar1"_s);
    Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
    PopupMenu1->addAction(Copiarinformaestcnicas1);
    PopupMenu1->addAction(Fechar1);
    connect(Copiarinformaestcnicas1, &QAction::triggered, this, [this] {
        ui::dispatch(Copiarinformaestcnicas1,
                     [this] { Copiarinformaestcnicas1Click(Copiarinformaestcnicas1); });
    });
    connect(Fechar1, &QAction::triggered, this,
            [this] { ui::dispatch(Fechar1, [this] { SpeedButton1Click(Fechar1); }); });

    setMemoText(QString());
}

bool TF_Erro::isAccountingError(const QString &text)
{
    return text.contains(u"CTB_ONLINE"_s, Qt::CaseSensitive);
}

QString TF_Erro::clipboardText(const QString &shown, const QString &technical)
{
    const QStringList lines{u"****** Mensagem Exibida ******"_s, shown, QString(),
                            u"****** Mensagem Técnica ******"_s, technical};
    QString text;
    for (const QString &line : lines)
        text += line + u"\r\n"_s;
    return text;
}

void TF_Erro::Translate(QObject *, const std::exception &E)
{
    // The dispatcher never brings the silent abort here; a direct call shows nothing either.
    if (dynamic_cast<const ui::Abort *>(&E))
        return;
    const QString raw = ui::exceptionMessage(E);
    if (isAccountingError(raw)) {
        ProcessarInconsistenciasContabeis();
        return;
    }

    Message message = translated(raw);
    if (m_presenting) {
        // Shown modally already (this call comes from its message loop): the error waits
        // for its turn, unless the same text is on the screen or waiting.
        if (!isQueuedOrShown(message.technical))
            m_pending.append(message);
        return;
    }

    m_presenting = true;
    const auto done = qScopeGuard([this] { m_presenting = false; });
    for (;;) {
        present(message);
        if (m_pending.isEmpty())
            break;
        message = m_pending.takeFirst();
    }
}

TF_Erro::Message TF_Erro::translated(const QString &raw)
{
    try {
        auto query = std::make_unique<db::Query>();
        query->setDatabaseName(u"Data_Base"_s);
        query->addSql(u"select kavra.pkg_erro.mensagem_erro(:1) mensagem from dual"_s);
        query->paramByName(u"1"_s).setAsString(raw);
        const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
        query->open();
        return {query->fieldByName(u"mensagem"_s).asString(), raw};
    } catch (const std::exception &failure) {
        return {raw, raw + u"\r\n(Falha ao traduzir a mensagem: "_s + ui::exceptionMessage(failure) + u')'};
    } catch (...) {
        return {raw, raw + u"\r\n(Falha ao traduzir a mensagem.)"_s};
    }
}

bool TF_Erro::isQueuedOrShown(const QString &technical) const
{
    if (technical == sMensagemTecnica)
        return true;
    for (const Message &waiting : m_pending)
        if (waiting.technical == technical)
            return true;
    return false;
}

void TF_Erro::present(const Message &message)
{
    sMensagemTecnica = message.technical;
    setMemoText(message.shown);
    if (ui::MessageDialog::isNonInteractive()) {
        ui::MessageDialog::show(m_memoText, ui::MessageDialog::Error, ui::MessageDialog::Ok);
        return;
    }
    Memo1->setFocus();
    // In the middle of the screen the user works on, every time: a window shown again right
    // after closing (the next error waiting) keeps no position of its own.
    const QWidget *active = QApplication::activeWindow();
    const QScreen *screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (screen)
        move(screen->availableGeometry().center() - rect().center());
    exec();
}

void TF_Erro::setMemoText(const QString &text)
{
    m_memoText = withCrLf(text);
    QString shown = m_memoText;
    shown.replace(u"\r\n"_s, u"\n"_s);
    Memo1->setPlainText(shown);
}

void TF_Erro::SpeedButton1Click(QObject *)
{
    if (isVisible())
        done(QDialog::Accepted);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject *)
{
    ui::Clipboard::setText(clipboardText(m_memoText, sMensagemTecnica));
}

void TF_Erro::keyPressEvent(QKeyEvent *event)
{
    // No title bar and no system menu: OK and Fechar are the only ways out, Esc is not one.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Fechar1's short-cut is Enter; the one of the keypad reaches the form instead.
    if (event->key() == Qt::Key_Enter && event->modifiers() == Qt::KeypadModifier) {
        event->accept();
        Fechar1->trigger();
        return;
    }
    QDialog::keyPressEvent(event);
}
