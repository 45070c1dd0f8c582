// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"

#include <QString>

namespace host {

// What the host tells the user when it cannot open a session, in the module's language (1
// Portuguese, 2 Spanish, 3 English), saying what to do, with the server's code for support.
// A file: one message for each reason the server tells apart (busy, locked, read-only, cut
// short, not a database, another version, damaged). A PostgreSQL server (a URI): the login
// refused (naming `user` and where the password is looked for), no server answering, no such
// database, no rights, a server starting or stopping, the connection lost. Other refusals keep
// the server's text.
QString openFailureMessage(const db::DatabaseError &error, const QString &database, int language = 1,
                           const QString &user = QString());

QString databaseNotFoundMessage(const QString &database, int language);
QString unknownUserMessage(const QString &user, const QString &database, int language);
QString passwordInUriMessage(int language);
// The server refused SET ROLE KAVRA_USER with `code`; the password itself is never shown.
QString roleRefusedMessage(int code, int language);
QString rolePasswordQuoteMessage(int language);

} // namespace host
