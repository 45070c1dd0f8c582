// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace report {
class PageList;
}

namespace exporting {

// Writes generated pages as a PDF file through the report engine's page painter (text as
// text, fonts embedded), replacing `path` only with a complete file (TargetFile); failures
// raise ExportError and leave an earlier file as it was. The document is made in memory
// first: the PDF writer ignores what its device answers, so a full disk under it would go
// unnoticed.
void writePdf(const report::PageList &pages, const QString &path);

} // namespace exporting
