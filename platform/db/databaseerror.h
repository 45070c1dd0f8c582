// SPDX-License-Identifier: MIT
#pragma once

#include "dbexport.h"

#include "core/error.h"

namespace db {

// A failure reported by a database server or by the data layer itself.
// code() is the server's error number (1722 for "ORA-01722: invalid number"), 0 when the
// failure did not come from a server; serverText() is the server's text unchanged, and empty
// for a data-layer failure. message() is the server's text, or the data layer's own message.
class VEN111_DB_EXPORT DatabaseError : public core::Error
{
public:
    DatabaseError(int code, const QString &serverText);
    explicit DatabaseError(const QString &message); // code 0: a data-layer failure

    int code() const noexcept { return m_code; }
    const QString &serverText() const noexcept { return m_serverText; }

private:
    int m_code = 0;
    QString m_serverText;
};

} // namespace db
