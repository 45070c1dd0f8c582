// SPDX-License-Identifier: MIT
#pragma once

#include "catalog.h"
#include "statementtree.h"

#include <QString>
#include <QStringList>

namespace server {

// What one backend's SQL needs beyond the shared rewrites of the Oracle front. The front
// leaves a statement in a neutral form; each backend implements this interface (its catalogue
// is the one thing it must give) and overrides what its SQL spells otherwise. The defaults
// are plain SQL that names no backend.
//
// The neutral form writes what Oracle has and SQL has not as calls the backend supplies:
// ORA_SYSDATE() and ORA_USER() for SYSDATE and USER, ORA_LISTAGG for LISTAGG ... WITHIN
// GROUP, ORA_TRIM, ORA_CAST_NUMBER and ORA_CAST_TEXT for TRIM and CAST (see functioncalls.h).
class Dialect
{
public:
    virtual ~Dialect() = default;

    // The backend's stored objects of the ERP's schemas and the types of their columns.
    virtual const Catalog &catalog() const = 0;

    // The table SCHEMA.TABLE of the ERP's schemas, as the backend names it. The default: the
    // two names as written, joined by a dot.
    virtual tree::Nodes tableName(const QString &schema, const QString &table, const QString &space) const;

    // Where the table of an old-style outer join goes: false appends "LEFT JOIN t ON ..." to
    // the FROM list, true puts it beside the one table its condition joins it to (for a
    // backend that binds JOIN tighter than a comma).
    virtual bool outerJoinBesidePartner() const { return false; }

    // What keeps at most `count` rows of a query block (ROWNUM's limit), appended to the
    // block: `count` is an expression whose value, when the statement runs, is the number of
    // rows, or negative for every row. The default: LIMIT with Null for every row
    // ("LIMIT CASE WHEN (count) < 0 THEN NULL ELSE (count) END").
    virtual tree::Nodes rowLimit(tree::Nodes count) const;

    // The backend's own rewrites, after the shared ones and before ORDER BY gets Oracle's
    // order of nulls. The default has none.
    virtual void rewrite(tree::Nodes &nodes) const;

    // The statement's text; each parameter occurrence becomes the backend's marker and its
    // name (upper case) is appended to `params`, which lists the values to bind in order. The
    // default writes "?" for each and quoted names as they are (see tree::emitNodes).
    virtual QString render(const tree::Nodes &nodes, QStringList &params) const;
};

} // namespace server
