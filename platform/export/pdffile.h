// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace report {
class PageList;
}

namespace exporting {

// Writes generated pages as a PDF file through the report engine's page painter (text as
// text, fonts embedded), replacing `path` only with a complete file (core::WholeFile); failures
// raise ExportError and leave an earlier file as it was. The document goes through to the
// temporary file as it is painted, so memory stays flat however many pages; since the PDF
// writer ignores what its device answers, a failed write (a full disk) is kept and raised
// once the writer is done, and the target is not replaced. The page list's outline goes on the
// finished temporary file as bookmarks (report::PdfOutline) before it replaces the target.
void writePdf(const report::PageList &pages, const QString &path);

} // namespace exporting
