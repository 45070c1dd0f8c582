// SPDX-License-Identifier: MIT
// Anonymous blocks: their statements, nested blocks and exception handlers, as PL/SQL runs
// them. A statement that fails leaves nothing behind (each runs inside a savepoint); a handler
// that catches the error runs instead of the rest of its block, and the block's statements
// before the error stay done; an error no handler catches leaves the outer block.
#include "embeddedconnection.h"

#include "front/oraerror.h"
#include "packages.h"
#include "sqliteutil.h"

#include <sqlite3.h>

namespace server {
namespace {

const Translation::Handler *handlerFor(const std::vector<Translation::Handler> &handlers, int code)
{
    for (const Translation::Handler &h : handlers)
        if (h.others || h.codes.contains(code))
            return &h;
    return nullptr;
}

} // namespace

void EmbeddedConnection::runBlock(const std::vector<Translation::Step> &body,
                                  const std::vector<Translation::Handler> &handlers,
                                  const db::ParamValues &params, const db::DatabaseError *handling)
{
    try {
        for (const Translation::Step &step : body)
            runStep(step, params, handling);
    } catch (const db::DatabaseError &error) {
        const Translation::Handler *handler = handlerFor(handlers, error.code());
        if (!handler)
            throw;
        const db::DatabaseError handled = error;
        for (const Translation::Step &step : handler->steps)
            runStep(step, params, &handled);
    }
}

void EmbeddedConnection::runStep(const Translation::Step &step, const db::ParamValues &params,
                                 const db::DatabaseError *handling)
{
    switch (step.kind) {
    case Translation::Step::Block:
        runBlock(step.body, step.handlers, params, handling);
        return;
    case Translation::Step::Reraise:
        if (!handling)
            throw oracleError(6550, "PLS-00367: a RAISE statement with no exception name must be inside an "
                                    "exception handler");
        throw *handling;
    case Translation::Step::ApplicationError: {
        const QVariantList args = run(step.sql, step.paramNames, params, true).rows.value(0);
        const int code = args.value(0).toInt();
        if (args.size() < 2 || code > -20000 || code < -20999)
            throw oracleError(21000,
                              QStringLiteral("error number argument to raise_application_error of %1 is "
                                             "out of range")
                                  .arg(args.value(0).toString()));
        throw oracleError(-code, args.value(1).toString());
    }
    case Translation::Step::Statement:
        break;
    }
    // One statement: all of it or nothing, as Oracle undoes a failed statement.
    sqliteutil::exec(m_db, "SAVEPOINT oracle_statement");
    try {
        if (!step.procedure) {
            run(step.sql, step.paramNames, params, false);
        } else {
            QVariantList args;
            if (step.argCount > 0)
                args = run(step.sql, step.paramNames, params, true).rows.value(0);
            ProcedureContext context{m_db, &m_state};
            step.procedure->procedure(context, args);
        }
        sqliteutil::exec(m_db, "RELEASE oracle_statement");
    } catch (...) {
        // An interrupted write took the whole transaction with it (see execute()).
        if (!sqlite3_get_autocommit(m_db)) {
            sqliteutil::exec(m_db, "ROLLBACK TO oracle_statement");
            sqliteutil::exec(m_db, "RELEASE oracle_statement");
        }
        throw;
    }
}

} // namespace server
