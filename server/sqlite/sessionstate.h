// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace server {

// What the server keeps for one database session (one SQLite connection). The SQL functions
// of the Oracle front read it through their user-data pointer.
struct SessionState
{
    QString userName;          // upper case, as USER returns it
    double currentCompany = 1; // KAVRA.PKG_KAVRA.GET_EMPRESA / SET_EMPRESA
    bool roleEnabled = false;  // after SET ROLE KAVRA_USER
    // NLS_NUMERIC_CHARACTERS of the session: decimal character then group separator.
    QChar decimalChar = QLatin1Char(',');
    QChar groupChar = QLatin1Char('.');
    // NLS_DATE_FORMAT of the session, used by TO_CHAR(date) and TO_DATE(text) without format.
    QString dateFormat = QStringLiteral("DD/MM/YYYY");
    // How far SYSDATE runs ahead of this machine's clock, as the server's clock would on
    // another machine. Read from the server parameter AJUSTE_RELOGIO_SEGUNDOS when the
    // session opens; tests use it to try clients whose clock differs from the server's.
    qint64 clockOffsetSeconds = 0;
};

} // namespace server
