// SPDX-License-Identifier: MIT
#include "pgerror.h"

#include <QRegularExpression>

#include <libpq-fe.h>

namespace db::postgres {
namespace {

// How an Oracle text names the object a failure is about.
enum class Subject {
    None,        // the text as it stands
    Column,      // "%1": the column, upper case as Oracle names it
    Constraint,  // (%1): the constraint
    TableColumn, // (%1): "SCHEMA"."TABLE"."COLUMN"
    Near         // %2: ' near "word"', the word the server stopped at, as SQLite's refusal says it
};

struct Mapping
{
    const char *sqlState; // a full state, or a class ("08") standing for all of it
    int code;
    const char *text; // Oracle's text
    Subject subject = Subject::None;
    const char *messageStart = nullptr; // when set, only messages that begin so
};

// Ordered: a full state is listed before the class it belongs to.
const Mapping mappings[] = {
    {"22P02", 1722, "invalid number"},
    // A name qualified by a table the statement does not have (a package member that does not
    // exist, schema.table.column): Oracle calls it an invalid identifier.
    {"42P01", 904, "%1: invalid identifier", Subject::Column, "missing FROM-clause entry"},
    {"42P01", 942, "table or view does not exist"},
    {"42703", 904, "%1: invalid identifier", Subject::Column},
    // Two values the server will not compare (numeric = text), where Oracle would convert one.
    {"42883", 932, "inconsistent datatypes", Subject::None, "operator does not exist"},
    {"42883", 904, "%1: invalid identifier", Subject::Column}, // an unknown function
    {"23505", 1, "unique constraint (%1) violated", Subject::Constraint},
    {"22012", 1476, "divisor is equal to zero"},
    {"23502", 1400, "cannot insert NULL into (%1)", Subject::TableColumn},
    {"42501", 1031, "insufficient privileges"},
    // A write on a hot standby (or a session that the DBA made read-only): the server takes
    // none, as an Oracle database opened read-only. serverError marks these "standby: ".
    {"25006", 16000,
     "database or pluggable database open for read-only access (este servidor é uma réplica somente "
     "para leitura: a operação grava dados e precisa ser feita no servidor principal)",
     Subject::None, "standby: "},
    {"25006", 1456, "may not perform insert/delete/update operation inside a READ ONLY transaction"},
    {"28P01", 1017, "invalid username/password; logon denied"},
    {"28000", 1017, "invalid username/password; logon denied"}, // no such role, or refused by the server
    {"55P03", 54, "resource busy and acquire with NOWAIT specified or timeout expired"},
    {"23503", 2291, "integrity constraint (%1) violated - parent key not found", Subject::Constraint},
    {"23514", 2290, "check constraint (%1) violated", Subject::Constraint},
    {"22003", 1426, "numeric overflow"},
    // Statements Oracle refuses with codes of their own.
    {"21000", 1427, "single-row subquery returns more than one row"},
    {"42803", 934, "group function is not allowed here", Subject::None,
     "aggregate functions are not allowed"},
    {"42601", 913, "too many values", Subject::None, "subquery must return only one column"},
    {"42601", 1789, "query block has incorrect number of result columns", Subject::None, "each "},
    // What the server's parser refuses: Oracle's parser refuses it with a code of the ORA-009nn
    // range (the text of SQLite's refusal, read the same way by the embedded server, says where).
    {"42601", 921, "unexpected end of SQL command", Subject::None, "syntax error at end of input"},
    {"42601", 933, "SQL command not properly ended%2", Subject::Near, "syntax error at or near"},
    {"42601", 933, "SQL command not properly ended%2", Subject::Near, "trailing junk after"},
    {"42601", 1741, "illegal zero-length identifier", Subject::None, "zero-length delimited identifier"},
    {"42601", 913, "too many values", Subject::None, "INSERT has more expressions"},
    {"42601", 947, "not enough values", Subject::None, "INSERT has more target columns"},
    {"42601", 1756, "quoted string not properly terminated", Subject::None, "unterminated quoted"},
    {"42601", 900, "invalid SQL statement"},
    // A value where Oracle wants a condition ("where 1"), and values of types that do not mix.
    {"42804", 920, "invalid relational operator", Subject::None, "argument of "},
    {"42804", 932, "inconsistent datatypes"},
    {"42846", 932, "inconsistent datatypes"},
    {"42P18", 932, "inconsistent datatypes"},
    {"42704", 902, "invalid datatype", Subject::None, "type "},
    {"42704", 907, "missing right parenthesis", Subject::None, "window "}, // OVER (name ...)
    {"42704", 904, "%1: invalid identifier", Subject::Column},
    {"42701", 957, "duplicate column name"},
    {"42803", 979, "not a GROUP BY expression", Subject::None, "column "},
    {"42803", 935, "group function is nested too deeply", Subject::None, "aggregate function calls cannot"},
    {"42803", 934, "group function is not allowed here"},
    {"42P20", 30483, "window functions are not allowed here"},
    {"42P10", 1791, "not a SELECTed expression", Subject::None, "for SELECT DISTINCT"},
    {"42P10", 1785, "ORDER BY item must be the number of a SELECT-list expression"},
    // A name of three parts or more that names nothing ("a.b.c"), and a schema that does not exist.
    {"0A000", 904, "%1: invalid identifier", Subject::Column, "cross-database references"},
    {"3F000", 904, "%1: invalid identifier", Subject::Column},
    {"0A000", 3001, "unimplemented feature"},
    {"42809", 907, "missing right parenthesis", Subject::None, "ORDER BY specified"},
    {"42809", 909, "invalid number of arguments"},
    {"42725", 932, "inconsistent datatypes"},
    {"54023", 939, "too many arguments for function"},
    {"22025", 1425, "escape character must be character string of length 1", Subject::None,
     "invalid escape string"},
    {"22025", 1424, "missing or illegal character following the escape character"},
    {"22019", 1425, "escape character must be character string of length 1"},
    {"2201F", 1428, "argument is out of range"},
    {"2201E", 1428, "argument is out of range"},
    {"22013", 1428, "argument is out of range"}, // a window frame's offset below 0
    // Dates the server's own conversions refuse: the ERP's functions (ora.to_date) raise Oracle's
    // codes themselves; these are text the server read as a date by its own rules.
    {"22007", 1849, "hour must be between 1 and 12", Subject::None, "hour "},
    {"22007", 1812, "year may only be specified once", Subject::None, "conflicting values"},
    {"22007", 1858, "a non-numeric character was found where a numeric was expected", Subject::None,
     "invalid value"},
    {"22007", 1861, "literal does not match format string"},
    {"22008", 1841, "(full) year must be between -4713 and +9999, and not be 0", Subject::None,
     "value for \"Y"},
    {"22008", 1841, "(full) year must be between -4713 and +9999, and not be 0", Subject::None,
     "timestamp out"},
    {"22008", 1861, "literal does not match format string"},
    {"54000", 1792, "maximum number of columns in a table or view is 1000", Subject::None, "target lists"},
    {"54011", 1792, "maximum number of columns in a table or view is 1000"},
    // The server's parser ran out of stack on an expression nested or chained too deep.
    {"54001", 3095, "expression level is too deep"},
    {"22001", 12899, "value too large for column"},
    {"42702", 918, "column ambiguously defined"},
    {"42P07", 955, "name is already used by an existing object"},
    {"40P01", 60, "deadlock detected while waiting for resource"},
    // The DBA's limit on a statement's time (statement_timeout), as Oracle's resource limit.
    {"57014", 40, "active time limit exceeded - call aborted", Subject::None,
     "canceling statement due to statement timeout"},
    {"57014", 1013, "user requested cancel of current operation"},
    {"3D000", 12154, "TNS:could not resolve the connect identifier specified"},
    {"53300", 18, "maximum number of sessions exceeded"},
    {"57P03", 1033, "ORACLE initialization or shutdown in progress"},
    // The connection went away: the server shut down or crashed, or the session was ended.
    // A statement given fewer values than it has parameters: a protocol error, not a lost line.
    {"08P01", 1008, "not all variables bound"},
    {"57P01", 3113, "end-of-file on communication channel"},
    {"57P02", 3113, "end-of-file on communication channel"},
    {"08", 3113, "end-of-file on communication channel"},
};

const Mapping *mappingFor(const QString &sqlState, const QString &message = {})
{
    if (sqlState.size() != 5)
        return nullptr;
    for (const Mapping &mapping : mappings) {
        const QLatin1String state(mapping.sqlState);
        if (mapping.messageStart && !message.startsWith(QLatin1String(mapping.messageStart)))
            continue;
        if (state.size() == 5 ? sqlState == state : sqlState.startsWith(state))
            return &mapping;
    }
    return nullptr;
}

QString formatted(int code, const QString &text)
{
    return QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(text);
}

// Oracle names objects in upper case; the ERP's objects are upper case already.
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// The name the statement has at `position` (from 1), as Oracle writes it in a message: each
// part quoted, unquoted parts in upper case ("R"."NAO_EXISTE", "dummy"). Empty when no name
// starts there.
QString nameAt(const QString &statement, int position)
{
    qsizetype i = position - 1;
    if (position < 1 || i >= statement.size())
        return {};
    QStringList parts;
    for (;;) {
        QString part;
        if (statement[i] == QLatin1Char('"')) {
            for (++i; i < statement.size(); ++i) {
                if (statement[i] == QLatin1Char('"')) {
                    if (i + 1 < statement.size() && statement[i + 1] == QLatin1Char('"'))
                        ++i;
                    else
                        break;
                }
                part += statement[i];
            }
            if (i >= statement.size())
                return {};
            ++i;
        } else {
            while (i < statement.size() &&
                   (statement[i].isLetterOrNumber() || statement[i] == QLatin1Char('_') ||
                    statement[i] == QLatin1Char('$')))
                part += statement[i++];
            part = part.toUpper();
        }
        if (part.isEmpty())
            return {};
        parts << quotedName(part);
        if (i + 1 >= statement.size() || statement[i] != QLatin1Char('.'))
            break;
        ++i;
    }
    return parts.join(QLatin1Char('.'));
}

QString subjectText(const Mapping &mapping, const ServerError &error)
{
    QString text = QString::fromUtf8(mapping.text);
    switch (mapping.subject) {
    case Subject::None:
        return text;
    case Subject::Column: {
        QString name = nameAt(error.statement, error.position);
        if (name.isEmpty()) {
            name = error.column;
            if (name.isEmpty()) {
                // 42703 and 42883 carry the name only in the message: column "x" does not
                // exist, function f(numeric) does not exist.
                static const QRegularExpression quoted(QStringLiteral(R"re("([^"]+)")re"));
                static const QRegularExpression function(QStringLiteral(R"re(^function ([^\s(]+)\()re"));
                if (const auto m = quoted.match(error.message); m.hasMatch())
                    name = m.captured(1);
                else if (const auto f = function.match(error.message); f.hasMatch())
                    name = f.captured(1).toUpper();
            }
            name = quotedName(name);
        }
        return text.replace(QLatin1String("%1"), name);
    }
    case Subject::Constraint:
        return text.replace(QLatin1String("%1"), error.schema.isEmpty()
                                                     ? error.constraint
                                                     : error.schema + QLatin1Char('.') + error.constraint);
    case Subject::Near: {
        static const QRegularExpression near(QStringLiteral(R"re(at or near "(.*)"$)re"));
        const auto m = near.match(error.message);
        return text.replace(QLatin1String("%2"),
                            m.hasMatch() ? QStringLiteral(" near \"%1\"").arg(m.captured(1)) : QString());
    }
    case Subject::TableColumn: {
        QStringList parts;
        for (const QString &part : {error.schema, error.table, error.column})
            if (!part.isEmpty())
                parts << quotedName(part);
        return text.replace(QLatin1String("%1"), parts.join(QLatin1Char('.')));
    }
    }
    return text;
}

QString firstLine(const QString &text)
{
    return text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

// libpq prefixes a failed connection's words with where it tried ("connection to server on
// socket "/tmp/.s.PGSQL.5432" failed: "); the reason follows the last such prefix.
QString connectReason(const QString &message)
{
    QString reason = message;
    static const QRegularExpression prefix(QStringLiteral(R"(connection to server .*? failed: )"));
    QRegularExpressionMatchIterator it = prefix.globalMatch(message);
    qsizetype end = -1;
    while (it.hasNext())
        end = it.next().capturedEnd();
    if (end >= 0)
        reason = message.mid(end);
    return reason;
}

} // namespace

int oracleCodeFor(const QString &sqlState)
{
    const Mapping *mapping = mappingFor(sqlState);
    return mapping ? mapping->code : 0;
}

DatabaseError oracleError(const ServerError &error)
{
    static const QRegularExpression oracleCoded(QStringLiteral(R"(^ORA-(\d{5}):)"));
    if (const auto m = oracleCoded.match(error.message); m.hasMatch())
        return DatabaseError(m.captured(1).toInt(), error.message);

    if (const Mapping *mapping = mappingFor(error.sqlState, error.message)) {
        QString text = subjectText(*mapping, error);
        // Failures of the connection itself say what happened; the others read as Oracle's.
        if (mapping->code == 3113 || mapping->code == 1033 || mapping->code == 12154) {
            if (!error.message.isEmpty())
                text += QStringLiteral(" (%1)").arg(error.message);
        }
        return DatabaseError(mapping->code, formatted(mapping->code, text));
    }
    if (error.sqlState.isEmpty()) // never reached a server, or the connection broke on the way
        return DatabaseError(
            3113,
            formatted(3113, QStringLiteral("end-of-file on communication channel (%1)").arg(error.message)));
    return DatabaseError(600, formatted(600, QStringLiteral("internal error code, arguments: [%1], [%2]")
                                                 .arg(error.sqlState, error.message)));
}

ServerError serverError(const pg_result *result, const pg_conn *conn)
{
    ServerError error;
    const auto field = [result](int code) {
        return result ? QString::fromUtf8(PQresultErrorField(result, code)) : QString();
    };
    error.sqlState = field(PG_DIAG_SQLSTATE);
    error.message = field(PG_DIAG_MESSAGE_PRIMARY);
    error.schema = field(PG_DIAG_SCHEMA_NAME);
    error.table = field(PG_DIAG_TABLE_NAME);
    error.column = field(PG_DIAG_COLUMN_NAME);
    error.constraint = field(PG_DIAG_CONSTRAINT_NAME);
    error.position = field(PG_DIAG_STATEMENT_POSITION).toInt();
    if (error.message.isEmpty())
        error.message = firstLine(QString::fromUtf8(result ? PQresultErrorMessage(result) : ""));
    if (error.message.isEmpty() && conn)
        error.message = firstLine(QString::fromUtf8(PQerrorMessage(conn)));
    if (error.sqlState == QLatin1String("25006") && conn) {
        // Every transaction of a standby is read-only; on a primary only a read snapshot's.
        const auto on = [conn](const char *setting) {
            return qstrcmp(PQparameterStatus(conn, setting), "on") == 0;
        };
        if (on("in_hot_standby") || on("default_transaction_read_only"))
            error.message = QStringLiteral("standby: ") + error.message;
    }
    if (conn && PQstatus(conn) == CONNECTION_BAD && mappingFor(error.sqlState) == nullptr)
        error.sqlState = QStringLiteral("08006"); // connection_failure: whatever the result said last
    return error;
}

DatabaseError connectError(const pg_conn *conn)
{
    if (!conn)
        return DatabaseError(12541, formatted(12541, QStringLiteral("TNS:no listener (out of memory)")));
    const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    const QString reason = connectReason(message);

    // The connection is opened with verbose errors, so that the server's refusal carries its
    // SQLSTATE whatever language the server speaks: "FATAL:  28P01: password authentication ...".
    static const QRegularExpression stated(QStringLiteral(R"(^\S+:\s+([0-9A-Z]{5}): ([^\n]*))"),
                                           QRegularExpression::MultilineOption);
    if (const auto m = stated.match(reason); m.hasMatch()) {
        ServerError error{m.captured(1), m.captured(2).trimmed(), {}, {}, {}, {}, 0, {}};
        const Mapping *mapping = mappingFor(error.sqlState);
        // A server that refuses a session before it began has not lost one.
        if (mapping && mapping->code != 3113)
            return oracleError(error);
        return DatabaseError(12541,
                             formatted(12541, QStringLiteral("TNS:no listener (%1)").arg(error.message)));
    }
    if (PQconnectionNeedsPassword(conn))
        return DatabaseError(1017, formatted(1017, QStringLiteral("invalid username/password; logon denied "
                                                                  "(no password was given)")));
    // Nothing answered: libpq's first line says where it tried and what the system said.
    return DatabaseError(12541,
                         formatted(12541, QStringLiteral("TNS:no listener (%1)").arg(firstLine(message))));
}

DatabaseError notConnectedError()
{
    return DatabaseError(3114, formatted(3114, QStringLiteral("not connected to ORACLE")));
}

} // namespace db::postgres
