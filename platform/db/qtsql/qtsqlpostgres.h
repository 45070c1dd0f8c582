// SPDX-License-Identifier: MIT
#pragma once

#include "db/driver.h"

#include <QString>

class QSqlDatabase;

namespace db {

// What the pass-through driver does differently on PostgreSQL (Qt's QPSQL). Qt's driver
// prepares every statement with PREPARE, which refuses SET ROLE and cannot tell the type of
// a parameter that only "is null" tests, and it sends date-times as UTC instants, which a
// timestamp column compares in the server's zone, not the client's. So on PostgreSQL the
// statement goes unprepared with every parameter written in as a literal of its type, and the
// session reads wall-clock times in the client's zone.

// `sql` with each ":name" marker replaced by its value from `params` as a typed literal of
// the type the libpq client declares it with (db::postgres::typedLiteral): numbers
// '1.5'::numeric, dates and date-times the client's wall-clock time
// '2026-11-01 00:00:00'::timestamp, text 'it''s'::text (the empty text a Null of type text),
// bytes decode('00ff', 'hex'), a Null of a known type NULL::numeric, and NULL otherwise.
QString withTypedLiterals(const QString &sql, const ParamValues &params);

// Sets up a new session: standard_conforming_strings on, DateStyle ISO and the client's
// TimeZone. Raises DatabaseError when the server refuses.
void setUpPostgresSession(QSqlDatabase &database);

} // namespace db
