// SPDX-License-Identifier: MIT
#pragma once

#include "dbexport.h"

#include "db/driver.h"
#include "db/session.h"

#include <QObject>

#include <functional>
#include <memory>

namespace db {

class Query;

// A database component: the connection behind an alias ("Data_Base"). It either adopts a
// handle of an open connection of its session (the host's), or connects by itself from its
// parameter list through the driver named by driverName(), after which afterConnect fires.
class VEN111_DB_EXPORT Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject *parent = nullptr);
    ~Database() override;

    // Alias by which queries find this component (letter case ignored).
    QString databaseName() const;
    void setDatabaseName(const QString &alias);
    // Session and driver apply to the next connection; an open one keeps its own.
    QString sessionName() const; // "Default" unless changed
    void setSessionName(const QString &name);
    QString driverName() const; // "ORACLE" unless changed
    void setDriverName(const QString &name);

    // "NAME=value" lines. Changing them while the component holds a handle (adopted, or of
    // its own connection) raises DatabaseError and keeps the old lines.
    const ParamList &params() const;
    void setParams(const ParamList &params);
    QString param(const QString &name) const; // empty when absent

    // Adopts a handle of a connection of this component's session. A handle of another
    // session or an unknown one raises DatabaseError ("Database handle owned by a different
    // session", "Invalid database handle") and changes nothing. Adopting a handle never
    // opens, closes or reconfigures the connection behind it, and never fires afterConnect;
    // whatever the component held before is closed first, as close() does. nullptr does
    // what close() does: it drops an adopted handle, or closes a connection of its own.
    void setHandle(ConnectionHandle handle);
    ConnectionHandle handle() const; // adopted or own; nullptr when not connected

    bool isConnected() const;
    void open(); // connects by itself when not connected
    // Closes the datasets, then closes the component's own connection (its handle becomes
    // invalid) or drops the adopted handle (the owner's connection stays open).
    void close();
    void closeDataSets(); // closes every query open on this component

    // The connection to run statements on; connects by itself first when needed, raising
    // DatabaseError "Driver 'X' not found" when no driver answers to driverName(). An
    // adopted handle is looked up again each time, so a handle its owner has closed raises
    // "Invalid database handle".
    Connection &connection();
    // The same connection, shared, for whoever must keep it while the component might let
    // it go (a read snapshot).
    std::shared_ptr<Connection> sharedConnection();

    // Finds a live component by alias, letter case ignored; nullptr when none.
    static Database *findByAlias(const QString &alias);

    // Runs after the component has opened a connection of its own (never on adoption).
    // A failure it raises propagates out of the operation that connected; the connection
    // stays open. A plain callback rather than a signal, so that exceptions are safe.
    void setAfterConnect(std::function<void(Database &sender)> handler);

private:
    friend class Query;
    void registerQuery(Query *query);
    void unregisterQuery(Query *query);
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace db
