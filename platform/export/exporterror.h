// SPDX-License-Identifier: MIT
#pragma once

#include "core/error.h"

namespace exporting {

// A failed export. message() says what went wrong and what the user can do about it; the
// existing target file, if any, is still the one that was there. reason() lets callers and
// tests tell the cases apart without parsing the text.
class ExportError : public core::Error
{
public:
    enum class Reason {
        TooManyRows,    // refused before anything was written
        TooManyColumns, // refused before anything was written
        QueryClosed,
        CellTooLong,    // a text beyond what one cell holds
        TargetFolder,   // the folder is missing or cannot be written to
        WriteFailed,    // writing or replacing the target failed (disk full, ...)
        WorkbookFailed, // the spreadsheet writer itself failed
    };

    ExportError(Reason reason, const QString &message);

    Reason reason() const noexcept { return m_reason; }

private:
    Reason m_reason;
};

// What the print form shows for any spreadsheet export that failed, whatever the reason.
QString spreadsheetExportFailedMessage();

} // namespace exporting
