// SPDX-License-Identifier: MIT
#include "cnumericlocale.h"

#include "exporterror.h"

namespace exporting {

CNumericLocale::CNumericLocale()
{
    // "C" always exists; failing here means the process is out of memory.
    m_c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    if (!m_c)
        throw ExportError(
            ExportError::Reason::WorkbookFailed,
            QStringLiteral("Não foi possível preparar a gravação da planilha (falta de memória). "
                           "Feche outros programas e exporte novamente."));
}

CNumericLocale::~CNumericLocale()
{
    freelocale(m_c);
}

} // namespace exporting
