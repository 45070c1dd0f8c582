// SPDX-License-Identifier: MIT
#include "packages.h"

#include "front/errormessages.h"

#include "sessionstate.h"
#include "sqliteerror.h"
#include "sqliteutil.h"

#include <QRegularExpression>

#include <sqlite3.h>

namespace server::packages {
namespace {

// Implements the ERP's package procedures and SQL functions on top of SQLite. The procedures
// change either the SessionState or rows belonging to the session user; the SQL functions read
// that same state through the pointer given at registration. Error texts are translated by
// mensagemErro, which C++ code calls directly and SQL reaches through a thin wrapper. Failures
// surface as thrown database errors, except inside the wrapper, which reports them to SQLite.
void bindText(sqlite3_stmt *stmt, int index, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which is needed because utf8
    // dies on return.
    sqlite3_bind_text(stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

// Runs one statement with the session user bound to every parameter.
void execForUser(ProcedureContext &context, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    int rc = sqlite3_prepare_v2(context.db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK)
        throw sqliteError(context.db, rc);
    // SQLite numbers parameters from 1, not 0.
    for (int i = 1; i <= sqlite3_bind_parameter_count(stmt); ++i)
        bindText(stmt, i, context.state->userName);
    rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE) {
        // The error is built before finalizing, while the connection still describes this failure;
        // finalizing before the throw keeps the statement from leaking.
        const auto error = sqliteError(context.db, rc);
        sqlite3_finalize(stmt);
        throw error;
    }
    sqlite3_finalize(stmt);
}

// SQL function: KAVRA__PKG_KAVRA__GET_EMPRESA() - the session's current company.
void getEmpresaFunc(sqlite3_context *ctx, int, sqlite3_value **)
{
    const auto *state = static_cast<SessionState *>(sqlite3_user_data(ctx));
    const double company = state->currentCompany;
    // Whole codes go back as integers, so 12.0 yields 12, while 1.5 stays a real.
    if (company == double(qint64(company)))
        sqlite3_result_int64(ctx, qint64(company));
    else
        sqlite3_result_double(ctx, company);
}

// SQL function: KAVRA__PKG_ERRO__MENSAGEM_ERRO(X) - the user's message for the error text X.
void mensagemErroFunc(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString raw = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    try {
        const QByteArray text = mensagemErro(sqlite3_context_db_handle(ctx), raw).toUtf8();
        sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } catch (const db::DatabaseError &e) {
        // A C++ exception must not unwind through SQLite's C frames, so it becomes an SQL error of
        // the calling statement.
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

} // namespace

void setEmpresa(ProcedureContext &context, const QVariantList &args)
{
    bool ok = false;
    const double code = args.value(0).toDouble(&ok);
    if (!ok && !args.value(0).isNull())
        throw oracleError(1722, "invalid number");
    // A null or absent argument selects company 0; text that is not a number has already raised
    // ORA-01722.
    context.state->currentCompany = args.value(0).isNull() ? 0 : code;
}

void setNlsParameters(ProcedureContext &context, const QVariantList &)
{
    context.state->decimalChar = QLatin1Char(',');
    context.state->groupChar = QLatin1Char('.');
    context.state->dateFormat = QStringLiteral("DD/MM/YYYY");
}

void gravaInconsistencia(ProcedureContext &context, const QVariantList &)
{
    // The target has no ID column, so ORDER BY ID is what carries the original sequence over as
    // insertion order.
    execForUser(context, R"(INSERT INTO temp."KAVRA_FIS.INCONSISTENCIA_CONTABILIZACAO"
        (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)
        SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO
          FROM main."KAVRA_FIS.INCONSISTENCIA_PENDENTE" WHERE USERNAME = ? ORDER BY ID)");
    // Must follow the copy, which reads these rows; if the copy throws, they stay pending.
    execForUser(context, R"(DELETE FROM main."KAVRA_FIS.INCONSISTENCIA_PENDENTE" WHERE USERNAME = ?)");
}

void zeraInconsistencia(ProcedureContext &context, const QVariantList &)
{
    execForUser(context, R"(DELETE FROM main."KAVRA_FIS.INCONSISTENCIA_PENDENTE" WHERE USERNAME = ?)");
}

QString mensagemErro(sqlite3 *db, const QString &rawText)
{
    const QStringList rows = sqliteutil::queryStrings(
        db, QStringLiteral(R"(SELECT PADRAO, MENSAGEM FROM main."KAVRA.ERRO_MENSAGEM" ORDER BY ID)"));
    // The list is flat: patterns at 0, 2, 4, messages at 1, 3, 5. The lowest ID that matches wins,
    // and empty patterns are skipped because every text contains them.
    for (int i = 0; i + 1 < rows.size(); i += 2)
        if (!rows[i].isEmpty() && rawText.contains(rows[i]))
            return rows[i + 1];

    static const QRegularExpression code(QStringLiteral(R"(ORA-(\d{5}))"));
    const auto match = code.match(rawText);
    if (match.hasMatch()) {
        // Only the first code in the text counts: "ORA-01722" captures "01722" and looks up 1722.
        const int number = match.captured(1).toInt();
        if (const char *message = knownErrorMessage(number))
            return QString::fromUtf8(message);
    }
    return rawText;
}

// SQLite keeps the bare state pointer and no destructor is registered, so state must outlive the
// functions' use on db.
void registerFunctions(sqlite3 *db, SessionState *state)
{
    struct Entry
    {
        const char *name;
        int args;
        int flags;
        void (*func)(sqlite3_context *, int, sqlite3_value **);
    };
    static const Entry entries[] = {
        {"KAVRA__PKG_KAVRA__GET_EMPRESA", 0, SQLITE_UTF8, getEmpresaFunc},
        {"KAVRA__PKG_ERRO__MENSAGEM_ERRO", 1, SQLITE_UTF8, mensagemErroFunc},
    };
    for (const Entry &e : entries) {
        const int rc =
            sqlite3_create_function_v2(db, e.name, e.args, e.flags, state, e.func, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            throw sqliteError(db, rc);
    }
}

} // namespace server::packages
