// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <atomic>
#include <thread>

namespace host {

// What a batch run shows of its long work and how a signal stops it, for as long as it lives.
// SIGINT and SIGTERM stop the run as Cancelar stops the window's work: every piece of work is
// cancelled (the server's statement too, asked again every tenth of a second until the run
// returns), the report ends without writing its files, and the old ones stay. When standard
// error is a terminal and the run is not quiet, the work shows there on one line that it
// rewrites ("Gravando o PDF: 12 de 40 páginas  0:03"), cleared when the run ends. One at a time.
class BatchProgress
{
public:
    explicit BatchProgress(bool quiet);
    ~BatchProgress();
    BatchProgress(const BatchProgress &) = delete;
    BatchProgress &operator=(const BatchProgress &) = delete;

    // The signal that stopped the run, 0 while none came.
    int stopSignal() const { return m_signal.load(); }
    // The exit status of a run a signal stopped: 128 + the signal (130 SIGINT, 143 SIGTERM).
    static int exitStatus(int signal) { return 128 + signal; }
    // "SIGINT", "SIGTERM".
    static QString signalName(int signal);

private:
    void watch();

    std::atomic<int> m_signal = 0;
    std::atomic<bool> m_done = false;
    bool m_showLine = false;
    int m_pipe[2] = {-1, -1};
    std::thread m_watcher;
};

} // namespace host
