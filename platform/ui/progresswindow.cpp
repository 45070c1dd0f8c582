// SPDX-License-Identifier: MIT
#include "progresswindow.h"

#include "ui/messagedialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <thread>

namespace ui {
namespace {

using Texts = std::array<const char16_t *, 3>; // Portuguese, Spanish, English

int validLanguage(int language)
{
    return language >= 1 && language <= 3 ? language : 1;
}

QString pick(const Texts &texts, int language)
{
    return QString::fromUtf16(texts[std::size_t(validLanguage(language) - 1)]);
}

// A count with its thousands grouped as the language writes them ("3.412", "3,412"); Spanish
// groups four digits too, as the module's other figures do.
QString grouped(qint64 value, int language)
{
    const QChar separator = validLanguage(language) == 3 ? QLatin1Char(',') : QLatin1Char('.');
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, separator);
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

// How often the windows turn while the work runs on this thread, and how often the window
// asks the server again to cancel while a statement runs.
constexpr int turnMilliseconds = 50;
constexpr int cancelAgainMilliseconds = 100;
constexpr int recordMilliseconds = 100;

struct NonInteractive
{
    QList<ProgressWindow::Record> records;
    std::function<bool(const ProgressWindow::Record &)> cancelWhen;
    std::function<void(const ProgressWindow &)> follower;
};

NonInteractive &nonInteractive()
{
    static NonInteractive state;
    return state;
}

} // namespace

ProgressWindow::ProgressWindow(QWidget *owner)
    : QDialog(owner ? owner->window() : nullptr), m_language(MessageDialog::language()), m_owner(owner)
{
    m_clock.start();
    setObjectName(QStringLiteral("ProgressWindow"));
    setWindowModality(Qt::ApplicationModal);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto *layout = new QVBoxLayout(this);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("L_Progresso"));
    m_text->setMinimumWidth(320);
    m_elapsed = new QLabel(this);
    m_elapsed->setObjectName(QStringLiteral("L_Tempo"));
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("PB_Progresso"));
    m_bar->setTextVisible(true);
    m_bar->hide();
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("B_Cancelar"));
    m_cancel->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    layout->addWidget(m_text);
    layout->addWidget(m_elapsed);
    layout->addWidget(m_bar);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, [this] { requestCancel(); });
    applyLanguage();
    refresh();
}

ProgressWindow::~ProgressWindow() = default;

void ProgressWindow::applyLanguage()
{
    setWindowTitle(title(m_language));
    m_cancel->setText(cancelCaption(m_language));
}

QString ProgressWindow::title(int language)
{
    return pick({u"Aguarde", u"Espere", u"Please wait"}, language);
}

QString ProgressWindow::cancelCaption(int language)
{
    return pick({u"Cancelar", u"Cancelar", u"Cancel"}, language);
}

QString ProgressWindow::cancelledText(int language)
{
    return pick({u"Cancelado pelo usuário", u"Cancelado por el usuario", u"Cancelled by the user"}, language);
}

QString ProgressWindow::stageText(Stage stage, qint64 done, qint64 total, int language)
{
    const QString n = grouped(done, language);
    const QString of = grouped(total, language);
    const bool known = total > 0;
    switch (stage) {
    case Stage::Statement:
        return pick({u"Consultando o servidor…", u"Consultando el servidor…", u"Querying the server…"},
                    language);
    case Stage::List:
        return pick({u"Lendo a lista…", u"Leyendo la lista…", u"Reading the list…"}, language);
    case Stage::Layout:
        return pick({u"Montando a página %1…", u"Componiendo la página %1…", u"Laying out page %1…"},
                    language)
            .arg(grouped(qMax<qint64>(done, 1), language));
    case Stage::Printing:
        if (!known)
            return pick({u"Imprimindo: %1 páginas", u"Imprimiendo: %1 páginas", u"Printing: %1 pages"},
                        language)
                .arg(n);
        return pick({u"Imprimindo: %1 de %2 páginas", u"Imprimiendo: %1 de %2 páginas",
                     u"Printing: %1 of %2 pages"},
                    language)
            .arg(n, of);
    case Stage::Pdf:
        if (!known)
            return pick({u"Gravando o PDF: %1 páginas", u"Grabando el PDF: %1 páginas",
                         u"Writing the PDF: %1 pages"},
                        language)
                .arg(n);
        return pick({u"Gravando o PDF: %1 de %2 páginas", u"Grabando el PDF: %1 de %2 páginas",
                     u"Writing the PDF: %1 of %2 pages"},
                    language)
            .arg(n, of);
    case Stage::Workbook:
        if (!known)
            return pick({u"Gravando a planilha: %1 linhas", u"Grabando la planilla: %1 filas",
                         u"Writing the workbook: %1 rows"},
                        language)
                .arg(n);
        return pick({u"Gravando a planilha: %1 de %2 linhas", u"Grabando la planilla: %1 de %2 filas",
                     u"Writing the workbook: %1 of %2 rows"},
                    language)
            .arg(n, of);
    }
    return {};
}

QString ProgressWindow::text() const
{
    return stageText(stage(), stepsDone(), stepsTotal(), m_language);
}

QString ProgressWindow::elapsedText() const
{
    const qint64 seconds = m_clock.elapsed() / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QList<ProgressWindow::Record> ProgressWindow::takeRecords()
{
    return std::exchange(nonInteractive().records, {});
}

void ProgressWindow::setCancelWhen(std::function<bool(const Record &)> when)
{
    nonInteractive().cancelWhen = std::move(when);
}

void ProgressWindow::setFollower(std::function<void(const ProgressWindow &)> follower)
{
    nonInteractive().follower = std::move(follower);
}

void ProgressWindow::changed()
{
    if (MessageDialog::isNonInteractive()) {
        NonInteractive &state = nonInteractive();
        const Record record{stage(), stepsDone(), stepsTotal(), text(), m_clock.elapsed()};
        // One record per stage begun, then at most one every recordMilliseconds (and the
        // last step of a known total): a report of many pages does not keep thousands.
        const Record *last = state.records.isEmpty() ? nullptr : &state.records.last();
        const bool news =
            !last || last->stage != record.stage || last->total != record.total ||
            (last->done != record.done && (record.elapsed - last->elapsed >= recordMilliseconds ||
                                           (record.total > 0 && record.done == record.total)));
        if (news)
            state.records << record;
        if (state.cancelWhen && state.cancelWhen(record))
            requestCancel();
        if (state.follower)
            state.follower(*this);
        if (m_background)
            turn(); // the commands of a test go on as a person's would
        return;
    }
    turn();
}

void ProgressWindow::setBackground(bool background)
{
    if (background == m_background)
        return;
    m_background = background;
    if (!background) {
        m_waitFrom = m_clock.elapsed();
        return;
    }
    if (isVisible())
        hide();
}

// The windows repaint and the button answers, at most every turnMilliseconds.
void ProgressWindow::turn()
{
    const qint64 now = m_clock.elapsed();
    if (m_lastTurn >= 0 && now - m_lastTurn < turnMilliseconds)
        return;
    m_lastTurn = now;
    refresh();
    if (m_background) {
        // The person's commands are theirs, not steps of this work: their own long work shows
        // its own window, and its cancel stops only that.
        const core::Progress::Suspend none;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return;
    }
    QCoreApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
}

void ProgressWindow::refresh()
{
    m_text->setText(text());
    m_elapsed->setText(pick({u"Tempo decorrido: %1", u"Tiempo transcurrido: %1", u"Elapsed: %1"}, m_language)
                           .arg(elapsedText()));
    const bool known = stepsTotal() > 0 && stage() != Stage::Statement && stage() != Stage::List;
    m_bar->setVisible(known);
    if (known) {
        m_bar->setRange(0, 1000);
        m_bar->setValue(int(std::clamp<qint64>(stepsDone() * 1000 / stepsTotal(), 0, 1000)));
    }
    m_cancel->setEnabled(!cancelRequested());
    if (!isVisible() && !m_background && !MessageDialog::isNonInteractive() &&
        m_clock.elapsed() - m_waitFrom >= showDelayMilliseconds) {
        adjustSize();
        if (QWidget *over = parentWidget())
            move(over->geometry().center() - rect().center());
        show();
    }
}

// The statement runs on a thread of its own; this thread's event loop turns until it returns
// (never leaving earlier: the work's data stays in use until then). Its exception is taken
// over to this thread and raised here, after the loop ended.
void ProgressWindow::runWhileTurning(const std::function<void()> &work)
{
    if (MessageDialog::isNonInteractive() && !nonInteractive().cancelWhen && !nonInteractive().follower) {
        work();
        return;
    }
    std::exception_ptr failure;
    std::atomic<bool> finished = false;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        finished = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    QTimer tick;
    qint64 lastCancel = -1;
    connect(&tick, &QTimer::timeout, this, [&]() noexcept {
        try {
            const bool wasShown = isVisible();
            if (MessageDialog::isNonInteractive())
                changed();
            else
                refresh();
            if (isVisible() != wasShown)
                loop.quit(); // to take input from now on
        } catch (...) {
            // the window's own upkeep; the work goes on
        }
        if (cancelRequested() &&
            (lastCancel < 0 || m_clock.elapsed() - lastCancel >= cancelAgainMilliseconds)) {
            lastCancel = m_clock.elapsed();
            interruptNow();
        }
    });
    tick.start(turnMilliseconds);
    // Until the window shows (modal to the application), no window takes clicks or keys.
    while (!finished)
        loop.exec(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    tick.stop();
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

LongWork::LongWork(QWidget *owner, core::Progress::Stage stage, qint64 total)
{
    m_progress = core::Progress::current();
    if (!m_progress) {
        QWidget *over = owner && owner->isVisible() ? owner : QApplication::activeWindow();
        m_window.emplace(over ? over : owner);
        m_scope.emplace(*m_window);
        m_progress = &*m_window;
    }
    m_progress->report(stage, 0, total);
}

LongWork::~LongWork() = default;

void ProgressWindow::reject()
{
    requestCancel();
}

void ProgressWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    requestCancel();
}

} // namespace ui
