// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

namespace exporting {
class WorkbookLayout;
}
namespace report {
class PageList;
}

// The steps and messages the report exports share, the print form's and the preview's: the
// question before replacing a file, the atomic writes of platform/export, and what the user is
// told afterwards.
namespace ReportExport {

// Asked before an export replaces an existing file; true to go on.
bool confirmOverwrite(const QString &path, QWidget *parent);

// "Relatório exportado com sucesso", after a PDF or workbook is in place.
void reportExported(QWidget *parent);

// Writes `pages` as a PDF at `path` (used as it is), replacing a file there only with a
// complete one, under the hourglass. Errors pass on (ExportError for the file).
// The progress window shows the pages written and Cancelar (core::Cancelled then, with the
// old file kept and no temporary one left).
void writePdf(const report::PageList &pages, const QString &path, QWidget *owner = nullptr);

// Writes the workbook of `layout` at `path`; true when it is in place. A failure is told with
// the print form's spreadsheet failure message and what went wrong below it, and goes no
// further. A cancel in the progress window raises core::Cancelled, the old file kept.
bool writeWorkbook(exporting::WorkbookLayout &layout, const QString &path, QWidget *parent);

} // namespace ReportExport
