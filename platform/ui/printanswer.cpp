// SPDX-License-Identifier: MIT
#include "printanswer.h"

namespace ui {

namespace {

QString &outputFileName()
{
    static QString name;
    return name;
}

QString &workbookFileName()
{
    static QString name;
    return name;
}

} // namespace

void PrintAnswer::setWorkbookFile(const QString &xlsxFile)
{
    workbookFileName() = xlsxFile;
}

QString PrintAnswer::workbookFile()
{
    return workbookFileName();
}

void PrintAnswer::setOutputFile(const QString &pdfFile)
{
    outputFileName() = pdfFile;
}

QString PrintAnswer::outputFile()
{
    return outputFileName();
}

} // namespace ui
