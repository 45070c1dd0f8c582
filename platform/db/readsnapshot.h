// SPDX-License-Identifier: MIT
#pragma once

#include "dbexport.h"

#include "db/driver.h"

#include <QString>

#include <memory>

namespace db {

class Database;

// One read-only snapshot over the statements of one piece of work: a report's detail and
// summary, the lists of one drill-down, an export. While it lives, every query on the
// component's connection reads the database as it stood when the first of them ran, so their
// figures agree with each other whatever other sessions write meanwhile; writers are never
// kept waiting. See Connection::beginReadSnapshot() for the rules. Snapshots nest: one taken
// while another is open on the same connection joins it.
//
//     db::ReadSnapshot snapshot(QStringLiteral("Data_Base"));
//     Q_Relatorio->open();
//     QResumo->open();
//     snapshot.end();
class VEN111_DB_EXPORT ReadSnapshot
{
public:
    // On the connection of the database component found by alias (DatabaseError "Unknown
    // database alias 'X'" when none), connecting it first when needed.
    explicit ReadSnapshot(const QString &databaseName);
    explicit ReadSnapshot(Database &database);
    explicit ReadSnapshot(std::shared_ptr<Connection> connection);
    // Ends the snapshot when end() was not called. A failure to end it is not raised here
    // (the connection is gone; the next statement on it says so).
    ~ReadSnapshot();

    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;

    // Ends the snapshot now, raising DatabaseError when the server cannot end it. Once only.
    void end();

private:
    std::shared_ptr<Connection> m_connection;
};

} // namespace db
