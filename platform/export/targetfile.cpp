// SPDX-License-Identifier: MIT
#include "targetfile.h"
#include "core/systemreason.h"

#include "exporterror.h"
#include "exportpath.h"

#include <QDir>
#include <QFileInfo>

namespace exporting {

TargetFile::TargetFile(const QString &targetPath) : m_targetPath(targetPath), m_file(targetPath)
{
    requireTargetFolder(targetPath);
    // Opening creates the temporary file beside the target, so a folder that cannot take
    // a new file is found before any work is done.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const QFileInfo target(targetPath);
        throw ExportError(
            ExportError::Reason::TargetFolder,
            QStringLiteral("Não foi possível criar o arquivo \"%1\" na pasta \"%2\" (%3). Verifique "
                           "se você tem permissão de gravação nessa pasta, ou escolha outra, e "
                           "exporte novamente.")
                .arg(target.fileName(), QDir::toNativeSeparators(target.absolutePath()),
                     core::systemReason(m_file.errorString())));
    }
}

void TargetFile::write(const char *data, qint64 size)
{
    // Unbuffered, a short write is followed by one that fails with the reason (no space
    // left on the device, ...).
    for (qint64 done = 0; done < size;) {
        const qint64 written = m_file.write(data + done, size - done);
        if (written <= 0)
            throw ExportError(
                ExportError::Reason::WriteFailed,
                QStringLiteral("Não foi possível gravar o arquivo \"%1\" (%2). Verifique se há espaço "
                               "livre no disco e exporte novamente. Se já havia um arquivo com esse "
                               "nome, ele foi mantido.")
                    .arg(QDir::toNativeSeparators(m_targetPath), core::systemReason(m_file.errorString())));
        done += written;
    }
}

void TargetFile::commit()
{
    if (!m_file.commit())
        throw ExportError(
            ExportError::Reason::WriteFailed,
            QStringLiteral("Não foi possível gravar o arquivo \"%1\" (%2). Verifique se há espaço "
                           "livre no disco e se o arquivo não está aberto em outro programa, e "
                           "exporte novamente. Se já havia um arquivo com esse nome, ele foi mantido.")
                .arg(QDir::toNativeSeparators(m_targetPath), core::systemReason(m_file.errorString())));
}

} // namespace exporting
