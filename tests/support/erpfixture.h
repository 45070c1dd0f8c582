// SPDX-License-Identifier: MIT
#pragma once

#include "serverfixture.h"

#include "db/driver.h"
#include "db/session.h"

#include <QList>

#include <memory>

// A fresh ERP database (schema only), on the backend of the test run (see ServerFixture), with
// sessions on it registered in the data layer's sessions as the host registers its own.
class ErpFixture
{
public:
    ErpFixture();
    ~ErpFixture();

    // The database as erpdb and erp-host take it: a file path, or a PostgreSQL URI.
    QString file() const { return m_server.database(); }
    ServerFixture &server() { return m_server; }

    // Statements run one by one in the administrator's session (ERPDB on a file, the URI's
    // user on PostgreSQL), which alone may write the users, their companies and teams and the
    // server parameters, or change the schema.
    void admin(const QStringList &statements) const;
    // SYSDATE of the sessions opened from now on runs this far ahead of the local clock.
    void setClockOffset(qint64 seconds) const;

    // Opens a session for `user` and registers it in `sessionName`; unregistered when the
    // fixture goes.
    db::ConnectionHandle openSession(const QString &user = QStringLiteral("TESTE"),
                                     const QString &sessionName = QStringLiteral("Default"));
    // The same for one of the ERP's programs that write the business data (see
    // ServerFixture::connectWriter).
    db::ConnectionHandle openWriterSession(const QString &user,
                                           const QString &sessionName = QStringLiteral("Default"));
    db::Connection &connection(db::ConnectionHandle handle) const;

    // Runs one statement on a session and gives its rows as text: values joined with '|',
    // rows with ';', Null as "NULL".
    static QString rows(db::Connection &connection, const QString &sql, const db::ParamValues &params = {});

private:
    struct Registered
    {
        db::Session *session;
        db::ConnectionHandle handle;
        std::shared_ptr<db::Connection> connection;
    };
    ServerFixture m_server;
    QList<Registered> m_sessions;
};
