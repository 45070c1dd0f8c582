// SPDX-License-Identifier: MIT
#include "sheetwriterthread.h"

#include "xlsxfile.h"

namespace exporting {

namespace {

// Cells per batch: a few hundred rows, small next to a sheet, large next to a thread switch.
constexpr std::size_t batchCells = 4096;

} // namespace

SheetWriterThread::SheetWriterThread(XlsxSheet &sheet)
    : m_sheet(sheet), m_filling(batchCells), m_writing(batchCells), m_thread([this] { run(); })
{
}

SheetWriterThread::~SheetWriterThread()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

SheetWriterThread::Cell &SheetWriterThread::add(int row, int column, Cell::Kind kind)
{
    if (m_filled == m_filling.size())
        handOver();
    Cell &cell = m_filling[m_filled++];
    cell.row = row;
    cell.column = column;
    cell.kind = kind;
    return cell;
}

void SheetWriterThread::writeText(int row, int column, const QString &text)
{
    add(row, column, Cell::Kind::Text).text = text;
}

void SheetWriterThread::writeNumber(int row, int column, double value)
{
    add(row, column, Cell::Kind::Number).number = value;
}

void SheetWriterThread::writeDateTime(int row, int column, const QDateTime &value)
{
    add(row, column, Cell::Kind::DateTime).dateTime = value;
}

void SheetWriterThread::waitUntilWritten(std::unique_lock<std::mutex> &lock)
{
    m_changed.wait(lock, [this] { return !m_handedOver; });
    if (m_failure)
        std::rethrow_exception(m_failure);
}

void SheetWriterThread::handOver()
{
    {
        std::unique_lock lock(m_mutex);
        waitUntilWritten(lock);
        std::swap(m_filling, m_writing);
        m_toWrite = m_filled;
        m_handedOver = true;
    }
    m_changed.notify_all();
    m_filled = 0;
}

void SheetWriterThread::finish()
{
    if (m_filled > 0)
        handOver();
    std::unique_lock lock(m_mutex);
    waitUntilWritten(lock);
}

void SheetWriterThread::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_handedOver || m_stop; });
        if (m_stop)
            return;
        lock.unlock();
        std::exception_ptr failure;
        try {
            for (std::size_t i = 0; i < m_toWrite && !m_stop; ++i) {
                const Cell &cell = m_writing[i];
                switch (cell.kind) {
                case Cell::Kind::Text:
                    m_sheet.writeText(cell.row, cell.column, cell.text);
                    break;
                case Cell::Kind::Number:
                    m_sheet.writeNumber(cell.row, cell.column, cell.number);
                    break;
                case Cell::Kind::DateTime:
                    m_sheet.writeDateTime(cell.row, cell.column, cell.dateTime);
                    break;
                }
            }
        } catch (...) {
            failure = std::current_exception();
        }
        lock.lock();
        m_failure = failure;
        m_handedOver = false;
        m_changed.notify_all();
        if (failure)
            return;
    }
}

} // namespace exporting
