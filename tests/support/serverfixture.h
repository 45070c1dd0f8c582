// SPDX-License-Identifier: MIT
#pragma once

#include "db/driver.h"
#include "sqlite/embeddedconnection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A fresh ERP database with the schema and no business rows, and sessions on it, on the
// backend the test run names: the embedded server (a file in a temporary folder), or, when
// VEN111_TEST_BACKEND is "postgres", a database of its own on the PostgreSQL test cluster
// (VEN111_PG_URI), dropped when the fixture goes. CTest runs each conformance test once per
// backend; the few differences between them are named where a test checks them.
//
// When VEN111_TEST_BACKEND is "standby", the database is made and written on the PostgreSQL
// test cluster as for "postgres", and the ERP's sessions read it on the cluster's hot standby
// (VEN111_PG_STANDBY_URI): each session, and each admin() write through ErpFixture, waits
// until the standby has replayed what the primary wrote. The sessions' users are members of
// KAVRA_USER, as a DBA makes the users who read reports on standbys (a standby cannot check
// the role's password); the administrator and the writers stay on the primary.
class ServerFixture
{
public:
    ServerFixture();
    ~ServerFixture();

    ServerFixture(const ServerFixture &) = delete;
    ServerFixture &operator=(const ServerFixture &) = delete;

    static bool onPostgres(); // on PostgreSQL, the primary or a standby
    static bool onStandby();
    // The name of the driver that opens the database ("EMBEDDED" or "POSTGRES").
    static QString driverName();

    // The database as erp-host takes it: a file path, or a libpq URI (the standby's, on one).
    QString database() const { return m_readDatabase; }
    QString file() const { return m_readDatabase; }
    // The database as erpdb takes it: where the administrator writes.
    QString primaryDatabase() const { return m_database; }
    // On a standby, waits until it has replayed everything written so far; nothing elsewhere.
    void waitForStandby() const;

    // A session of `user` as the ERP opens one: on PostgreSQL, as the login role `user` (made
    // when missing) with the application role enabled (with the password last given to
    // setRolePassword).
    std::unique_ptr<db::Connection> connect(const QString &user = QStringLiteral("TESTE")) const;
    // On PostgreSQL a session of `user` without the application role; on the embedded server
    // the same as connect(), since a file has no roles.
    std::unique_ptr<db::Connection> connectWithoutRole(const QString &user) const;
    // A session of `user` as one of the ERP's programs that write the business data opens one:
    // on PostgreSQL, the login role `user` made a member of KAVRA_WRITER, with that role set
    // (its rights come only with SET ROLE: a session of the login without a role still has
    // none; logins and their memberships are the cluster's, so a login made a writer here
    // stays one in every test database); on the embedded server the same as connect().
    std::unique_ptr<db::Connection> connectWriter(const QString &user) const;
    // The administrator's session (erpdb's): it writes the administration tables.
    std::unique_ptr<db::Connection> admin() const;

    // On PostgreSQL, makes the login role of an ERP user, as the server's administrator does
    // for the users of erp-host (erpdb user); nothing on the embedded server.
    void addLogin(const QString &user) const;

    // Stores the role password (empty: removes it).
    void setRolePassword(const QString &password);

    // Sessions of the embedded server, for the tests of what only a database file has.
    std::unique_ptr<server::EmbeddedConnection>
    connectEmbedded(const QString &user = QStringLiteral("TESTE")) const;
    std::unique_ptr<server::EmbeddedConnection> adminEmbedded() const;

    // Runs statements through the Oracle front, each on its own.
    static void run(db::Connection &connection, const QStringList &statements);

private:
    QTemporaryDir m_dir;
    QString m_database;
    QString m_readDatabase;
    QString m_rolePassword;
};

// Rows as compact text for comparisons: values joined with '|', rows with ';', Null as
// "NULL", floats with up to 15 significant digits and '.', dates as "YYYY-MM-DD HH:MM:SS".
QString rowsText(const db::ResultSet &result);
