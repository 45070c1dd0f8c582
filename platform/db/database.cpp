// SPDX-License-Identifier: MIT
#include "database.h"

#include "db/databaseerror.h"
#include "db/query.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>

namespace db {

namespace {

struct LiveComponents
{
    QMutex mutex;
    QList<Database *> list; // in order of creation
};

LiveComponents &liveComponents()
{
    static LiveComponents instance;
    return instance;
}

} // namespace

struct Database::Private
{
    QString databaseName;
    QString sessionName = QStringLiteral("Default");
    QString driverName = QStringLiteral("ORACLE");
    ParamList params;

    // An adopted handle: the connection belongs to whoever registered it. The shared
    // reference only keeps it alive while a statement runs on it.
    ConnectionHandle adoptedHandle = nullptr;
    Session *adoptedSession = nullptr;
    std::shared_ptr<Connection> adopted;

    // A connection of our own, registered in its session so that handle() can be handed on.
    ConnectionHandle ownHandle = nullptr;
    Session *ownSession = nullptr;
    std::shared_ptr<Connection> own;

    std::function<void(Database &)> afterConnect;
    QList<Query *> queries; // open queries on this component
};

Database::Database(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    LiveComponents &live = liveComponents();
    QMutexLocker lock(&live.mutex);
    live.list.append(this);
}

Database::~Database()
{
    close();
    LiveComponents &live = liveComponents();
    QMutexLocker lock(&live.mutex);
    live.list.removeAll(this);
}

QString Database::databaseName() const
{
    return d->databaseName;
}

void Database::setDatabaseName(const QString &alias)
{
    d->databaseName = alias;
}

QString Database::sessionName() const
{
    return d->sessionName;
}

void Database::setSessionName(const QString &name)
{
    d->sessionName = name;
}

QString Database::driverName() const
{
    return d->driverName;
}

void Database::setDriverName(const QString &name)
{
    d->driverName = name;
}

const ParamList &Database::params() const
{
    return d->params;
}

void Database::setParams(const ParamList &params)
{
    if (isConnected())
        throw DatabaseError(QStringLiteral("Cannot change the parameters of database '%1' while it "
                                           "holds a connection handle; close it first")
                                .arg(d->databaseName));
    d->params = params;
}

QString Database::param(const QString &name) const
{
    return paramValue(d->params, name);
}

void Database::setHandle(ConnectionHandle handle)
{
    if (!handle) {
        close();
        return;
    }
    if (handle == this->handle())
        return;
    // Checked before anything changes: a refused handle leaves the component as it was.
    Session &session = Session::named(d->sessionName);
    std::shared_ptr<Connection> connection = session.connectionFor(handle);
    close();
    d->adoptedHandle = handle;
    d->adoptedSession = &session;
    d->adopted = std::move(connection);
}

ConnectionHandle Database::handle() const
{
    return d->adoptedHandle ? d->adoptedHandle : d->ownHandle;
}

bool Database::isConnected() const
{
    return d->adoptedHandle || d->own;
}

void Database::open()
{
    connection();
}

void Database::close()
{
    closeDataSets();
    d->adoptedHandle = nullptr;
    d->adoptedSession = nullptr;
    d->adopted.reset();
    if (d->own) {
        Session *session = std::exchange(d->ownSession, nullptr);
        ConnectionHandle handle = std::exchange(d->ownHandle, nullptr);
        d->own.reset();
        try {
            session->unregisterConnection(handle);
        } catch (const DatabaseError &) {
            // Somebody who was handed our handle unregistered it already: the connection
            // is released either way.
        }
    }
}

void Database::closeDataSets()
{
    // Taken one at a time: closing a query may close or destroy others.
    while (!d->queries.isEmpty())
        d->queries.takeLast()->close();
}

Connection &Database::connection()
{
    if (d->adoptedHandle) {
        // Looked up again each time, so that a handle its owner has closed meanwhile is
        // reported instead of used.
        d->adopted = d->adoptedSession->connectionFor(d->adoptedHandle);
        return *d->adopted;
    }
    if (d->own)
        return *d->own;

    const std::shared_ptr<Driver> driver = DriverRegistry::find(d->driverName);
    if (!driver)
        throw DatabaseError(QStringLiteral("Driver '%1' not found").arg(d->driverName));
    std::shared_ptr<Connection> connection = driver->connect(d->params);
    if (!connection)
        throw DatabaseError(QStringLiteral("Driver '%1' gave no connection").arg(d->driverName));
    Session &session = Session::named(d->sessionName);
    d->ownHandle = session.registerConnection(connection);
    d->ownSession = &session;
    d->own = std::move(connection);
    // The connection counts as open before the handler runs: it may run statements on it,
    // and a failure it raises leaves the connection open.
    if (d->afterConnect)
        d->afterConnect(*this);
    if (!d->own)
        throw DatabaseError(QStringLiteral("Database '%1' was closed while connecting").arg(d->databaseName));
    return *d->own;
}

std::shared_ptr<Connection> Database::sharedConnection()
{
    connection();
    return d->adoptedHandle ? d->adopted : d->own;
}

Database *Database::findByAlias(const QString &alias)
{
    if (alias.isEmpty())
        return nullptr;
    LiveComponents &live = liveComponents();
    QMutexLocker lock(&live.mutex);
    for (Database *database : std::as_const(live.list)) {
        if (database->d->databaseName.compare(alias, Qt::CaseInsensitive) == 0)
            return database;
    }
    return nullptr;
}

void Database::setAfterConnect(std::function<void(Database &sender)> handler)
{
    d->afterConnect = std::move(handler);
}

void Database::registerQuery(Query *query)
{
    if (!d->queries.contains(query))
        d->queries.append(query);
}

void Database::unregisterQuery(Query *query)
{
    d->queries.removeAll(query);
}

} // namespace db
