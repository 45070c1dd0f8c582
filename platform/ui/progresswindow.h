// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include "core/progress.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ui {

// The small window of long work. Made by the window that starts the work, on the stack, for
// as long as the work runs (it is the thread's current core::Progress meanwhile):
//
//     ui::ProgressWindow progress(this);
//     progress.report(core::Progress::Stage::Statement);
//     Q_Relatorio->open(); // runs off this thread; the windows turn, Cancelar stops it
//
// It shows only when the work takes longer than half a second, over its owner's window and
// modal to the application (nothing else can be clicked meanwhile): what the work does, the
// time so far, a bar where the total is known, and "Cancelar" (Esc, or closing it, does the
// same). A statement runs on a thread of its own while this thread's event loop turns; the
// rest of the work calls report() between its steps, which lets the windows repaint. A cancel
// interrupts the running statement with the server's own means and raises core::Cancelled out
// of the work at its next step. Captions follow MessageDialog's language.
//
// In MessageDialog's non-interactive mode (tests, batch) nothing is shown: each report is
// recorded, a test may cancel at a chosen point (setCancelWhen), and the batch may follow the
// work (setFollower). User-interface thread only, except requestCancel().
class VEN111_UI_EXPORT ProgressWindow : public QDialog, public core::Progress
{
    Q_OBJECT
public:
    explicit ProgressWindow(QWidget *owner);
    ~ProgressWindow() override;

    // What the window says now: the stage in words, and the time so far ("0:07").
    QString text() const;
    QString elapsedText() const;
    qint64 elapsedMilliseconds() const { return m_clock.elapsed(); }

    // Half a second: shorter work shows no window.
    static constexpr int showDelayMilliseconds = 500;

    // Work the person need not wait for (a preview's later pages, laid out while the first
    // ones are looked at): no window shows, and the person's commands run between the work's
    // steps, each with no progress current (long work of theirs shows a window of its own).
    // Back in the foreground (someone waits for the work) the window shows half a second
    // after the wait began, and until then no window takes clicks or keys. Work starts in
    // the foreground.
    void setBackground(bool background);
    bool inBackground() const { return m_background; }

    // The words of a stage, in a language (1 Portuguese, 2 Spanish, 3 English; others read
    // as 1): "Consultando o servidor…", "Montando a página 57…", "Gravando o PDF: 1.200 de
    // 3.412 páginas".
    static QString stageText(Stage stage, qint64 done, qint64 total, int language);
    // "Cancelado pelo usuário", for the status line of the window whose work was cancelled.
    static QString cancelledText(int language);
    static QString cancelCaption(int language);
    static QString title(int language);

    struct Record
    {
        Stage stage = Stage::Statement;
        qint64 done = 0;
        qint64 total = 0;
        QString text;
        qint64 elapsed = 0; // milliseconds since the work began
    };
    // What the work reported in non-interactive mode, oldest first: the first report of each
    // stage, then one every tenth of a second at most, and the last step of a known total.
    static QList<Record> takeRecords();
    // In non-interactive mode, asks to cancel at the first report for which `when` says yes
    // (and at every one after it); an empty function stops asking. For tests.
    static void setCancelWhen(std::function<bool(const Record &)> when);
    // In non-interactive mode, called at every report with the window (the batch's line on
    // standard error); an empty function removes it.
    static void setFollower(std::function<void(const ProgressWindow &)> follower);

protected:
    void changed() override;
    void runWhileTurning(const std::function<void()> &work) override;
    void reject() override; // Esc and closing the window cancel
    void closeEvent(QCloseEvent *event) override;

private:
    void refresh();
    void turn();
    void applyLanguage();

    QElapsedTimer m_clock;
    qint64 m_lastTurn = -1;
    bool m_background = false;
    qint64 m_waitFrom = 0; // when the person began to wait, ms after the work began
    int m_language = 1;
    QPointer<QWidget> m_owner;
    QLabel *m_text = nullptr;
    QLabel *m_elapsed = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
};

// A piece of long work begun in `owner` (a window of the module; nullptr or a window not on the
// screen: the active one), for as long as it lives: when the thread already shows work (this is
// a step of it, as writing the PDF is of an export), that work's progress goes on; otherwise a
// ProgressWindow of its own is made and becomes the thread's current progress. Either way it
// first reports `stage`.
class VEN111_UI_EXPORT LongWork
{
public:
    LongWork(QWidget *owner, core::Progress::Stage stage, qint64 total = 0);
    ~LongWork();
    LongWork(const LongWork &) = delete;
    LongWork &operator=(const LongWork &) = delete;

    core::Progress &progress() { return *m_progress; }
    // The window made for this work; nullptr when it goes on another work's progress.
    ProgressWindow *window() { return m_window ? &*m_window : nullptr; }

private:
    std::optional<ProgressWindow> m_window;
    std::optional<core::Progress::Scope> m_scope;
    core::Progress *m_progress = nullptr;
};

} // namespace ui
