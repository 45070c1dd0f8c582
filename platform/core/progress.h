// SPDX-License-Identifier: MIT
#pragma once

#include "coreexport.h"

#include "core/error.h"

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>

namespace core {

// The person stopped the work. The dispatcher swallows it as it swallows the silent abort;
// the window that started the work says so in its status line, and nothing else is shown.
class VEN111_CORE_EXPORT Cancelled : public Error
{
public:
    Cancelled();
};

// One piece of long work as it reports itself: what it does, how far it is, and whether the
// person asked to stop. The work calls report() between its steps; whoever started it (the
// desktop layer's progress window, the batch's line on standard error) shows it and takes the
// request to cancel. The work finds the progress of its thread with current(), so the layers
// that do it (statements, layout, devices, exports) need not pass it along.
class VEN111_CORE_EXPORT Progress
{
public:
    // What the work is doing; the one who shows it words it in the module's language.
    enum class Stage {
        Statement, // a statement runs on the server
        Layout,    // pages are being laid out: done = pages so far
        Printing,  // pages go to the printer: done of total pages
        Pdf,       // pages go to a PDF file: done of total pages
        Workbook,  // rows go to a workbook: done of total rows
        List,      // a list of rows is read (a drill-down, a lookup)
    };

    Progress();
    virtual ~Progress();

    Progress(const Progress &) = delete;
    Progress &operator=(const Progress &) = delete;

    // Between two steps of the work, on the thread that does it: records the stage and how
    // far (total 0 while unknown), lets the windows turn, and raises Cancelled when cancel was
    // asked. Calls are cheap; the one who shows it decides how often to redraw.
    void report(Stage stage, qint64 done = 0, qint64 total = 0);
    // The same, keeping what report() said: only the check and the windows.
    void step();

    // The person's request to stop. Safe from any thread (a signal's watcher, the progress
    // window's button); interrupts what runInterruptible() runs at the moment.
    // Each call interrupts again: who cancels calls it until the work returns.
    void requestCancel() noexcept;
    bool cancelRequested() const noexcept;

    // Every piece of work of the process, those running and those to come (a batch run that
    // a signal stops): each then reports cancel asked. Safe from any thread.
    static void cancelAll() noexcept;
    static bool allCancelled() noexcept;
    // Lets work run again after cancelAll() (tests).
    static void resetCancelAll() noexcept;

    // Runs `work` (one statement) and returns when it has, raising what it raised; while it
    // runs, a request to cancel calls `interrupt` (from any thread), again and again until the
    // work returns, since a request that comes between two of its steps may be lost. When
    // `anyThread`, the work may run on a thread of its own while this thread keeps its windows
    // turning; otherwise it runs here. Raises Cancelled when cancel was asked before it began.
    void runInterruptible(const std::function<void()> &work, const std::function<void()> &interrupt,
                          bool anyThread);

    Stage stage() const { return m_stage; }
    qint64 stepsDone() const { return m_done; }
    qint64 stepsTotal() const { return m_total; }

    // The innermost progress installed on this thread, nullptr when none.
    static Progress *current();

    // Makes `progress` the thread's current one for as long as it lives.
    class VEN111_CORE_EXPORT Scope
    {
    public:
        explicit Scope(Progress &progress);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        Progress *m_previous;
    };

    // No progress is the thread's current one for as long as it lives: what runs meanwhile
    // (the person's commands while work goes on in the background) is work of its own.
    class VEN111_CORE_EXPORT Suspend
    {
    public:
        Suspend();
        ~Suspend();
        Suspend(const Suspend &) = delete;
        Suspend &operator=(const Suspend &) = delete;

    private:
        Progress *m_previous;
    };

protected:
    // Shows the stage and how far, and lets the windows turn. Called on the working thread.
    virtual void changed() {}
    // Runs `work` while this thread keeps its windows turning, calling interruptNow() when
    // cancel is asked. The default runs it in place.
    virtual void runWhileTurning(const std::function<void()> &work) { work(); }
    // Calls the interrupt of the work running in runInterruptible(), when there is one.
    void interruptNow() noexcept;

private:
    Stage m_stage = Stage::Statement;
    qint64 m_done = 0;
    qint64 m_total = 0;
    std::atomic<bool> m_cancel = false;
    std::mutex m_interruptMutex;
    std::function<void()> m_interrupt;
};

// For the layers that do the work: the current progress's report() and step(), nothing when
// there is none.
VEN111_CORE_EXPORT void reportProgress(Progress::Stage stage, qint64 done = 0, qint64 total = 0);
VEN111_CORE_EXPORT void progressStep();

} // namespace core
