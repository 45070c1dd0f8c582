// SPDX-License-Identifier: MIT
#pragma once

#include <QStringList>

namespace server::postgres {

// SET ROLE KAVRA_USER IDENTIFIED BY ... on PostgreSQL, which has no password-protected role,
// and the settings of an ERP session.
//
// A login role is not a member of KAVRA_USER. A session proves that it knows the role's
// password with SCRAM-SHA-256's client proof (see pgroleproof.h), in three calls, each its
// own transaction:
//
//   1. challengeCall: the server makes a message for this session alone (the role, the login
//      and 244 random bits), keeps it where only the server's functions reach it (a temporary
//      table of the session's, owned by the database's administrator) and answers with it and
//      the password's salt and iteration count (no salt: the role has no password).
//   2. proofCall with the proof: the server counts the guess as a failure before it looks at
//      it, and commits that. A login that failed before waits first (the delay grows with
//      its failures in a row); one that failed too often in a row is locked out for a while
//      (ORA-28000). One proof per message.
//   3. enableRoleCall, in the transaction that then sets the role: the server checks the
//      proof only if its guess was committed by an earlier transaction, so rolling back
//      undoes no count. A right proof clears the login's failures and makes the session's
//      user a member of KAVRA_USER for the current transaction only: at its end (commit or
//      rollback, whatever the client does) the membership is gone, since a deferred trigger
//      revokes it before the commit and a rollback undoes it. A wrong one is ORA-01979, and
//      stays counted, in the server's log (LOG level) and in KAVRA.FALHA_SENHA_PAPEL.
//
// The message is used once and dies with the session, so a proof read in the server's log
// (every parameter is logged under log_min_duration_statement = 0) opens nothing. The
// server's parameters (KAVRA.PARAMETRO_SERVIDOR) SENHA_PAPEL_TENTATIVAS (5 failures in a
// row), SENHA_PAPEL_BLOQUEIO_SEGUNDOS (900) and SENHA_PAPEL_ATRASO_SEGUNDOS (1 a failure, at
// most 30) tune it.
inline constexpr char challengeCall[] = R"(SELECT * FROM "KAVRA"."PAPEL_DESAFIO"($1))";
inline constexpr char proofCall[] = R"(SELECT "KAVRA"."PAPEL_PROVA"($1, $2))";
inline constexpr char enableRoleCall[] = R"(SELECT "KAVRA"."HABILITA_PAPEL"($1))";

// Sets the session's lock_timeout and statement_timeout from the server parameters
// LOCK_TIMEOUT (10s) and STATEMENT_TIMEOUT (10min), in PostgreSQL's units ('30s', '2min',
// '0' for none); a value the server does not take is logged and the default used.
inline constexpr char sessionSettingsCall[] = R"(SELECT "KAVRA"."AJUSTA_SESSAO"())";

// Statements that create the tables and functions above, run by the administrator who
// creates the database.
QStringList roleStatements();

// Row-level security keeps a comparison that is not marked leakproof from running before the
// policy's own check, and with it from an index: every join on a numeric key of a protected
// table would read the whole table, once per row of the other side. numeric's comparisons
// raise no error for any value, so they are marked LEAKPROOF in the ERP's database; only a
// superuser may do so.
QStringList leakproofStatements();

} // namespace server::postgres
