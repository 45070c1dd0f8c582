// SPDX-License-Identifier: MIT
#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace db {
class Database;
class Query;
} // namespace db

// What the benchmarks of report VEN111 share to reach the data as the report window does.
namespace bench {

// A database as the benchmarks take it on their command line: a PostgreSQL URI or a file of
// the embedded server.
struct Target
{
    QString driver; // "POSTGRES" or "EMBEDDED"
    QString label;  // "postgres:DBNAME" or the file's base name, for the tables
};

// The target `database` names; nothing (with a message on stderr) when it is a file that does
// not exist.
std::optional<Target> target(const QString &database);

// Opens `session` as the report window's session: user DEMO on `database` through `driver`
// (on PostgreSQL in the role KAVRA_USER), the session's national-language settings, company 1.
void openReportSession(db::Database &session, const QString &driver, const QString &database);

// The last invoicing date in the data `databaseName` reaches.
QDate lastInvoiceDate(const QString &databaseName);

// The report's parameters as the report window sets them: company 1, every agent, the period
// from `inicio` to `fim`, no team filter.
void setReportParams(db::Query &query, QDate inicio, QDate fim);

} // namespace bench
