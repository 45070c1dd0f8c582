// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include <QString>

namespace ui {

// What a print dialog answers when nobody is there to answer it (MessageDialog's
// non-interactive mode): print to the PDF file set here, or cancel when none is set. The host
// of a batch run sets the file; the module's printer dialogs read it. Shared by the host and
// the module like the message record.
class VEN111_UI_EXPORT PrintAnswer
{
public:
    static void setOutputFile(const QString &pdfFile);
    static QString outputFile();

    // The .xlsx file a report that has a workbook also writes when Imprime is answered
    // without a user, from the same run of its statements; none when empty.
    static void setWorkbookFile(const QString &xlsxFile);
    static QString workbookFile();
};

} // namespace ui
