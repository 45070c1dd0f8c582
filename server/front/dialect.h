// SPDX-License-Identifier: MIT
#pragma once

#include "catalog.h"
#include "statementtree.h"

#include <QString>
#include <QStringList>

namespace server {

// What one backend's SQL needs beyond the shared rewrites of the Oracle front. The default
// is the embedded server's (SQLite) dialect; another backend overrides what it spells
// differently and renders the same statement tree.
class Dialect
{
public:
    virtual ~Dialect() = default;

    // The backend's stored objects (package functions and procedures, pipelined functions)
    // by their qualified upper-case Oracle names; nullptr for an unknown name. A procedure
    // without a C++ function is the backend's own: an anonymous block calls its `target`
    // with SELECT.
    virtual const CatalogEntry *findCatalogEntry(const QString &qualifiedName) const;

    // The declared type of a column of the ERP's tables (upper-case names), for Oracle's
    // implicit conversions; Unknown when the backend has no such column.
    virtual ColumnType columnType(const QString &schema, const QString &table, const QString &column) const;

    // The columns of the primary key of the ERP's table SCHEMA.TABLE (upper-case names), in
    // their order; empty for a table the backend does not have or one without a primary key.
    virtual QStringList primaryKey(const QString &schema, const QString &table) const;

    // The table SCHEMA.TABLE of the ERP's schemas, as the backend names it.
    virtual tree::Nodes tableName(const QString &schema, const QString &table, const QString &space) const;

    // Where the table of an old-style outer join goes: false appends "LEFT JOIN t ON ..." to
    // the FROM list, true puts it beside the one table its condition joins it to (for a
    // backend that binds JOIN tighter than a comma).
    virtual bool outerJoinBesidePartner() const { return false; }

    // The backend's own rewrites, after the shared ones and before ORDER BY gets Oracle's
    // order of nulls. SQLite's: DECODE of a column becomes a CASE, a scalar subquery of
    // several rows raises ORA-01427, and the operators become the server's decimal functions.
    virtual void rewrite(tree::Nodes &nodes) const;

    // The statement's text; each parameter occurrence becomes the backend's marker and its
    // name (upper case) is appended to `params`, which lists the values to bind in order.
    virtual QString render(const tree::Nodes &nodes, QStringList &params) const;

    // The embedded server's dialect.
    static const Dialect &embedded();
};

} // namespace server
