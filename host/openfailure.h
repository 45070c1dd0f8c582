// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"

#include <QString>

namespace host {

// What the host tells the user when the server refuses to open a session on `database`:
// one message for each reason the server tells apart (busy, locked, read-only, cut short,
// not a database, another version, damaged), saying what to do, with the server's code for
// support. Other refusals keep the server's text.
QString openFailureMessage(const db::DatabaseError &error, const QString &database);

} // namespace host
