// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace host {

// Why a batch run must not write its PDF to `target`, or an empty text when it may: the
// target is the open database `databaseFile` (or one of its companion files), a folder, or
// an existing file that is not a PDF this system wrote, which a report would destroy. The
// message is for the user.
QString batchTargetRefusal(const QString &target, const QString &databaseFile);

// The same for the workbook of a batch run: refused when it is the open database (or one of
// its companions), a folder, or an existing file that is not an .xlsx workbook.
QString workbookTargetRefusal(const QString &target, const QString &databaseFile);

// Whether `file` is an .xlsx workbook: a zip package with a workbook part.
bool isWorkbook(const QString &file);

// Whether `file` is a PDF document the report engine wrote (its header, and the creator it
// names in the document information).
bool isReportPdf(const QString &file);

} // namespace host
