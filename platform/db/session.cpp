// SPDX-License-Identifier: MIT
#include "session.h"

#include "db/databaseerror.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <vector>

namespace db {

struct SessionRegistry
{
    // What a handle points at. Records of unregistered connections are kept (with no
    // session and no connection) so that their addresses are never reused: a stale handle
    // stays invalid instead of naming somebody else's connection.
    struct Record
    {
        const Session *session = nullptr;
        std::shared_ptr<Connection> connection;
    };

    QMutex mutex;
    QHash<QString, Session *> sessions; // upper-case name
    QHash<ConnectionHandle, Record *> records;
    std::vector<std::unique_ptr<Record>> storage;

    // Never destroyed: sessions live for the whole process, and the connections they hold
    // may belong to drivers whose libraries are gone when static destructors run.
    static SessionRegistry &instance()
    {
        static auto *registry = new SessionRegistry;
        return *registry;
    }

    Session &named(const QString &name)
    {
        const QString spelled = name.trimmed().isEmpty() ? QStringLiteral("Default") : name.trimmed();
        QMutexLocker lock(&mutex);
        Session *&session = sessions[spelled.toUpper()];
        if (!session)
            session = new Session(spelled);
        return *session;
    }

    // Looks the handle up by value only: an unknown pointer is never dereferenced.
    Record &record(const Session &session, ConnectionHandle handle)
    {
        Record *r = records.value(handle);
        if (!r || !r->session)
            throw DatabaseError(QStringLiteral("Invalid database handle"));
        if (r->session != &session)
            throw DatabaseError(QStringLiteral("Database handle owned by a different session"));
        return *r;
    }
};

Session::Session(QString name) : m_name(std::move(name)) {}

Session &Session::named(const QString &name)
{
    return SessionRegistry::instance().named(name);
}

Session &Session::defaultSession()
{
    return named(QStringLiteral("Default"));
}

ConnectionHandle Session::registerConnection(std::shared_ptr<Connection> connection)
{
    if (!connection)
        throw DatabaseError(QStringLiteral("Cannot register a null connection"));
    SessionRegistry &r = SessionRegistry::instance();
    QMutexLocker lock(&r.mutex);
    auto record = std::make_unique<SessionRegistry::Record>();
    record->session = this;
    record->connection = std::move(connection);
    ConnectionHandle handle = record.get();
    r.records.insert(handle, record.get());
    r.storage.push_back(std::move(record));
    return handle;
}

void Session::unregisterConnection(ConnectionHandle handle)
{
    SessionRegistry &r = SessionRegistry::instance();
    std::shared_ptr<Connection> released;
    {
        QMutexLocker lock(&r.mutex);
        SessionRegistry::Record &record = r.record(*this, handle);
        record.session = nullptr;
        released = std::move(record.connection);
    }
    // The connection may be closed here, outside the lock.
}

std::shared_ptr<Connection> Session::connectionFor(ConnectionHandle handle) const
{
    SessionRegistry &r = SessionRegistry::instance();
    QMutexLocker lock(&r.mutex);
    return r.record(*this, handle).connection;
}

} // namespace db
