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
};

} // namespace ui
