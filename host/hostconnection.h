// SPDX-License-Identifier: MIT
#pragma once

#include "db/session.h"

#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace db {
class Connection;
}

namespace host {

class ReconnectingConnection;

// The host's own database session: opened on the embedded server (a database file) or on a
// PostgreSQL server (a libpq URI, as the login role of the user) for a user the ERP knows,
// prepared as the ERP prepares its sessions (application role, national-language settings,
// current company) and registered in the session "Default", whose handle the module adopts.
class HostConnection
{
public:
    struct Settings
    {
        QString databaseFile; // a file of the embedded server, or a PostgreSQL URI
        QString user;
        QString rolePassword; // empty: the role is enabled without a password
        int company = 1;
        int language = 1; // of the messages: 1 Portuguese, 2 Spanish, 3 English
        // A session the server ended (a restart) is replaced by a new one, prepared as at the
        // start, at the next action (ReconnectingConnection). Off: it stays ended (batch).
        bool reconnect = false;
        // On PostgreSQL, when the server refuses the login without a password or with the one
        // of libpq's sources (PGPASSWORD, ~/.pgpass): asks the user for the password of
        // `user`; an empty answer gives up. `refusal` is empty at the first question, and the
        // server's refusal of the password typed at the next ones. Unset: no one is asked
        // (batch runs).
        std::function<QString(const QString &user, const QString &refusal)> askPassword;
    };

    // Raises core::Error with a message for the user, in the language of the settings, saying
    // what to do, when the file is missing, the user is unknown, or the server refuses the
    // session or cannot be reached (openfailure.h).
    explicit HostConnection(const Settings &settings);
    ~HostConnection();

    HostConnection(const HostConnection &) = delete;
    HostConnection &operator=(const HostConnection &) = delete;

    db::ConnectionHandle handle() const { return m_handle; }
    db::Connection &connection() const;

    // At the start of each user action: replaces a session the server ended (when the
    // settings ask for it) and tells setOnReconnected's callback; raises db::DatabaseError
    // with the message for the user when no new session could be opened.
    void checkBeforeAction();
    void setOnReconnected(std::function<void(const QString &message)> tell);
    // How long the session must have been idle for checkBeforeAction() to ask the server.
    void setIdleBeforeCheck(std::chrono::milliseconds idle);
    int reconnections() const;

    // Parameters handed to the module: "LANGUAGE", "DEFAULT COMPANY", the connection's own
    // ("SERVER NAME", "USER NAME") and "ROLE PASSWORD" when there is one and the database is a
    // file.
    static QList<QPair<QString, QString>> sessionParameters(const Settings &settings, int language);

    // Writes the parameters as marker rows ("*BDE*" + name) of kavra.kavra_session, numbered
    // in the order given, on this connection.
    void writeSessionParameters(const QList<QPair<QString, QString>> &parameters);

private:
    static std::unique_ptr<db::Connection> openPrepared(const Settings &settings);

    std::shared_ptr<ReconnectingConnection> m_connection;
    db::ConnectionHandle m_handle = nullptr;
};

} // namespace host
