// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QList>
#include <QString>

#include <exception>

class QAction;
class QLabel;
class QPlainTextEdit;

namespace ui {
class PopupMenu;
class SpeedButton;
} // namespace ui

// The module's one error window; Translate is the application's exception event. An ordinary
// error is worded by the server (kavra.pkg_erro.mensagem_erro) and shown in a small borderless
// window; the raw text stays behind as the technical message, which the memo's pop-up menu
// copies to the clipboard together with the message shown. Errors of the server's online
// accounting ("CTB_ONLINE" in the text) go to the inconsistency review instead.
//
// Beyond the server's wording:
// - When the wording query itself fails, the raw text is shown in the same window and the
//   query's failure is added to the technical message: the user always learns that something
//   failed, and support learns why the text is not worded.
// - An error that arrives while the window is shown (from a handler that runs in its modal
//   loop) waits in a queue and is shown, worded, once the user closes the current one; the same
//   raw text twice in a row is shown once.
// - In non-interactive mode (batch runs) nothing waits for a person: the message is recorded
//   as an error message box would be (ui::MessageDialog), so the run can report it.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    QLabel *Image1;
    ui::SpeedButton *SpeedButton1;
    QLabel *Image2;
    QPlainTextEdit *Memo1;
    ui::PopupMenu *PopupMenu1;
    QAction *Copiarinformaestcnicas1;
    QAction *Fechar1;
    // The raw text of the last ordinary error shown; empty until the first.
    QString sMensagemTecnica;

    // Returns once the user has closed the window (for an ordinary error that is not queued).
    void Translate(QObject *Sender, const std::exception &E);
    // Ends the modal display: the OK button, and Fechar1 (menu or Enter).
    void SpeedButton1Click(QObject *Sender);
    // Puts the message shown and the technical message on the clipboard.
    void Copiarinformaestcnicas1Click(QObject *Sender);

    // The memo's text, each line break as CR LF, without a trailing one added.
    QString memoText() const { return m_memoText; }
    // Errors waiting for the window to be closed.
    int pendingCount() const { return int(m_pending.size()); }

    // Whether an error text belongs to the online accounting: "CTB_ONLINE" anywhere, exactly.
    static bool isAccountingError(const QString &text);
    // The clipboard text: both headers, the two messages and an empty line, each line
    // followed by CR LF.
    static QString clipboardText(const QString &shown, const QString &technical);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Message
    {
        QString shown;
        QString technical;
    };
    static Message translated(const QString &raw);
    bool isQueuedOrShown(const QString &technical) const;
    void present(const Message &message);
    void setMemoText(const QString &text);

    QList<Message> m_pending;
    QString m_memoText;
    bool m_presenting = false;
};

// The single instance, created when the module loads and freed by LibExit.
extern TF_Erro *F_Erro;
