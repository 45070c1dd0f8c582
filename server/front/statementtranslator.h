// SPDX-License-Identifier: MIT
#pragma once

#include "catalog.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace server {

// A statement translated from Oracle SQL into the backend's SQL. Every ":name" marker became
// the dialect's marker ("?" for the embedded server, "$n" for PostgreSQL) and `paramNames` lists the names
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
    struct Handler;
    struct Step
    {
        enum Kind {
            Statement,        // DML in `sql`, or a call of `procedure` with "SELECT arg1, ..." in `sql`
            Block,            // BEGIN `body` EXCEPTION `handlers` END, inside the block
            Reraise,          // RAISE; in a handler: the exception it handles, raised again
            ApplicationError, // RAISE_APPLICATION_ERROR: `sql` selects the code and the text
        };
        Kind kind = Statement;
        const CatalogEntry *procedure = nullptr;
        QString sql;
        QStringList paramNames;
        int argCount = 0;
        std::vector<Step> body;
        std::vector<Handler> handlers;
    };
    // WHEN name [OR name ...] THEN steps: the Oracle codes it catches, or every error (OTHERS).
    struct Handler
    {
        QList<int> codes;
        bool others = false;
        std::vector<Step> steps;
    };

    Kind kind = Query;
    QString sql;
    QStringList paramNames;
    std::vector<Step> steps;       // a Block's statements ...
    std::vector<Handler> handlers; // ... and its exception handlers
    QString role;
    QString password;
};

class Dialect;

// Translates one Oracle statement for the backend of `dialect`. Raises db::DatabaseError with
// Oracle's code when the text is not a statement the server understands.
Translation translate(QStringView oracleSql, const Dialect &dialect);

} // namespace server
