// SPDX-License-Identifier: MIT
#pragma once

#include "statementtree.h"

#include <QString>
#include <QStringList>

namespace server {

struct CatalogEntry;

// What one backend's SQL needs beyond the shared rewrites of the Oracle front. The default
// is the embedded server's (SQLite) dialect; each other backend overrides what it spells
// differently and renders the same statement tree.
class Dialect
{
public:
    virtual ~Dialect() = default;

    // The backend's stored objects (package functions and procedures, pipelined functions)
    // by their qualified upper-case Oracle names; nullptr for an unknown name.
    virtual const CatalogEntry *findCatalogEntry(const QString &qualifiedName) const;

    // The table SCHEMA.TABLE of the ERP's schemas, as the backend names it.
    virtual Nodes tableName(const QString &schema, const QString &table, const QString &space) const;

    // Where the table of an old-style outer join goes: false appends "LEFT JOIN t ON ..." to
    // the FROM list, true puts it beside the one table its condition joins it to (for a
    // backend that binds JOIN tighter than a comma).
    virtual bool outerJoinBesidePartner() const { return false; }

    // The text of the parameter `name` at its place in the statement; `paramNames` lists the
    // values to bind in order and the dialect appends to it as its markers require.
    virtual QString parameterMarker(const QString &name, QStringList &paramNames) const;

    // The backend's own rewrites, after the shared ones and before rendering.
    virtual void rewrite(Nodes &nodes) const;

    // The embedded server's dialect.
    static const Dialect &embedded();
};

} // namespace server
