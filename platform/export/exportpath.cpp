// SPDX-License-Identifier: MIT
#include "exportpath.h"

#include "exporterror.h"

#include <QDir>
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

void requireTargetFolder(const QString &targetPath)
{
    const QFileInfo target(targetPath);
    if (targetPath.isEmpty() || target.fileName().isEmpty() || target.isDir())
        throw ExportError(
            ExportError::Reason::TargetFolder,
            QStringLiteral("\"%1\" não é um nome de arquivo. Informe o caminho completo do arquivo "
                           "a gravar, com o nome, e exporte novamente.")
                .arg(targetPath));
    if (!target.absoluteDir().exists())
        throw ExportError(ExportError::Reason::TargetFolder,
                          QStringLiteral("A pasta \"%1\" não existe. Escolha uma pasta existente e exporte "
                                         "novamente.")
                              .arg(QDir::toNativeSeparators(target.absolutePath())));
}

QString withDefaultSuffix(const QString &fileName, const QString &suffix)
{
    if (fileName.isEmpty() || suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + suffix;
}

} // namespace exporting
