// SPDX-License-Identifier: MIT
#pragma once

#include "db/database.h"
#include "db/databaseerror.h"
#include "db/driver.h"

#include <optional>

// What the fake server was asked and what it answers. Shared by the driver and every
// connection it made, so that a test can look after a connection is gone.
struct FakeLog
{
    struct Call
    {
        QString sql;
        db::ParamValues params;
    };
    QList<Call> calls;
    QList<db::ParamList> connects;            // parameter lists the driver was given
    db::ResultSet result;                     // the answer to every statement
    std::optional<db::DatabaseError> failure; // raised by every statement instead
    int liveConnections = 0;
    std::optional<QDateTime> standbyReplayTime; // set: the server is a standby
};

class FakeConnection : public db::Connection
{
public:
    explicit FakeConnection(std::shared_ptr<FakeLog> log) : m_log(std::move(log))
    {
        ++m_log->liveConnections;
    }
    ~FakeConnection() override { --m_log->liveConnections; }

    db::ResultSet execute(const QString &sql, const db::ParamValues &params) override
    {
        m_log->calls.append({sql, params});
        if (m_log->failure)
            throw *m_log->failure;
        return m_log->result;
    }
    QString userName() const override { return QStringLiteral("TESTER"); }
    std::optional<QDateTime> standbyReplayTime() override { return m_log->standbyReplayTime; }

private:
    std::shared_ptr<FakeLog> m_log;
};

class FakeDriver : public db::Driver
{
public:
    FakeDriver(QString name, std::shared_ptr<FakeLog> log) : m_name(std::move(name)), m_log(std::move(log)) {}

    QString name() const override { return m_name; }
    std::unique_ptr<db::Connection> connect(const db::ParamList &params) override
    {
        m_log->connects.append(params);
        return std::make_unique<FakeConnection>(m_log);
    }

private:
    QString m_name;
    std::shared_ptr<FakeLog> m_log;
};

// A result of the given columns and rows.
inline db::ResultSet resultOf(const QList<db::ColumnInfo> &columns, const QList<QList<QVariant>> &rows = {})
{
    db::ResultSet result;
    result.columns = columns;
    result.rows = rows;
    return result;
}

// A database component "Data_Base" that connects by itself through a fresh fake driver.
struct FakeServer
{
    std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
    db::Database database;

    FakeServer()
    {
        db::DriverRegistry::add(std::make_shared<FakeDriver>(QStringLiteral("FAKE"), log));
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setDriverName(QStringLiteral("FAKE"));
    }
    ~FakeServer() { db::DriverRegistry::remove(QStringLiteral("FAKE")); }
};
