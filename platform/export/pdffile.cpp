// SPDX-License-Identifier: MIT
#include "pdffile.h"

#include "exporterror.h"
#include "targetfile.h"

#include "report/pdfdevice.h"
#include "report/pdfoutline.h"

#include "core/error.h"

#include <QIODevice>

#include <exception>

namespace exporting {

namespace {

// The PDF writer's output device: its bytes go through to the target's temporary file as
// they come, in chunks of a bounded buffer, so memory does not grow with the document. The
// writer ignores what a device answers, so the first failure is kept here and the rest of
// the document is dropped; writePdf() raises it once the writer is done.
class TargetDevice : public QIODevice
{
public:
    explicit TargetDevice(TargetFile &target) : m_target(target)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        m_buffer.reserve(bufferSize);
    }

    // Sends what is buffered; raises the first failure of the whole document.
    void finish()
    {
        flushBuffer();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failure)
            return -1;
        if (m_buffer.size() + size > bufferSize)
            flushBuffer();
        if (size >= bufferSize)
            send(data, size);
        else
            m_buffer.append(data, size);
        return m_failure ? -1 : size;
    }

private:
    static constexpr qint64 bufferSize = 1 << 20;

    void flushBuffer()
    {
        if (!m_buffer.isEmpty())
            send(m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
    }

    void send(const char *data, qint64 size)
    {
        if (m_failure)
            return;
        try {
            m_target.write(data, size);
        } catch (...) {
            m_failure = std::current_exception();
        }
    }

    TargetFile &m_target;
    QByteArray m_buffer;
    std::exception_ptr m_failure;
};

} // namespace

void writePdf(const report::PageList &pages, const QString &path)
{
    // Refuses a path that cannot be written before the pages are painted.
    TargetFile target(path);
    TargetDevice document(target);
    if (!report::PdfDevice::paint(pages, document))
        throw ExportError(ExportError::Reason::WriteFailed,
                          QStringLiteral("O documento PDF não pôde ser iniciado. Exporte novamente."));
    document.finish();
    // The bookmarks go on the finished document while it is still the temporary file.
    try {
        report::PdfOutline::append(target.device(), pages);
    } catch (const core::Error &error) {
        throw ExportError(ExportError::Reason::WriteFailed,
                          QStringLiteral("Os marcadores não puderam ser incluídos no documento PDF (%1). "
                                         "Exporte novamente.")
                              .arg(error.message()));
    }
    target.commit();
}

} // namespace exporting
