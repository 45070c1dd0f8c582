// SPDX-License-Identifier: MIT
#include "printanswer.h"

namespace ui {

namespace {

QString &outputFileName()
{
    static QString name;
    return name;
}

} // namespace

void PrintAnswer::setOutputFile(const QString &pdfFile)
{
    outputFileName() = pdfFile;
}

QString PrintAnswer::outputFile()
{
    return outputFileName();
}

} // namespace ui
