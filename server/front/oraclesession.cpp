// SPDX-License-Identifier: MIT
#include "oraclesession.h"

#include "catalog.h"
#include "oraerror.h"

namespace server {
namespace {

// A session seldom runs more than a few dozen different statements; one that makes up its
// texts as it goes (literals instead of binds) starts the cache afresh at this many.
constexpr qsizetype MaxTranslations = 256;

const Translation::Handler *handlerFor(const std::vector<Translation::Handler> &handlers,
                                       const db::DatabaseError &error)
{
    // A lost connection is no error of the block's: PL/SQL runs on the server and its
    // handlers never see one.
    if (error.code() == 3113 || error.code() == 3114)
        return nullptr;
    for (const Translation::Handler &h : handlers)
        if (h.others || h.codes.contains(error.code()))
            return &h;
    return nullptr;
}

} // namespace

QVariantList OracleSession::boundValues(const QStringList &paramNames, const db::ParamValues &params)
{
    QVariantList values;
    values.reserve(paramNames.size());
    for (const QString &name : paramNames) {
        const auto it = params.constFind(name);
        if (it == params.cend())
            throw oracleError(1008, "not all variables bound");
        values << *it;
    }
    return values;
}

std::shared_ptr<const Translation> OracleSession::translation(const QString &sql)
{
    if (const auto it = m_translations.constFind(sql); it != m_translations.constEnd())
        return *it;
    auto t = std::make_shared<const Translation>(translateStatement(sql));
    if (t->kind != Translation::SetRole) {
        if (m_translations.size() >= MaxTranslations)
            m_translations.clear();
        m_translations.insert(sql, t);
    }
    return t;
}

db::ResultSet OracleSession::execute(const QString &sql, const db::ParamValues &params)
{
    // Kept alive here: a statement of the block may start the cache afresh.
    const std::shared_ptr<const Translation> kept = translation(sql);
    const Translation &t = *kept;
    switch (t.kind) {
    case Translation::Query:
        return run(t.sql, t.paramNames, params, true);
    case Translation::Dml:
        return run(t.sql, t.paramNames, params, false);
    case Translation::SetRole:
        setRole(t.role, t.password);
        return {};
    case Translation::Transaction:
        return {}; // each statement is committed by itself
    case Translation::Block:
        break;
    }
    atomically(Unit::Block, [&] { runSteps(t.steps, t.handlers, params, nullptr, false); });
    db::ResultSet result;
    result.rowsAffected = 1; // Oracle reports one "row" for a successful block
    return result;
}

db::ResultSet OracleSession::run(const QString &sql, const QStringList &paramNames,
                                 const db::ParamValues &params, bool query)
{
    return runStatement(sql, boundValues(paramNames, params), query);
}

void OracleSession::callProcedure(const CatalogEntry &entry, const QVariantList &)
{
    throw oracleError(
        6550,
        QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(QString::fromUtf8(entry.name)));
}

void OracleSession::runSteps(const std::vector<Translation::Step> &body,
                             const std::vector<Translation::Handler> &handlers, const db::ParamValues &params,
                             const db::DatabaseError *handling, bool guarded)
{
    try {
        for (const Translation::Step &step : body)
            runStep(step, params, handling, guarded || !handlers.empty());
    } catch (const db::DatabaseError &error) {
        const Translation::Handler *handler = handlerFor(handlers, error);
        if (!handler)
            throw;
        const db::DatabaseError handled = error;
        for (const Translation::Step &step : handler->steps)
            runStep(step, params, &handled, guarded);
    }
}

void OracleSession::runStep(const Translation::Step &step, const db::ParamValues &params,
                            const db::DatabaseError *handling, bool guarded)
{
    switch (step.kind) {
    case Translation::Step::Block:
        runSteps(step.body, step.handlers, params, handling, guarded);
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
    if (!guarded) {
        runStatementStep(step, params);
        return;
    }
    // One statement: all of it or nothing, as Oracle undoes a failed statement; the block
    // goes on after it when a handler takes the error.
    atomically(Unit::Statement, [&] { runStatementStep(step, params); });
}

void OracleSession::runStatementStep(const Translation::Step &step, const db::ParamValues &params)
{
    if (!step.procedure) {
        // DML, or a procedure the backend's server holds, called with SELECT.
        run(step.sql, step.paramNames, params, false);
        return;
    }
    QVariantList args;
    if (step.argCount > 0)
        args = run(step.sql, step.paramNames, params, true).rows.value(0);
    callProcedure(*step.procedure, args);
}

} // namespace server
