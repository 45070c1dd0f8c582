// SPDX-License-Identifier: MIT
#include "pgdatabase.h"

#include "db/postgres/pgconnection.h"
#include "db/postgres/pgerror.h"
#include "db/rolepassword.h"
#include "demo/demotarget.h"
#include "front/oraerror.h"
#include "pgfunctions.h"
#include "pgpackages.h"
#include "pgroleproof.h"
#include "pgroles.h"
#include "pgschema.h"
#include "pgsessionstate.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUrl>

#include <libpq-fe.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace server::postgres {
namespace {

[[noreturn]] void failCopy(PGconn *conn, PGresult *result)
{
    // The error is read before PQclear, which frees the result that holds its details. A failure
    // while sending data has no result and passes null, which PQclear accepts.
    const db::postgres::ServerError error = db::postgres::serverError(result, conn);
    PQclear(result);
    throw db::postgres::oracleError(error);
}

// Runs `sql` (COPY ... FROM STDIN) with `data` as its rows. COPY's data never reaches the
// server's log, whatever it logs of statements and their parameters.
void copyIn(PGconn *conn, const QString &sql, const QByteArray &data)
{
    PGresult *started = PQexec(conn, sql.toUtf8().constData());
    if (PQresultStatus(started) != PGRES_COPY_IN)
        failCopy(conn, started);
    PQclear(started);
    if (PQputCopyData(conn, data.constData(), int(data.size())) != 1 || PQputCopyEnd(conn, nullptr) != 1)
        failCopy(conn, nullptr);
    PGresult *done = PQgetResult(conn);
    if (PQresultStatus(done) != PGRES_COMMAND_OK)
        failCopy(conn, done);
    PQclear(done);
    while (PGresult *more = PQgetResult(conn))
        PQclear(more);
}

// Text as COPY's text format writes it: backslash, tab and line ends escaped.
void appendCopyText(QByteArray &out, const char *text, qsizetype size)
{
    for (const char *c = text, *end = text + size; c != end; ++c) {
        switch (*c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += *c;
        }
    }
}

// A value of the demo as COPY's text format writes it, for a column of the ERP's schema: a
// number as the embedded server stores a NUMBER (a whole number without a decimal point,
// another with 15 significant digits), so that both backends hold the same figures.
void appendCopyValue(QByteArray &out, const DemoValue &v)
{
    switch (v.kind) {
    case DemoValue::Null:
        out += "\\N";
        return;
    case DemoValue::Integer:
        out += QByteArray::number(v.integer);
        return;
    case DemoValue::Real: {
        if (std::trunc(v.real) == v.real && std::fabs(v.real) < 9.0e18) {
            out += QByteArray::number(qint64(v.real));
            return;
        }
        char text[32];
        const int n = std::snprintf(text, sizeof text, "%.15g", v.real);
        out.append(text, n);
        return;
    }
    case DemoValue::Text:
        appendCopyText(out, v.bytes, v.size);
        return;
    case DemoValue::Blob:
        out += "\\\\x" + QByteArray(v.bytes, v.size).toHex(); // bytea's hex input, its backslash escaped
        return;
    }
}

// The demo's rows through COPY: each table's rows collect in a buffer of their own and go to
// the server, in the order given, whenever it grows past a megabyte and at the end.
class PostgresDemoTarget : public DemoTarget
{
public:
    explicit PostgresDemoTarget(PGconn *conn) : m_conn(conn) {}

    bool hasRows(const char *table) override
    {
        const QStringList name = QString::fromLatin1(table).split(QLatin1Char('.'));
        const QByteArray sql = QStringLiteral("SELECT 1 FROM %1.%2 LIMIT 1")
                                   .arg(quotedIdentifier(name.value(0)), quotedIdentifier(name.value(1)))
                                   .toUtf8();
        PGresult *result = PQexec(m_conn, sql.constData());
        if (PQresultStatus(result) != PGRES_TUPLES_OK)
            failCopy(m_conn, result);
        const bool rows = PQntuples(result) > 0;
        PQclear(result);
        return rows;
    }

    int openTable(const char *table, std::initializer_list<const char *> columns) override
    {
        const QStringList name = QString::fromLatin1(table).split(QLatin1Char('.'));
        QStringList quoted;
        for (const char *column : columns)
            quoted << quotedIdentifier(QString::fromLatin1(column));
        m_tables.push_back(Table{QStringLiteral("COPY %1.%2 (%3) FROM STDIN")
                                     .arg(quotedIdentifier(name.value(0)), quotedIdentifier(name.value(1)),
                                          quoted.join(QLatin1String(", "))),
                                 int(columns.size()),
                                 {}});
        return int(m_tables.size()) - 1;
    }

    void addRow(int table, const DemoValue *values) override
    {
        Table &t = m_tables[size_t(table)];
        for (int c = 0; c < t.columns; ++c) {
            if (c > 0)
                t.rows += '\t';
            appendCopyValue(t.rows, values[c]);
        }
        t.rows += '\n';
        if (t.rows.size() > (1 << 20))
            flush(t);
    }

    void finish() override
    {
        for (Table &t : m_tables)
            flush(t);
    }

private:
    struct Table
    {
        QString copy;
        int columns;
        QByteArray rows;
    };

    void flush(Table &t)
    {
        if (t.rows.isEmpty())
            return;
        copyIn(m_conn, t.copy, t.rows);
        t.rows.clear();
    }

    PGconn *m_conn;
    std::vector<Table> m_tables;
};

} // namespace

void inTransaction(db::postgres::PgConnection &client, const std::function<void()> &work)
{
    if (client.inTransaction()) {
        // Inside the caller's transaction (a read snapshot): all or nothing within it, and
        // the caller's transaction goes on.
        client.executeScript(QStringLiteral("SAVEPOINT oracle_work"));
        try {
            work();
            client.executeScript(QStringLiteral("RELEASE oracle_work"));
        } catch (...) {
            try {
                client.executeScript(QStringLiteral("ROLLBACK TO oracle_work; RELEASE oracle_work"));
            } catch (const db::DatabaseError &) {
                // the connection is gone: so is the transaction
            }
            throw;
        }
        return;
    }
    client.executeScript(QStringLiteral("BEGIN"));
    try {
        work();
        client.executeScript(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            client.executeScript(QStringLiteral("ROLLBACK"));
        } catch (const db::DatabaseError &) {
            // the connection is gone: so is the transaction
        }
        throw;
    }
}

QString quotedIdentifier(const QString &name)
{
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

QString uriWithDatabase(const QString &uri, const QString &name)
{
    static const QRegularExpression parts(QStringLiteral(R"(^(postgres(?:ql)?://[^/?]*)(/[^?]*)?(\?.*)?$)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = parts.match(uri.trimmed());
    if (!m.hasMatch())
        throw oracleError(12154,
                          QStringLiteral("TNS:could not resolve the connect identifier specified (not a "
                                         "PostgreSQL URI: %1)")
                              .arg(uri));
    // Percent-encoding keeps a slash or question mark in the name from being read as the start of
    // another part.
    return m.captured(1) + QLatin1Char('/') + QString::fromUtf8(QUrl::toPercentEncoding(name)) +
           m.captured(3);
}

QString uriDatabase(const QString &uri)
{
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(uri.trimmed().toUtf8().constData(), &error);
    if (!options) {
        // The message is copied into a QString before libpq's buffer is freed.
        const QString reason = QString::fromUtf8(error ? error : "out of memory").trimmed();
        PQfreemem(error);
        throw oracleError(
            12154, QStringLiteral("TNS:could not resolve the connect identifier specified (%1)").arg(reason));
    }
    QString database, user;
    // The array ends with an entry whose keyword is null. Options the URI leaves out have a null
    // value.
    for (const PQconninfoOption *o = options; o->keyword; ++o) {
        if (!o->val)
            continue;
        if (qstrcmp(o->keyword, "dbname") == 0)
            database = QString::fromUtf8(o->val);
        else if (qstrcmp(o->keyword, "user") == 0)
            user = QString::fromUtf8(o->val);
    }
    PQconninfoFree(options);
    if (database.isEmpty())
        database = user.isEmpty() ? qEnvironmentVariable("PGDATABASE", qEnvironmentVariable("PGUSER")) : user;
    return database;
}

bool createDatabase(const QString &adminUri)
{
    const QString name = uriDatabase(adminUri);
    bool created = false;
    if (name.isEmpty())
        throw db::DatabaseError(QStringLiteral("The URI names no database: give one, as in "
                                               "postgresql://ADMIN@/DATABASE?host=SOCKET_FOLDER"));
    {
        auto maintenance =
            db::postgres::PgConnection::open(uriWithDatabase(adminUri, QStringLiteral("postgres")));
        const db::ResultSet existing = maintenance->execute(
            QStringLiteral(
                "SELECT datctype, pg_encoding_to_char(encoding) FROM pg_database WHERE datname = $1"),
            {name});
        if (existing.rows.isEmpty()) {
            created = true;
            maintenance->executeUnprepared(
                QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                               "LOCALE 'C.UTF-8'")
                    .arg(quotedIdentifier(name)));
        } else {
            const QString ctype = existing.rows[0][0].toString();
            if (existing.rows[0][1].toString() != QLatin1String("UTF8") ||
                !(ctype.contains(QLatin1String("UTF-8"), Qt::CaseInsensitive) ||
                  ctype.contains(QLatin1String("utf8"), Qt::CaseInsensitive)))
                throw db::DatabaseError(
                    QStringLiteral("The database %1 uses the locale %2: under it UPPER('ção') is not 'ÇÃO'. "
                                   "Create it with ENCODING 'UTF8' LOCALE 'C.UTF-8' (or any UTF-8 locale).")
                        .arg(name, ctype));
        }
    }

    auto admin = db::postgres::PgConnection::open(adminUri);
    if (!admin->execute(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = 'ora'")).rows.isEmpty())
        throw db::DatabaseError(QStringLiteral("The database %1 already holds an ERP schema; drop it first "
                                               "(DROP DATABASE %2) or choose another name.")
                                    .arg(name, quotedIdentifier(name)));
    inTransaction(*admin, [&] {
        // The roles are the cluster's, shared by its ERP databases; another may have made them.
        for (const char *role : {applicationRole, writerRole})
            admin->executeScript(QStringLiteral(R"(DO $$ BEGIN CREATE ROLE "%1" NOLOGIN;
                EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$)")
                                     .arg(QLatin1String(role)));
        admin->executeScript(QStringLiteral("SET LOCAL check_function_bodies = off"));
        for (const QStringList &part :
             {schemaStatements(), oracleFunctionStatements(), sessionStateStatements(), packageStatements(),
              roleStatements(), grantStatements()})
            for (const QString &statement : part)
                admin->executeScript(statement);
        const bool superuser =
            admin
                ->execute(QStringLiteral("SELECT CASE WHEN rolsuper THEN 1 ELSE 0 END FROM pg_roles "
                                         "WHERE rolname = current_user"))
                .rows.value(0)
                .value(0)
                .toInt() == 1;
        if (superuser) {
            for (const QString &statement : leakproofStatements())
                admin->executeScript(statement);
        } else {
            qWarning("%s",
                     qPrintable(QStringLiteral(
                                    "The database %1 is made, but the report will run slowly on it until a "
                                    "superuser runs in it: %2;")
                                    .arg(name, leakproofStatements().join(QLatin1String("; ")))));
        }
    });
    return created;
}

void dropDatabase(const QString &adminUri)
{
    // PostgreSQL does not drop the database a session is connected to, hence the other connection.
    // FORCE ends the sessions still open on it.
    auto maintenance =
        db::postgres::PgConnection::open(uriWithDatabase(adminUri, QStringLiteral("postgres")));
    maintenance->executeUnprepared(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                                       .arg(quotedIdentifier(uriDatabase(adminUri))));
}

DemoSummary loadDemoData(db::postgres::PgConnection &admin, const DemoOptions &options)
{
    // Every commit of this session is flushed before it returns, whatever the server's
    // synchronous_commit: a row may be hinted as committed only once the commit log's record of
    // its transaction, and of the 31 transactions that share its place in the log, is flushed,
    // and VACUUM below leaves a page that holds an unhinted row out of the visibility map. With
    // asynchronous commits the load's rows, or ANALYZE's commits beside them, would leave most
    // pages out.
    admin.executeScript(QStringLiteral("SET synchronous_commit = on"));
    DemoSummary summary;
    inTransaction(admin, [&] {
        PostgresDemoTarget target(admin.nativeHandle());
        summary = server::loadDemoData(target, options);
    });
    for (const auto &row : admin.execute(QStringLiteral(R"(SELECT "USERNAME" FROM "KAVRA"."USUARIO")")).rows)
        ensureLoginRole(admin, row.value(0).toString());
    // The ERP's own tables only: a plain VACUUM ANALYZE walks the whole catalogue too, and an
    // administrator who is no superuser fills the server's log with a warning for each
    // system table. VACUUM as well as ANALYZE: the freshly copied rows have no visibility map
    // yet, so without it the planner cannot choose index-only scans on the covering indexes
    // and every scan checks each row's visibility. VACUUM runs outside a transaction block,
    // hence a statement of its own.
    QStringList tables;
    for (const auto &row : admin
                               .execute(QStringLiteral("SELECT format('%I.%I', schemaname, tablename) FROM "
                                                       "pg_tables WHERE schemaname LIKE 'KAVRA%' ORDER BY 1"))
                               .rows)
        tables << row.value(0).toString();
    admin.executeScript(QStringLiteral("VACUUM ANALYZE ") + tables.join(QStringLiteral(", ")));
    admin.executeScript(QStringLiteral("RESET synchronous_commit"));
    return summary;
}

void ensureLoginRole(db::postgres::PgConnection &admin, const QString &user)
{
    const QString name = user.trimmed().toUpper();
    if (name.isEmpty())
        throw oracleError(1017, "invalid username/password; logon denied");
    if (!admin.execute(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {name}).rows.isEmpty())
        return;
    // Inside an open transaction a failed CREATE ROLE would abort it, and the query in the handler
    // would fail too. The error is passed on only if the role still does not exist.
    try {
        admin.executeUnprepared(QStringLiteral("CREATE ROLE %1 LOGIN").arg(quotedIdentifier(name)));
    } catch (const db::DatabaseError &) {
        // Another session may have made it in the meantime.
        if (admin.execute(QStringLiteral("SELECT 1 FROM pg_roles WHERE rolname = $1"), {name}).rows.isEmpty())
            throw;
    }
}

void grantWriterRole(db::postgres::PgConnection &admin, const QString &user)
{
    admin.executeUnprepared(QStringLiteral("GRANT %1 TO %2")
                                .arg(quotedIdentifier(QString::fromLatin1(writerRole)),
                                     quotedIdentifier(user.trimmed().toUpper())));
}

void setRolePassword(db::postgres::PgConnection &admin, const QString &given)
{
    // Taken as every other path takes it (SET ROLE, the host).
    const QString password = db::rolePasswordText(given);
    if (!db::isPresentableRolePassword(password))
        throw oracleError(
            988,
            QStringLiteral("missing or invalid password(s) (%1)").arg(db::unpresentableRolePasswordReason()));
    inTransaction(admin, [&] {
        admin.execute(QStringLiteral(R"(DELETE FROM "KAVRA"."SENHA_PAPEL" WHERE "PAPEL" = $1)"),
                      {QString::fromLatin1(applicationRole)});
        // A new password starts every login's count of failures afresh.
        admin.executeScript(QStringLiteral(R"(DELETE FROM "KAVRA"."TENTATIVA_PAPEL")"));
        if (password.isEmpty())
            return;
        QByteArray salt(16, Qt::Uninitialized);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), salt.size() / 4);
        const QByteArray key = roleStoredKey(password, salt, roleIterations);
        // The key goes in through COPY, so that not even it reaches a log that records every
        // statement's parameters.
        admin.executeScript(QStringLiteral(
            R"(CREATE TEMPORARY TABLE senha_nova (sal text, iteracoes numeric, chave text) ON COMMIT DROP)"));
        copyIn(admin.nativeHandle(), QStringLiteral("COPY pg_temp.senha_nova FROM STDIN"),
               salt.toHex() + '\t' + QByteArray::number(roleIterations) + '\t' + key.toHex() + '\n');
        admin.executeUnprepared(
            QStringLiteral(R"(INSERT INTO "KAVRA"."SENHA_PAPEL" ("PAPEL", "SAL", "ITERACOES", "CHAVE")
                              SELECT $1, sal, iteracoes, chave FROM pg_temp.senha_nova)"),
            {QString::fromLatin1(applicationRole)});
    });
}

} // namespace server::postgres
