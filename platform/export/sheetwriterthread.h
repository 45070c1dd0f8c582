// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace exporting {

class XlsxSheet;

// Writes cells into an XlsxSheet on a thread of its own, taking them as XlsxSheet does (rows
// in increasing order) from the thread that reads them. The spreadsheet writer makes several
// small allocations per cell; on its own thread they come from a heap arena of their own
// instead of the holes that reading the query left between its cached rows in the main one,
// which made them several times slower. Reading the next cells also overlaps writing these.
//
// Cells go over in batches. A failure of the writer (ExportError) is raised by the next call
// after it, at the latest by finish(). Destroyed without finish(), it stops the thread; the
// sheet may then be incomplete, which is fine for a file that is not going to be committed.
class SheetWriterThread
{
public:
    explicit SheetWriterThread(XlsxSheet &sheet);
    ~SheetWriterThread();
    SheetWriterThread(const SheetWriterThread &) = delete;
    SheetWriterThread &operator=(const SheetWriterThread &) = delete;

    // As XlsxSheet's, written later on the thread.
    void writeText(int row, int column, const QString &text);
    void writeNumber(int row, int column, double value);
    void writeDateTime(int row, int column, const QDateTime &value);

    // Returns once every cell is in the sheet; raises the writer's failure.
    void finish();

private:
    struct Cell
    {
        enum class Kind : unsigned char { Text, Number, DateTime };
        int row = 0;
        int column = 0;
        Kind kind = Kind::Number;
        double number = 0;
        QString text;
        QDateTime dateTime;
    };

    Cell &add(int row, int column, Cell::Kind kind);
    void handOver();
    void waitUntilWritten(std::unique_lock<std::mutex> &lock);
    void run();

    XlsxSheet &m_sheet;
    std::vector<Cell> m_filling; // on the reading thread
    std::size_t m_filled = 0;
    std::vector<Cell> m_writing; // on the writer thread while m_handedOver
    std::size_t m_toWrite = 0;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_handedOver = false;
    std::atomic<bool> m_stop{false};
    std::exception_ptr m_failure;
    std::thread m_thread; // last: starts once the rest is in place
};

} // namespace exporting
