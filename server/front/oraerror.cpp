// SPDX-License-Identifier: MIT
#include "oraerror.h"

namespace server {

// Pads the code to at least five digits, so 1843 reads "ORA-01843: ..."; the number itself also
// goes in, unpadded.
db::DatabaseError oracleError(int oracleCode, const QString &text)
{
    return db::DatabaseError(oracleCode,
                             QStringLiteral("ORA-%1: %2").arg(oracleCode, 5, 10, QLatin1Char('0')).arg(text));
}

db::DatabaseError oracleError(int oracleCode, const char *text)
{
    return oracleError(oracleCode, QString::fromUtf8(text));
}

} // namespace server
