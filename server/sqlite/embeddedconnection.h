// SPDX-License-Identifier: MIT
#pragma once

#include "accessrules.h"
#include "front/oraclesession.h"
#include "sessionstate.h"

#include <QString>

#include <memory>

struct sqlite3;

namespace server {

// One session of the embedded ERP server: a SQLite connection on the database file, with the
// Oracle front in front of it. Statements arrive in Oracle SQL and answer as Oracle would.
class EmbeddedConnection : public OracleSession
{
public:
    // Opens a session on an existing database file for `userName` (any letter case; USER
    // returns it in upper case), with the rights of `access`. A lock another program holds is
    // waited for (databasefile::lockWaitMilliseconds()). A file that was not closed cleanly is
    // checked first. Raises db::DatabaseError with its own Oracle code for each reason the file
    // cannot be used (see databasefile.h): missing, cut short, not a database, another
    // version, read-only, busy, locked, damaged.
    static std::unique_ptr<EmbeddedConnection> open(const QString &file, const QString &userName,
                                                    SessionAccess access = SessionAccess::User);

    // The administrator's session (erpdb, fixtures), as the user ERPDB.
    static std::unique_ptr<EmbeddedConnection> openAdministrator(const QString &file);

    // Creates a new database file with the ERP's schema and no business rows.
    // Refuses an existing file; a failure (a full disk) leaves no file behind.
    static void createDatabase(const QString &file);

    // The first fault a thorough integrity check of the file finds, or an empty text.
    // Raises db::DatabaseError when the file cannot be opened at all.
    static QString checkDatabase(const QString &file);

    // Whether the file's pages carry checksums (see checksumvfs.h): every file made by
    // createDatabase() does; files made before checksums do not, and work unchecked.
    static bool hasPageChecksums(const QString &file);
    // Gives a file made before checksums a checksum on every page, rewriting the whole file in
    // one transaction (it needs free space of the file's size in the temporary folder, and no
    // other program may have the file open meanwhile). Does nothing to a file that has them.
    static void addPageChecksums(const QString &file);

    ~EmbeddedConnection() override;

    QString userName() const override { return m_state.userName; }
    // sqlite3_interrupt: the statement running stops at its next step.
    void cancel() noexcept override;

    sqlite3 *sqliteHandle() const { return m_db; }
    SessionState &state() { return m_state; }
    SessionAccess access() const { return m_rules.access; }

    // Stores the password of the KAVRA_USER role (hashed with a random salt), taken as
    // db::rolePasswordText() takes it; an empty password removes the protection. Only the
    // administrator's session may (ORA-01031 otherwise); a password SET ROLE could not present
    // is refused with ORA-00988.
    void setRolePassword(const QString &password);

protected:
    // A read transaction: SQLite's snapshot of the file in write-ahead-log mode, fixed by the
    // first read, which is made at once.
    void startReadSnapshot() override;
    void finishReadSnapshot() override;

    Translation translateStatement(QStringView oracleSql) const override;
    db::ResultSet runStatement(const QString &sql, const QVariantList &values, bool query) override;
    // A savepoint; a write that was interrupted (cancel()) or hit a full disk rolls the whole
    // transaction back by itself, savepoint and all, and then there is nothing to undo.
    void atomically(Unit unit, const std::function<void()> &work) override;
    void setRole(const QString &role, const QString &password) override;
    // The packaged procedures written in C++ (packages.cpp), on this session's connection.
    void callProcedure(const CatalogEntry &entry, const QVariantList &args) override;

private:
    EmbeddedConnection(sqlite3 *db, QString userName, SessionAccess access);
    // Raises the error of a statement SQLite would not prepare (rc): the rule that refused it,
    // when one did, or SQLite's own.
    [[noreturn]] void prepareFailed(int rc);

    sqlite3 *m_db = nullptr;
    SessionState m_state;
    accessrules::Rules m_rules;
};

} // namespace server
