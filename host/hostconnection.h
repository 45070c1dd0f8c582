// SPDX-License-Identifier: MIT
#pragma once

#include "db/session.h"

#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace db {
class Connection;
}

namespace host {

// The host's own database session: opened on the embedded server for a user the ERP knows,
// prepared as the ERP prepares its sessions (application role, national-language settings,
// current company) and registered in the session "Default", whose handle the module adopts.
class HostConnection
{
public:
    struct Settings
    {
        QString databaseFile;
        QString user;
        QString rolePassword; // empty: the role is enabled without a password
        int company = 1;
    };

    // Raises core::Error with a message for the user when the file is missing, the user is
    // unknown, or the server refuses the session.
    explicit HostConnection(const Settings &settings);
    ~HostConnection();

    HostConnection(const HostConnection &) = delete;
    HostConnection &operator=(const HostConnection &) = delete;

    db::ConnectionHandle handle() const { return m_handle; }
    db::Connection &connection() const { return *m_connection; }

    // Parameters handed to the module: "LANGUAGE", "DEFAULT COMPANY", the connection's own
    // ("SERVER NAME", "USER NAME") and "ROLE PASSWORD" when there is one.
    static QList<QPair<QString, QString>> sessionParameters(const Settings &settings, int language);

    // Writes the parameters as marker rows ("*BDE*" + name) of kavra.kavra_session, numbered
    // in the order given, on this connection.
    void writeSessionParameters(const QList<QPair<QString, QString>> &parameters);

private:
    std::shared_ptr<db::Connection> m_connection;
    db::ConnectionHandle m_handle = nullptr;
};

} // namespace host
