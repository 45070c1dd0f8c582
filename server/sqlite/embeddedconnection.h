// SPDX-License-Identifier: MIT
#pragma once

#include "db/databaseerror.h"
#include "db/driver.h"
#include "front/statementtranslator.h"
#include "sessionstate.h"

#include <QHash>
#include <QString>

#include <memory>

struct sqlite3;

namespace server {

// One session of the embedded ERP server: a SQLite connection on the database file, with the
// Oracle front in front of it. Statements arrive in Oracle SQL and answer as Oracle would.
class EmbeddedConnection : public db::Connection
{
public:
    // Opens a session on an existing database file for `userName` (any letter case; USER
    // returns it in upper case). Raises db::DatabaseError when the file is missing or is not
    // an ERP database of this version.
    static std::unique_ptr<EmbeddedConnection> open(const QString &file, const QString &userName);

    // Creates a new database file with the ERP's schema and no business rows.
    // Refuses an existing file.
    static void createDatabase(const QString &file);

    ~EmbeddedConnection() override;

    db::ResultSet execute(const QString &sql, const db::ParamValues &params) override;
    QString userName() const override { return m_state.userName; }

    sqlite3 *sqliteHandle() const { return m_db; }
    SessionState &state() { return m_state; }

    // Stores the password of the KAVRA_USER role (hashed with a random salt); an empty
    // password removes the protection.
    void setRolePassword(const QString &password);

private:
    EmbeddedConnection(sqlite3 *db, QString userName);
    db::ResultSet run(const QString &sql, const QStringList &paramNames, const db::ParamValues &params,
                      bool query);
    void setRole(const QString &role, const QString &password);
    // The statements of an anonymous block and its handlers (blockexecution.cpp); `handling`
    // is the error a handler being run handles, which RAISE raises again.
    void runBlock(const std::vector<Translation::Step> &body,
                  const std::vector<Translation::Handler> &handlers, const db::ParamValues &params,
                  const db::DatabaseError *handling);
    void runStep(const Translation::Step &step, const db::ParamValues &params,
                 const db::DatabaseError *handling);
    std::shared_ptr<const Translation> translation(const QString &sql);

    sqlite3 *m_db = nullptr;
    SessionState m_state;
    // The session's parsed statements, as Oracle keeps its cursors: a report run again
    // translates nothing. Texts that fail to translate are not kept, nor SET ROLE (it
    // carries a password).
    QHash<QString, std::shared_ptr<const Translation>> m_translations;
};

} // namespace server
