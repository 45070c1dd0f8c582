// SPDX-License-Identifier: MIT
#include "readsnapshot.h"

#include "db/database.h"
#include "db/databaseerror.h"

namespace db {
namespace {

Database &databaseNamed(const QString &databaseName)
{
    Database *database = Database::findByAlias(databaseName);
    if (!database)
        throw DatabaseError(QStringLiteral("Unknown database alias '%1'").arg(databaseName));
    return *database;
}

} // namespace

ReadSnapshot::ReadSnapshot(const QString &databaseName) : ReadSnapshot(databaseNamed(databaseName)) {}

ReadSnapshot::ReadSnapshot(Database &database) : ReadSnapshot(database.sharedConnection()) {}

ReadSnapshot::ReadSnapshot(std::shared_ptr<Connection> connection) : m_connection(std::move(connection))
{
    if (!m_connection)
        throw DatabaseError(QStringLiteral("A read snapshot needs a connection"));
    m_connection->beginReadSnapshot();
}

ReadSnapshot::~ReadSnapshot()
{
    if (!m_connection)
        return;
    try {
        m_connection->endReadSnapshot();
    } catch (const DatabaseError &) {
        // The snapshot is over either way; a lost connection shows on its next statement.
    }
}

void ReadSnapshot::end()
{
    if (!m_connection)
        throw DatabaseError(QStringLiteral("The read snapshot has ended already"));
    const std::shared_ptr<Connection> connection = std::move(m_connection);
    connection->endReadSnapshot();
}

} // namespace db
