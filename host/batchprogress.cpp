// SPDX-License-Identifier: MIT
#include "batchprogress.h"

#include "core/progress.h"
#include "ui/progresswindow.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace host {
namespace {

// The write end of the pipe the signal handler writes the signal's number to: the only thing
// a handler may safely do. The watcher thread does the rest.
std::atomic<int> g_signalPipe = -1;

void onSignal(int signal)
{
    const int saved = errno;
    const int fd = g_signalPipe.load();
    if (fd >= 0) {
        const char byte = char(signal);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

struct sigaction g_previousInt;
struct sigaction g_previousTerm;

// How often the line is rewritten, and the cancel asked again after a signal.
constexpr int lineMilliseconds = 200;
constexpr int cancelAgainMilliseconds = 100;

bool g_lineShown = false;

void clearLine()
{
    if (g_lineShown)
        std::fputs("\r\033[K", stderr);
    g_lineShown = false;
}

} // namespace

BatchProgress::BatchProgress(bool quiet)
{
    m_showLine = !quiet && ::isatty(STDERR_FILENO);
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_signalPipe = m_pipe[1];
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, &g_previousInt);
        sigaction(SIGTERM, &action, &g_previousTerm);
        m_watcher = std::thread([this] { watch(); });
    }
    if (m_showLine) {
        ui::ProgressWindow::setFollower([clock = QElapsedTimer(),
                                         last = qint64(-1)](const ui::ProgressWindow &work) mutable {
            if (!clock.isValid())
                clock.start();
            if (last >= 0 && clock.elapsed() - last < lineMilliseconds)
                return;
            last = clock.elapsed();
            const QByteArray line = (work.text() + QStringLiteral("  ") + work.elapsedText()).toLocal8Bit();
            std::fprintf(stderr, "\r%s\033[K", line.constData());
            std::fflush(stderr);
            g_lineShown = true;
        });
    }
}

BatchProgress::~BatchProgress()
{
    if (m_showLine) {
        ui::ProgressWindow::setFollower({});
        clearLine();
    }
    if (m_watcher.joinable()) {
        m_done = true;
        const char wake = 0;
        [[maybe_unused]] const ssize_t written = ::write(m_pipe[1], &wake, 1);
        m_watcher.join();
        sigaction(SIGINT, &g_previousInt, nullptr);
        sigaction(SIGTERM, &g_previousTerm, nullptr);
        g_signalPipe = -1;
    }
    // The run is over: work begun after it (a test's next run) is not stopped by its signal.
    core::Progress::resetCancelAll();
    for (int fd : m_pipe)
        if (fd >= 0)
            ::close(fd);
}

QString BatchProgress::signalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("SIGINT");
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    default:
        return QStringLiteral("%1").arg(signal);
    }
}

// Waits for a signal; after the first, asks every piece of work to stop, again and again (a
// request between two statements reaches none) until the run is over.
void BatchProgress::watch()
{
    while (!m_done) {
        pollfd wait{m_pipe[0], POLLIN, 0};
        const int timeout = m_signal ? cancelAgainMilliseconds : -1;
        if (::poll(&wait, 1, timeout) > 0) {
            char byte = 0;
            while (::read(m_pipe[0], &byte, 1) == 1) {
                if (byte != 0 && m_signal == 0)
                    m_signal = int(static_cast<unsigned char>(byte));
            }
        }
        if (m_signal && !m_done)
            core::Progress::cancelAll();
    }
}

} // namespace host
