// SPDX-License-Identifier: MIT
#include "sqliteerror.h"

#include "checksumvfs.h"
#include "databasefile.h"

#include "embeddeddialect.h"
#include "front/oraerror.h"
#include "front/statementtree.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace server {
namespace {

// One rule for turning a SQLite message into an Oracle error. sqliteError tries the rules of the
// table below from top to bottom, so a broad pattern placed above a narrower one would hide it.
struct Mapping
{
    // The match is a search, so it is the ^ and $ in the pattern that make it cover the whole
    // message; without them a rule could fire on words inside a quoted name.
    const char *sqlitePattern; // regular expression on SQLite's message
    // Written without Oracle's leading zeros (942 for ORA-00942), since C++ reads a literal such
    // as 054 as octal 44.
    int code;                  // 0: ORA-00913 or ORA-00947, by the counts of values and columns captured
    // A placeholder needs a capture group in the pattern, or it stays in the text as it is. A
    // group without a placeholder is harmless: its capture is simply dropped.
    const char *text;          // Oracle's text; "%1" takes the first capture, "%N" the same as a name
};

// Ordered: the first match wins.
const Mapping mappings[] = {
    {R"re(^no such table: (?:temp\.|main\.)?(.+)$)re", 942, "table or view does not exist"},
    {R"re(^no such column: (.+)$)re", 904, "%N: invalid identifier"},
    {R"re(^table \S+ has no column named (.+)$)re", 904, "%N: invalid identifier"},
    {R"re(^no such function: (.+)$)re", 904, "%N: invalid identifier"},
    {R"re(^wrong number of arguments to function (\w+)\(\)$)re", 909, "invalid number of arguments"},
    {R"re(^ambiguous column name: (.+)$)re", 918, "column ambiguously defined"},
    {R"re(^sub-select returns \d+ columns - expected 1$)re", 913, "too many values"},
    {R"re(^table .+ has \d+ values for \d+ columns$)re", 913, "too many values"},
    {R"re(^(\d+) values for (\d+) columns$)re", 0, ""},
    {R"re(^row value misused$)re", 907, "missing right parenthesis"},
    {R"re(^'.+' is not a function$)re", 933, "SQL command not properly ended"},
    {R"re(^frame (starting|ending) offset must be a non-negative integer$)re", 1428,
     "argument is out of range"},
    {R"re(^no such window: .*$)re", 907, "missing right parenthesis"},
    {R"re(^a JOIN clause is required before (ON|USING)$)re", 933, "SQL command not properly ended"},
    {R"re(^ORDER BY without LIMIT on (DELETE|UPDATE)$)re", 933, "SQL command not properly ended"},
    {R"re(^\d+\w\w ORDER BY term (does not match any column|out of range).*$)re", 1785,
     "ORDER BY item must be the number of a SELECT-list expression"},
    {R"re(^\d+\w\w GROUP BY term out of range.*$)re", 979, "not a GROUP BY expression"},
    {R"re(^misuse of aggregate( function)?:? .*$)re", 934, "group function is not allowed here"},
    {R"re(^SELECTs to the left and right of .+ do not have the same number of result columns$)re", 1789,
     "query block has incorrect number of result columns"},
    {R"re(^UNIQUE constraint failed: (.+)$)re", 1, "unique constraint (%1) violated"},
    {R"re(^NOT NULL constraint failed: (.+)$)re", 1400, "cannot insert NULL into (%N)"},
    {R"re(^FOREIGN KEY constraint failed$)re", 2291, "integrity constraint violated - parent key not found"},
    {R"re(^CHECK constraint failed: (.+)$)re", 2290, "check constraint (%1) violated"},
    {R"re(^near "(.*)": syntax error$)re", 933, "SQL command not properly ended near \"%1\""},
    {R"re(^incomplete input$)re", 900, "invalid SQL statement"},
    {R"re(^unrecognized token: (.+)$)re", 911, "invalid character"},
    {R"re(^table (.+) already exists$)re", 955, "name is already used by an existing object"},
    {R"re(^database is locked$)re", 54, "resource busy and acquire with NOWAIT specified or timeout expired"},
    {R"re(^attempt to write a readonly database$)re", 1031, "insufficient privileges"},
    // The access rules of an ordinary session refused the statement.
    {R"re(^not authorized to use function: (.+)$)re", 904, "%N: invalid identifier"},
    {R"re(^not authorized$)re", 1031, "insufficient privileges"},
    {R"re(^access to (.+) is prohibited$)re", 1031, "insufficient privileges"},
    {R"re(^database or disk is full$)re", 1653,
     "unable to extend table (the disk that holds the database is full: free some space on it and try "
     "again)"},
    {R"re(^database disk image is malformed$)re", 1578,
     "ORACLE data block corrupted (the database file is damaged: check it with erpdb check FILE and "
     "restore it from the last backup copy)"},
    {R"re(^unable to open database file$)re", 12541, "TNS:no listener"},
    {R"re(^interrupted$)re", 1013, "user requested cancel of current operation"},
    // SQLite's parser gives up at a depth of its own, which the statement did not show.
    {R"re(^parser stack overflow$)re", 3095, "expression level is too deep"},
    {R"re(^Expression tree is too large \(maximum depth \d+\)$)re", 3095, "expression level is too deep"},
};

} // namespace

// Translates by the message text alone: a message that already carries an Oracle code passes
// through, then the table is tried, and what is left becomes ORA-00600.
db::DatabaseError sqliteError(const QString &sqliteMessage)
{
    // Done before any matching, so the patterns, the captures and the ORA-00600 fallback all work
    // on the converted text.
    const QString message = tree::oracleIdentifier(sqliteMessage);
    static const QRegularExpression oracleCoded(QStringLiteral(R"(^ORA-(\d{5}):)"));
    // Errors raised with an Oracle code of their own, such as ORA-01427, keep their full text;
    // "01427" becomes the number 1427. The code must open the message and have five digits and a
    // colon.
    if (const auto m = oracleCoded.match(message); m.hasMatch())
        return db::DatabaseError(m.captured(1).toInt(), message);

    for (const Mapping &mapping : mappings) {
        const QRegularExpression re(QString::fromUtf8(mapping.sqlitePattern));
        const auto m = re.match(message);
        if (!m.hasMatch())
            continue;
        // Both counts come from one SQLite message: "3 values for 2 columns" gives ORA-00913, "1
        // values for 2 columns" gives ORA-00947. Equal counts would fall to the second.
        if (mapping.code == 0) {
            const bool more = m.captured(1).toInt() > m.captured(2).toInt();
            return more ? oracleError(913, "too many values") : oracleError(947, "not enough values");
        }
        QString text = QString::fromUtf8(mapping.text);
        // Only patterns with a group have something to fill in; the others use their text
        // unchanged.
        if (re.captureCount() > 0) {
            // A name as Oracle writes it: each part of "KAVRA_VEN.EQUIPE_VENDA.CODIGO" quoted.
            text.replace(QLatin1String("%N"), tree::quotedName(m.captured(1).split(QLatin1Char('.'))));
            // Upper case because Oracle reports unquoted names that way: a capture of
            // "kavra.usuario.nome" is shown as KAVRA.USUARIO.NOME.
            text.replace(QLatin1String("%1"), m.captured(1).toUpper());
        }
        return oracleError(mapping.code, text);
    }
    // Anything else is an internal failure of the server: keep SQLite's words so that
    // support can tell what happened.
    return oracleError(600, QStringLiteral("internal error code, arguments: [%1]").arg(message));
}

// Call it right after the failing call: the code and message are read from the connection, where a
// later SQLite call can replace them. Two cases that the message text cannot tell apart are
// settled by code first; the rest goes to the overload above.
db::DatabaseError sqliteError(sqlite3 *db, int resultCode)
{
    // The connection's extended code is used instead, as it says more than a plain result code.
    Q_UNUSED(resultCode);
    const int code = sqlite3_extended_errcode(db);
    // Compared whole, because other I/O errors share the same low byte and must not be reported as
    // damage.
    if (code == SQLITE_IOERR_DATA) {
        // The page is not what was written: no figure may come from it.
        const auto fault = checksumvfs::lastChecksumFault();
        // Without a recorded fault, or with one that names no file, the connection's main database
        // file is named.
        const QString file = fault && !fault->file.isEmpty()
                                 ? fault->file
                                 : QString::fromUtf8(sqlite3_db_filename(db, "main"));
        return databasefile::damagedError(file, checksumvfs::faultText(fault));
    }
    // The low byte of an extended code is its primary code. SQLite words a full disk the same for
    // the database and for temporary files, so this test must come before the text mapping, which
    // would blame the database's disk with ORA-01653.
    if ((code & 0xff) == SQLITE_FULL && checksumvfs::lastFullDisk() == checksumvfs::FullDisk::TemporaryFile)
        return oracleError(1652, QStringLiteral("unable to extend temp segment (the temporary folder \"%1\" "
                                                "is full: free some space there, or set TMPDIR to a folder "
                                                "with room, and try again)")
                                     .arg(checksumvfs::temporaryFolder()));
    return sqliteError(QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace server
