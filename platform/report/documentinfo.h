// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace report {

// What a document says about itself: a PDF's document information, which file managers,
// viewers and archives show and search. An empty title reads as the report's document name.
struct DocumentInfo
{
    QString title;   // the report's own title ("VEN111 - Relatório ...")
    QString subject; // what it is about: company and period
    QString author;  // who ran it
    QString creator = QStringLiteral("VEN111");
};

} // namespace report
