// SPDX-License-Identifier: MIT
#pragma once

#include "catalog.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace server {

// A statement translated from Oracle SQL into the backend's SQL. Every ":name" marker became
// the dialect's marker ("?" for SQLite, "$n" for PostgreSQL) and `paramNames` lists the names
// (upper case) of the values to bind, in the order of the markers.
struct Translation
{
    enum Kind {
        Query,       // returns rows
        Dml,         // INSERT, UPDATE, DELETE, and DDL run as is
        Block,       // BEGIN ... END; with `steps`
        SetRole,     // SET ROLE role IDENTIFIED BY password
        Transaction, // COMMIT, ROLLBACK: each statement is committed by itself anyway
    };
    struct Step
    {
        const CatalogEntry *procedure = nullptr; // a procedure call; else `sql` is DML
        QString sql;                             // DML, or "SELECT arg1, arg2" for a call
        QStringList paramNames;
        int argCount = 0;
    };

    Kind kind = Query;
    QString sql;
    QStringList paramNames;
    std::vector<Step> steps;
    QString role;
    QString password;
};

class Dialect;

// Translates one Oracle statement, for the embedded server or for the backend of `dialect`.
// Raises db::DatabaseError with Oracle's code when the text is not a statement the server
// understands.
Translation translate(QStringView oracleSql);
Translation translate(QStringView oracleSql, const Dialect &dialect);

} // namespace server
