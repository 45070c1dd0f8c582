// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace exporting {

// A report's own workbook: how a report that can be taken as a spreadsheet lays out the data
// it shows. The preview offers .xlsx beside PDF only for reports that have one.
class WorkbookLayout
{
public:
    virtual ~WorkbookLayout() = default;

    // Writes the workbook of the data the report shows now at `path`, replacing a file there
    // only with a complete workbook (XlsxFile). Raises ExportError, or the data layer's errors
    // while reading; either way the target is left as it was.
    virtual void writeWorkbook(const QString &path) = 0;
};

} // namespace exporting
