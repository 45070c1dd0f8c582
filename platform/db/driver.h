// SPDX-License-Identifier: MIT
#pragma once

#include "dbexport.h"

#include "db/fieldtype.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace db {

// What a statement returns: its columns and, for a query, every row.
struct VEN111_DB_EXPORT ColumnInfo
{
    QString name; // as the server names the result column
    FieldType type = FieldType::Unknown;
    int size = 0; // declared text length, 0 when unknown
};

struct VEN111_DB_EXPORT ResultSet
{
    QList<ColumnInfo> columns;
    QList<QList<QVariant>> rows; // row-major; null QVariant for Null
    int rowsAffected = -1;       // for DML, -1 for queries
};

// Named parameter values, keys in upper case (parameter names ignore letter case).
using ParamValues = QHash<QString, QVariant>;

// One open connection to a server. Only the driver that made it knows what is behind it.
class VEN111_DB_EXPORT Connection
{
public:
    virtual ~Connection() = default;

    // Runs one statement. `sql` holds named parameter markers (":name"); each occurrence
    // takes the value of its name from `params`. Failures raise DatabaseError.
    virtual ResultSet execute(const QString &sql, const ParamValues &params) = 0;

    // The user the connection was opened for, as the server spells it.
    virtual QString userName() const = 0;

    // Asks the server to stop the statement running now on this connection, by the server's
    // own means; that statement then fails with DatabaseError 1013 ("ORA-01013: user
    // requested cancel of current operation") and the session stays usable: the next
    // statement runs, inside a read snapshot too. Safe from any thread, while execute() runs
    // on another. Does nothing when no statement runs, so a request that arrives between two
    // statements is lost: whoever cancels a piece of work asks again until the work returns.
    // The default does nothing, for servers that cannot be interrupted.
    virtual void cancel() noexcept {}

    // Whether execute() may be called from a thread other than the one that opened the
    // connection (one thread at a time). Connections bound to their thread say no, and their
    // statements run where the caller is.
    virtual bool runsOnAnyThread() const { return true; }

    // On a read-only standby that replays a primary's changes: the time of the last change
    // it has replayed (how current its data is), local time, invalid when it has replayed
    // none yet. std::nullopt on any other server. The default: not a standby.
    virtual std::optional<QDateTime> standbyReplayTime() { return std::nullopt; }

    // A read-only snapshot over several statements; callers take one with db::ReadSnapshot.
    // From the first statement after beginReadSnapshot() until endReadSnapshot(), every query
    // reads the shared data as it stood when that first statement ran, whatever other sessions
    // commit meanwhile, and no statement may write it (ORA-01456); the session's private
    // tables stay writable. A snapshot never makes a writer wait. Calls nest: only the
    // outermost pair reaches the server, so a routine that takes a snapshot joins its
    // caller's. endReadSnapshot() leaves the snapshot ended even when it raises. Failures
    // raise DatabaseError.
    void beginReadSnapshot();
    void endReadSnapshot();
    bool inReadSnapshot() const { return m_snapshotDepth > 0; }

protected:
    // The driver's own start and end of a snapshot. The defaults do nothing, which suits a
    // connection to nothing shared (a test's fake server); every driver to a real server
    // overrides both.
    virtual void startReadSnapshot() {}
    virtual void finishReadSnapshot() {}

private:
    int m_snapshotDepth = 0;
};

// Parameter list of a database component: "NAME=value" lines, names compared ignoring case.
using ParamList = QStringList;

// Makes connections from a parameter list. Drivers register themselves by name. What a host
// needs to know of the server behind a driver, it asks the driver.
class VEN111_DB_EXPORT Driver
{
public:
    virtual ~Driver() = default;
    virtual QString name() const = 0;
    virtual std::unique_ptr<Connection> connect(const ParamList &params) = 0;

    // Whether `serverName` (the "SERVER NAME" parameter: a file, a URI) names a database this
    // driver opens. The default: none; such a driver is only ever asked for by its name.
    virtual bool opens(const QString &serverName) const;

    // Whether the sessions reach a server of their own through a connection, rather than a
    // file opened in this process: a server that may log each statement with its values, and
    // that may go away and come back while a session waits. The default: a file.
    virtual bool reachesServer() const { return false; }
};

// Process-wide driver registry. "ORACLE" is the driver name the module's database component
// asks for; which driver answers to it is set with setAlias("ORACLE", "EMBEDDED").
// Names and aliases ignore letter case and surrounding blanks.
class VEN111_DB_EXPORT DriverRegistry
{
public:
    // Replaces a driver of the same name. Raises DatabaseError for a null or unnamed driver.
    static void add(std::shared_ptr<Driver> driver);
    // Drivers living in a library must be removed before the library is unloaded.
    static void remove(const QString &name);
    // An alias takes precedence over a driver registered under the same name; nullptr when
    // nothing answers to the name.
    static std::shared_ptr<Driver> find(const QString &name);
    // An empty driverName removes the alias.
    static void setAlias(const QString &alias, const QString &driverName);
    // The registered driver that opens `serverName` (Driver::opens); nullptr when none does.
    // When several do, the one with the first name in alphabetical order.
    static std::shared_ptr<Driver> forServer(const QString &serverName);
};

// Value of NAME in a "NAME=value" list; empty when absent. The first '=' of a line separates
// name and value; names are compared ignoring letter case and surrounding blanks, the value
// is returned as written. The first matching line wins.
VEN111_DB_EXPORT QString paramValue(const ParamList &params, const QString &name);

} // namespace db
