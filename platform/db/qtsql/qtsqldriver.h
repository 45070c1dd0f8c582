// SPDX-License-Identifier: MIT
#pragma once

#include "db/driver.h"

namespace db {

// A driver that hands every statement unchanged to a real database server through Qt SQL
// (Oracle through QOCI or QODBC where this Qt has them, PostgreSQL through QPSQL, SQLite
// through QSQLITE). Registered as "QTSQL". Its parameters:
//   SQL DRIVER   the Qt SQL driver name (QOCI, QODBC, QPSQL, QSQLITE)
//   SERVER NAME  the database: an Oracle Net service name, an ODBC data source, a PostgreSQL
//                database, or an SQLite file
//   HOST NAME, PORT   where the server listens, when the driver needs them
//   USER NAME, PASSWORD
//   CONNECT OPTIONS   passed to QSqlDatabase::setConnectOptions
class QtSqlDriver : public Driver
{
public:
    QString name() const override { return QStringLiteral("QTSQL"); }
    std::unique_ptr<Connection> connect(const ParamList &params) override;

    // Registers the driver under its name. Safe to call repeatedly.
    static void install();
};

} // namespace db
