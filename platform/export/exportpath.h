// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

// Path rules of the export dialog, kept free of widgets so the dialog only wires them up.
namespace exporting {

// The formats of the dialog's list, in list order.
enum class ExportFormat { Excel = 0, Pdf = 1 };

// Index 0 is "Excel"; every other index, -1 included, exports a PDF.
ExportFormat exportFormatAt(int listIndex);

// The file an export writes for the path typed in the dialog: unchanged for Excel (a path
// without an extension is written as it is); for PDF followed by ".pdf", always, so that
// "relatorio.pdf" gives "relatorio.pdf.pdf" and "relatorio.xlsx" gives "relatorio.xlsx.pdf".
QString exportTargetPath(ExportFormat format, const QString &typedPath);

// Only an empty text stops the save step; blanks are a (bad) file name that the write
// itself will refuse.
bool isExportPathMissing(const QString &typedPath);
QString exportPathMissingMessage();

// Raises ExportError (TargetFolder) when `targetPath` names no file (empty, a folder) or its
// folder does not exist, with a message that says what to do. Whether the folder can take the
// file shows only when writing it.
void requireTargetFolder(const QString &targetPath);

// The file chooser's rule: a name chosen without an extension gets `suffix`; a name with
// any extension keeps it. Only the file name counts ("/a.b/relatorio" has none).
QString withDefaultSuffix(const QString &fileName, const QString &suffix = QStringLiteral("xlsx"));

} // namespace exporting
