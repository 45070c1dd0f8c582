// SPDX-License-Identifier: MIT
#pragma once

#include "report/device.h"

#include <QString>

class QIODevice;

namespace report {

// Writes the pages to a PDF file, text as text (it can be searched and extracted) with the
// fonts embedded. The file is written to a temporary file beside it and renamed over it only
// when everything was written: a full disk or a folder that cannot be written raises
// core::Error and leaves any earlier file as it was. The report's outline goes into the file
// as bookmarks (PdfOutline) before it takes the target's name.
class PdfDevice : public Device
{
public:
    explicit PdfDevice(QString fileName);

    QString fileName() const { return m_fileName; }
    void output(const std::shared_ptr<const PageList> &pages) override;

    static void write(const PageList &pages, const QString &fileName);
    // Paints `pages` as a PDF document onto an open `device`; false when the PDF writer
    // could not start. Writing errors are the device's to report. No bookmarks: they are
    // added to the finished document (PdfOutline).
    static bool paint(const PageList &pages, QIODevice &device);

private:
    QString m_fileName;
};

} // namespace report
