// SPDX-License-Identifier: MIT
#pragma once

#include "front/catalog.h"

struct sqlite3;

namespace server {

struct SessionState;

// What a packaged procedure runs with on the embedded server: the session's connection and state.
struct ProcedureContext
{
    sqlite3 *db;
    SessionState *state;
};

} // namespace server

namespace server::packages {

// KAVRA.PKG_KAVRA.SET_EMPRESA(code): makes `code` the session's current company.
void setEmpresa(ProcedureContext &context, const QVariantList &args);
// KAVRA.SET_NLS_PARAMETERS: the ERP's national-language settings for the session
// (decimal comma, dd/mm/yyyy dates).
void setNlsParameters(ProcedureContext &context, const QVariantList &args);
// KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA: moves the inconsistencies of
// the session user's last failed posting into the session's inconsistency table.
void gravaInconsistencia(ProcedureContext &context, const QVariantList &args);
// KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA: forgets the session user's
// pending inconsistencies.
void zeraInconsistencia(ProcedureContext &context, const QVariantList &args);

// The package functions: KAVRA.PKG_KAVRA.GET_EMPRESA and KAVRA.PKG_ERRO.MENSAGEM_ERRO.
void registerFunctions(sqlite3 *db, SessionState *state);

// The user's message for a raw error text: the rows of KAVRA.ERRO_MENSAGEM first (a row
// whose pattern occurs in the text), then the server's own table of Oracle codes; other
// texts pass through unchanged.
QString mensagemErro(sqlite3 *db, const QString &rawText);

} // namespace server::packages
