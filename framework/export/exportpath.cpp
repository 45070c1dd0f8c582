// SPDX-License-Identifier: MIT
#include "exportpath.h"

#include <QFileInfo>

namespace exporting {

ExportFormat exportFormatAt(int listIndex)
{
    return listIndex == 0 ? ExportFormat::Excel : ExportFormat::Pdf;
}

QString exportTargetPath(ExportFormat format, const QString &typedPath)
{
    return format == ExportFormat::Pdf ? typedPath + QLatin1String(".pdf") : typedPath;
}

bool isExportPathMissing(const QString &typedPath)
{
    return typedPath.isEmpty();
}

QString exportPathMissingMessage()
{
    return QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!");
}

QString withDefaultSuffix(const QString &fileName, const QString &suffix)
{
    if (fileName.isEmpty() || suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

} // namespace exporting
