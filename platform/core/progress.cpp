// SPDX-License-Identifier: MIT
#include "progress.h"

#include <QList>
#include <QScopeGuard>

namespace core {
namespace {

thread_local Progress *currentProgress = nullptr;

std::atomic<bool> everythingCancelled = false;

// Every live progress, for cancelAll().
std::mutex &liveMutex()
{
    static std::mutex mutex;
    return mutex;
}

QList<Progress *> &live()
{
    static QList<Progress *> list;
    return list;
}

} // namespace

// The text is never shown; the window that started the work words it.
Cancelled::Cancelled() : Error(QStringLiteral("Cancelled by the user")) {}

Progress::Progress()
{
    const std::lock_guard lock(liveMutex());
    live() << this;
}

Progress::~Progress()
{
    const std::lock_guard lock(liveMutex());
    live().removeOne(this);
}

bool Progress::cancelRequested() const noexcept
{
    return m_cancel.load() || everythingCancelled.load();
}

void Progress::cancelAll() noexcept
{
    everythingCancelled = true;
    const std::lock_guard lock(liveMutex());
    for (Progress *progress : live())
        progress->requestCancel();
}

bool Progress::allCancelled() noexcept
{
    return everythingCancelled.load();
}

void Progress::resetCancelAll() noexcept
{
    everythingCancelled = false;
}

void Progress::report(Stage stage, qint64 done, qint64 total)
{
    m_stage = stage;
    m_done = done;
    m_total = total;
    step();
}

void Progress::step()
{
    if (cancelRequested())
        throw Cancelled();
    changed();
    if (cancelRequested())
        throw Cancelled();
}

void Progress::requestCancel() noexcept
{
    m_cancel = true;
    interruptNow();
}

void Progress::interruptNow() noexcept
{
    const std::lock_guard lock(m_interruptMutex);
    if (m_interrupt)
        m_interrupt();
}

void Progress::runInterruptible(const std::function<void()> &work, const std::function<void()> &interrupt,
                                bool anyThread)
{
    if (cancelRequested())
        throw Cancelled();
    {
        const std::lock_guard lock(m_interruptMutex);
        m_interrupt = interrupt;
    }
    const auto forget = qScopeGuard([this] {
        const std::lock_guard lock(m_interruptMutex);
        m_interrupt = nullptr;
    });
    // A request made before the interrupt was in place reached nothing: stop here.
    if (cancelRequested())
        throw Cancelled();
    if (anyThread)
        runWhileTurning(work);
    else
        work();
}

Progress *Progress::current()
{
    return currentProgress;
}

Progress::Scope::Scope(Progress &progress) : m_previous(currentProgress)
{
    currentProgress = &progress;
}

Progress::Scope::~Scope()
{
    currentProgress = m_previous;
}

Progress::Suspend::Suspend() : m_previous(currentProgress)
{
    currentProgress = nullptr;
}

Progress::Suspend::~Suspend()
{
    currentProgress = m_previous;
}

void reportProgress(Progress::Stage stage, qint64 done, qint64 total)
{
    if (Progress *progress = Progress::current())
        progress->report(stage, done, total);
}

void progressStep()
{
    if (Progress *progress = Progress::current())
        progress->step();
}

} // namespace core
