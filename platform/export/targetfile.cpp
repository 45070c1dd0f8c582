// SPDX-License-Identifier: MIT
#include "targetfile.h"

#include "exportpath.h"

#include "core/systemreason.h"

#include <QDir>
#include <QFileInfo>

namespace exporting {

std::unique_ptr<core::WholeFile> openTarget(const QString &targetPath, core::WholeFile::Mode mode)
{
    requireTargetFolder(targetPath);
    // The file beside the target is made now, so that a folder that cannot take a new file is
    // found before any work is done.
    try {
        return std::make_unique<core::WholeFile>(targetPath, mode);
    } catch (const core::WholeFile::Failure &failure) {
        throw targetError(failure, targetPath);
    }
}

ExportError targetError(const core::WholeFile::Failure &failure, const QString &targetPath)
{
    const QString reason =
        core::systemReason(failure.reason().isEmpty() ? QStringLiteral("Unknown error") : failure.reason());
    switch (failure.step()) {
    case core::WholeFile::Failure::Step::Create: {
        const QFileInfo target(targetPath);
        return ExportError(
            ExportError::Reason::TargetFolder,
            QStringLiteral("Não foi possível criar o arquivo \"%1\" na pasta \"%2\" (%3). Verifique "
                           "se você tem permissão de gravação nessa pasta, ou escolha outra, e "
                           "exporte novamente.")
                .arg(target.fileName(), QDir::toNativeSeparators(target.absolutePath()), reason));
    }
    case core::WholeFile::Failure::Step::Write:
        return ExportError(
            ExportError::Reason::WriteFailed,
            QStringLiteral("Não foi possível gravar o arquivo \"%1\" (%2). Verifique se há espaço "
                           "livre no disco e exporte novamente. Se já havia um arquivo com esse "
                           "nome, ele foi mantido.")
                .arg(QDir::toNativeSeparators(targetPath), reason));
    case core::WholeFile::Failure::Step::Commit:
        break;
    }
    return ExportError(
        ExportError::Reason::WriteFailed,
        QStringLiteral("Não foi possível gravar o arquivo \"%1\" (%2). Verifique se há espaço "
                       "livre no disco e se o arquivo não está aberto em outro programa, e "
                       "exporte novamente. Se já havia um arquivo com esse nome, ele foi mantido.")
            .arg(QDir::toNativeSeparators(targetPath), reason));
}

} // namespace exporting
