// SPDX-License-Identifier: MIT
#include "databaseerror.h"

namespace db {

// The server's text is the message as it stands: the exception handler hands it back to the
// server for translation, so nothing may be added around it.
DatabaseError::DatabaseError(int code, const QString &serverText)
    : core::Error(serverText), m_code(code), m_serverText(serverText)
{
}

DatabaseError::DatabaseError(const QString &message) : core::Error(message) {}

} // namespace db
