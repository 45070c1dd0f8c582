// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"
#include "db/driver.h"

#include <QElapsedTimer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace host {

// The host's connection as the module holds it (through the handle of the session "Default"),
// over a session that a server restart or an administrator may end. When that happens, the
// connection opens a new session for the same user, prepared as at the start (role, national
// settings, current company), and goes on with it; the module keeps its handle.
//
// A statement is never sent again on the new session: the session that ended took its private
// rows (the IN-clause list, the session table) and its snapshot with it, so a repeated
// statement could read other figures than the user asked for. So:
// - checkBeforeAction(), at the start of each user action, finds a lost session before the
//   action's first statement (with a statement of its own when the connection has been idle),
//   opens the new one and tells the user once that it did; the action then runs on it;
// - a statement that finds the session gone opens the new one and fails with a message that
//   the connection was re-established and the operation is to be repeated.
// When no new session can be opened, both fail with a message that says so and what to do;
// the next action tries again.
class ReconnectingConnection : public db::Connection
{
public:
    // Opens and prepares a new session; raises what its opening raises.
    using Opener = std::function<std::unique_ptr<db::Connection>()>;

    // `reopen` empty: a lost session stays lost (batch runs, where a report in progress
    // cannot go on). `language`: of the messages (1 Portuguese, 2 Spanish, 3 English).
    ReconnectingConnection(std::unique_ptr<db::Connection> connection, Opener reopen = {}, int language = 1);
    ~ReconnectingConnection() override;

    db::ResultSet execute(const QString &sql, const db::ParamValues &params) override;
    QString userName() const override;
    // The current session's (none after a lost session: not known to be a standby).
    std::optional<QDateTime> standbyReplayTime() override
    {
        return m_connection ? m_connection->standbyReplayTime() : std::nullopt;
    }

    // Raises db::DatabaseError (code 0) with the message of a failed reconnection; calls
    // onReconnected with the message of a successful one.
    void checkBeforeAction();
    // How long the connection must have been idle for checkBeforeAction() to ask the server
    // (a session that was just used is alive); 2 s unless set.
    void setIdleBeforeCheck(std::chrono::milliseconds idle) { m_idleBeforeCheck = idle; }

    // Told whenever checkBeforeAction() opened a new session.
    std::function<void(const QString &message)> onReconnected;

    int reconnections() const { return m_reconnections; }

    // Whether `error` says the session is gone (ended by the server, the connection broken).
    static bool isSessionLost(const db::DatabaseError &error);

protected:
    void startReadSnapshot() override;
    void finishReadSnapshot() override;

private:
    // Replaces the lost session; raises db::DatabaseError with the message of a failed attempt.
    void reconnect();
    // Replaces the session a statement found lost, then raises the message that the operation
    // is to be repeated (or the one of the failed attempt).
    [[noreturn]] void replaceLostSession();
    QString failureMessage(const QString &reason) const;

    std::unique_ptr<db::Connection> m_connection;
    Opener m_reopen;
    int m_language;
    QString m_user;
    QElapsedTimer m_sinceUse;
    std::chrono::milliseconds m_idleBeforeCheck{2000};
    bool m_lost = false;          // the session is gone and no new one could be opened yet
    bool m_innerSnapshot = false; // the current session holds the snapshot begun on this one
    int m_reconnections = 0;
    // The last change of the session's current company, made again on a new session.
    QString m_companySql;
    db::ParamValues m_companyParams;
};

} // namespace host
