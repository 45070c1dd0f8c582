// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"
#include "db/driver.h"
#include "statementtranslator.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace server {

// What every backend's session shares: an Oracle statement is translated once per text and
// kept, as Oracle keeps its cursors; it is routed by its kind (query, DML, anonymous block,
// SET ROLE, COMMIT/ROLLBACK); and an anonymous block runs statement by statement with
// PL/SQL's exception handlers. A statement that fails inside a block leaves nothing behind; a
// handler that catches the error runs instead of the rest of its block, and the block's
// statements before the error stay done; an error no handler catches leaves the outer block,
// and a block succeeds or fails as a whole.
//
// A backend implements what differs: its translation (the dialect), how one translated
// statement runs, how a piece of work is made all-or-nothing, SET ROLE, and the procedures it
// holds itself rather than on the server.
class OracleSession : public db::Connection
{
public:
    db::ResultSet execute(const QString &sql, const db::ParamValues &params) final;

protected:
    // What atomically() makes all or nothing: a whole anonymous block, or one statement in it.
    enum class Unit { Block, Statement };

    // The statement in the backend's SQL. Raises db::DatabaseError with Oracle's code.
    virtual Translation translateStatement(QStringView oracleSql) const = 0;
    // Runs one translated statement with `values` bound to its markers, in order. A query
    // answers its rows; DML its rows affected.
    virtual db::ResultSet runStatement(const QString &sql, const QVariantList &values, bool query) = 0;
    // Runs `work` so that when it raises, nothing it did is left and the error goes on.
    virtual void atomically(Unit unit, const std::function<void()> &work) = 0;
    virtual void setRole(const QString &role, const QString &password) = 0;
    // A procedure the backend holds itself (CatalogEntry::procedure), with its arguments'
    // values. The default has none to call.
    virtual void callProcedure(const CatalogEntry &entry, const QVariantList &args);

    // The values of `paramNames` in `params`, in order; ORA-01008 for a name without one.
    static QVariantList boundValues(const QStringList &paramNames, const db::ParamValues &params);

private:
    std::shared_ptr<const Translation> translation(const QString &sql);
    db::ResultSet run(const QString &sql, const QStringList &paramNames, const db::ParamValues &params,
                      bool query);
    // A block's statements and, when one fails with an error a handler names, that handler's
    // statements instead of the rest; `handling` is the error a handler runs for (RAISE).
    // `guarded`: a handler around may catch a failure, so each statement runs by itself all or
    // nothing (without one, a failure undoes the whole block anyway).
    void runSteps(const std::vector<Translation::Step> &body,
                  const std::vector<Translation::Handler> &handlers, const db::ParamValues &params,
                  const db::DatabaseError *handling, bool guarded);
    void runStep(const Translation::Step &step, const db::ParamValues &params,
                 const db::DatabaseError *handling, bool guarded);
    void runStatementStep(const Translation::Step &step, const db::ParamValues &params);

    // The session's translated statements. Texts that fail to translate are not kept, nor
    // SET ROLE (it carries a password).
    QHash<QString, std::shared_ptr<const Translation>> m_translations;
};

} // namespace server
