// SPDX-License-Identifier: MIT
#include "exporterror.h"

namespace exporting {

ExportError::ExportError(Reason reason, const QString &message) : core::Error(message), m_reason(reason) {}

QString spreadsheetExportFailedMessage()
{
    return QStringLiteral(
        "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
        "OpenOffice.");
}

} // namespace exporting
