// SPDX-License-Identifier: MIT
#pragma once

#include "dbexport.h"

#include "db/driver.h"

#include <QString>

#include <memory>

namespace db {

// Opaque connection handle as the host hands it over. It names one open connection of one
// session; only the session registry can turn it back into the connection.
using ConnectionHandle = void *;

// A named group of connections ("Default" is the one the host and the module share).
// Sessions live for the whole process and are never destroyed.
class VEN111_DB_EXPORT Session
{
public:
    // Created on first use; the name ignores letter case and surrounding blanks, and an
    // empty name means "Default".
    static Session &named(const QString &name);
    static Session &defaultSession(); // "Default"

    const QString &name() const { return m_name; }

    // Registers a connection and gives its handle. The session keeps a shared reference
    // until unregisterConnection() is called with the same handle; from then on the handle
    // is invalid for good (handles are never reused). Thread-safe.
    ConnectionHandle registerConnection(std::shared_ptr<Connection> connection);
    // Raises the errors of connectionFor() for a handle that is not one of this session's.
    void unregisterConnection(ConnectionHandle handle);

    // The connection behind a handle of this session. Raises DatabaseError with
    // "Database handle owned by a different session" when the handle belongs to another
    // session, and "Invalid database handle" when no session knows it.
    std::shared_ptr<Connection> connectionFor(ConnectionHandle handle) const;

private:
    explicit Session(QString name);
    QString m_name;
    friend struct SessionRegistry;
};

} // namespace db
