// SPDX-License-Identifier: MIT
// The commission report's statements through the module's data layer (Oracle SQL, embedded
// server, cached query) against the same work written in SQLite's dialect and run with the
// sqlite3 C API on the same file. Prints times, rows and the ratio per database given, and
// checks that both sides return the same values: the grand total of every column.
#include "benchsupport.h"

#include "front/groupbykeys.h"
#include "front/statementtranslator.h"
#include "sqlite/checksumvfs.h"
#include "sqlite/datetext.h"
#include "sqlite/embeddedconnection.h"
#include "sqlite/embeddeddialect.h"
#include "sqlite/embeddeddriver.h"
#include "sqlite/functions.h"
#include "sqlite/schema.h"
#include "sqlite/sessionstate.h"
#include "ven111statements.h"

#include "core/sum.h"
#include "db/database.h"
#include "db/query.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

// The detail statement as one would write it for SQLite by hand: the same joins, filters,
// union with the received amounts, grouping and analytic count. Parameters: ?1 company,
// ?2 agent (0 for all), ?3 first date, ?4 last date, ?5 user.
const char baselineDetail[] = R"(
WITH fu AS (
  SELECT evu.ID_EQUIPE_VENDA, evu.VISUALIZA_PEDIDO_EQUIPE, e.CODIGO_EQUIPE_VENDA, e.DESCRICAO AS DESCRICAO_EQUIPE_VENDA
    FROM "KAVRA_RH.FUNCIONARIO" f
    JOIN "KAVRA_VEN.EQUIPE_VENDA_USUARIO" evu ON evu.USERNAME = f.USERNAME
    JOIN "KAVRA_VEN.EQUIPE_VENDA" e ON e.ID_EQUIPE_VENDA = evu.ID_EQUIPE_VENDA
   WHERE f.USERNAME = ?5),
x AS (
  SELECT fu.CODIGO_EQUIPE_VENDA, fu.DESCRICAO_EQUIPE_VENDA, pd.CODIGO_REPRESENTANTE, rp.RAZAO_SOCIAL AS NOME_REPRESENTANTE,
         ip.COMISSAO, coalesce(ip.SEQUENCIAL_TABELA_PRECO, pd.SEQUENCIAL_TABELA_PRECO) AS SEQUENCIAL_TABELA_PRECO,
         tp.NUMERO_TABELA, isp.QUANTIDADE AS QF, isp.PESO AS PF,
         coalesce(CASE isp.TIPO_UNIDADE_MEDIDA WHEN 'U' THEN isp.QUANTIDADE ELSE isp.PESO END * isp.VALOR_UNITARIO, 0) AS VF,
         0 AS QR, 0 AS PR, 0 AS VR, 0 AS VC
    FROM "KAVRA_VEN.PEDIDO" pd
    JOIN fu ON fu.ID_EQUIPE_VENDA = pd.ID_EQUIPE_VENDA
    JOIN "KAVRA_MAT.NOTA_SAIDA" ns ON ns.SEQUENCIAL_PEDIDO = pd.SEQUENCIAL_PEDIDO
    JOIN "KAVRA_FIS.EMPRESA" emp ON emp.CODIGO_EMPRESA = ns.CODIGO_EMPRESA
    JOIN "KAVRA_FIN.CLIENTE" c ON c.CODIGO_CLIENTE = ns.CODIGO_CLIENTE
    JOIN "KAVRA_VEN.ITEM_SAIDA_PRODUTO" isp ON isp.SEQUENCIAL_NOTA_SAIDA = ns.SEQUENCIAL_NOTA_SAIDA
    JOIN "KAVRA_VEN.PRODUTO" pr ON pr.SEQUENCIAL_PRODUTO = isp.SEQUENCIAL_PRODUTO
    JOIN "KAVRA_FIN.REGIAO_VENDA" rv ON rv.SEQUENCIAL_REGIAO_VENDA = pd.SEQUENCIAL_REGIAO_VENDA
    JOIN "KAVRA_FIN.REPRESENTANTE" rp ON rp.CODIGO_REPRESENTANTE = pd.CODIGO_REPRESENTANTE
    JOIN "KAVRA_VEN.ITEM_PEDIDO" ip ON ip.SEQUENCIAL_PEDIDO = pd.SEQUENCIAL_PEDIDO AND ip.SEQUENCIAL_PRODUTO = isp.SEQUENCIAL_PRODUTO
    JOIN "KAVRA_VEN.TABELA_PRECO" tp ON tp.SEQUENCIAL_TABELA_PRECO = coalesce(ip.SEQUENCIAL_TABELA_PRECO, pd.SEQUENCIAL_TABELA_PRECO)
    LEFT JOIN "KAVRA_RH.FUNCIONARIO" f ON f.ID_ENTIDADE = rp.ID_ENTIDADE
   WHERE ns.SITUACAO NOT IN ('C', 'R')
     AND (fu.VISUALIZA_PEDIDO_EQUIPE = 1 OR coalesce(f.USERNAME, pd.USUARIO_DIGITACAO) = ?5)
     AND pd.CODIGO_EMPRESA = ?1
     AND (?2 = 0 OR pd.CODIGO_REPRESENTANTE = ?2)
     AND pd.DATA_FATURAMENTO BETWEEN ?3 AND ?4
  UNION ALL
  SELECT fu.CODIGO_EQUIPE_VENDA, fu.DESCRICAO_EQUIPE_VENDA, pd.CODIGO_REPRESENTANTE, rp.RAZAO_SOCIAL,
         cca.ALIQUOTA_COMISSAO, coalesce(ip.SEQUENCIAL_TABELA_PRECO, pd.SEQUENCIAL_TABELA_PRECO), tp.NUMERO_TABELA,
         0, 0, 0, cca.QUANTIDADE_RECEBIDO, cca.PESO_RECEBIDO, cca.VALOR_RECEBIDO, cca.VALOR_COMISSAO
    FROM "KAVRA_VEN.PEDIDO" pd
    JOIN fu ON fu.ID_EQUIPE_VENDA = pd.ID_EQUIPE_VENDA
    JOIN "KAVRA_FIN.CONTA_CORRENTE_AGENTE" cca ON cca.SEQUENCIAL_PEDIDO = pd.SEQUENCIAL_PEDIDO
    JOIN "KAVRA_FIN.REPRESENTANTE" rp ON rp.CODIGO_REPRESENTANTE = pd.CODIGO_REPRESENTANTE
    LEFT JOIN "KAVRA_VEN.ITEM_PEDIDO" ip ON ip.SEQUENCIAL_PEDIDO = cca.SEQUENCIAL_PEDIDO AND ip.SEQUENCIAL_PRODUTO = cca.SEQUENCIAL_PRODUTO
    JOIN "KAVRA_VEN.TABELA_PRECO" tp ON tp.SEQUENCIAL_TABELA_PRECO = coalesce(ip.SEQUENCIAL_TABELA_PRECO, pd.SEQUENCIAL_TABELA_PRECO)
    LEFT JOIN "KAVRA_RH.FUNCIONARIO" f ON f.ID_ENTIDADE = rp.ID_ENTIDADE
   WHERE (fu.VISUALIZA_PEDIDO_EQUIPE = 1 OR coalesce(f.USERNAME, pd.USUARIO_DIGITACAO) = ?5)
     AND pd.CODIGO_EMPRESA = ?1
     AND (?2 = 0 OR pd.CODIGO_REPRESENTANTE = ?2)
     AND pd.DATA_FATURAMENTO BETWEEN ?3 AND ?4),
z AS (
  SELECT CODIGO_EQUIPE_VENDA, DESCRICAO_EQUIPE_VENDA, CODIGO_REPRESENTANTE, NOME_REPRESENTANTE, COMISSAO,
         SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA, sum(VF) VF, sum(QF) QF, sum(PF) PF, sum(QR) QR, sum(PR) PR,
         sum(VR) VR, sum(VC) VC
    FROM x GROUP BY 1, 2, 3, 4, 5, 6, 7)
SELECT CODIGO_EQUIPE_VENDA, CODIGO_EQUIPE_VENDA, DESCRICAO_EQUIPE_VENDA, CODIGO_REPRESENTANTE,
       CODIGO_REPRESENTANTE || ' ' || NOME_REPRESENTANTE, COMISSAO, SEQUENCIAL_TABELA_PRECO, NUMERO_TABELA,
       QF, PF, VF, QR, PR, VR, VC,
       count(*) OVER (PARTITION BY CODIGO_EQUIPE_VENDA, CODIGO_REPRESENTANTE)
  FROM z ORDER BY CAST(CODIGO_EQUIPE_VENDA AS REAL), CODIGO_REPRESENTANTE, NUMERO_TABELA
)";

// The grand total of every column of a result: numbers added up (compensated), texts as an
// order-free checksum of their UTF-8 bytes, so that any value that differs shows.
struct Totals
{
    // The three vectors run parallel, one slot per column. For each column only the slot of its
    // kind is filled; the other stays at zero, so a column index means the same in all three.
    std::vector<core::Sum> numbers;
    std::vector<size_t> texts;
    std::vector<bool> numeric;

    // Without an argument this gives an object with no columns, which serves as a placeholder
    // until real totals are assigned. Adding to it would index past the end.
    explicit Totals(const std::vector<bool> &numericColumns = {})
        : numbers(numericColumns.size()), texts(numericColumns.size()), numeric(numericColumns)
    {
    }
    void addNumber(size_t column, double value) { numbers[column].add(value); }
    void addText(size_t column, const char *utf8, size_t size)
    {
        // Hashes are added with unsigned wraparound, so the order of the rows does not matter, yet
        // a value that occurs twice counts twice, where XOR would cancel it. Both sides must use
        // the same seed, or equal texts would give different sums.
        texts[column] += qHashBits(utf8, size, 0x5eed);
    }
};

// One timed execution of a statement, the form in which both sides hand their figures to main.
struct Measure
{
    double ms;
    double cpuMs;
    int rows;
    // Filled by baseline() while it reads its rows. viaDataLayer() leaves it without columns, and
    // its caller takes the totals from the open query with totalsOf().
    Totals totals;
};

// Half the smallest unit the report prints (thousandths of a quantity): two totals of the
// same values may part by the rounding of binary against exact decimal sums, never by more.
constexpr double TotalTolerance = 0.0005;

// The columns whose totals differ, as "NAME: front / baseline"; empty when all agree.
QStringList differences(const Totals &front, const Totals &base, const QStringList &names)
{
    QStringList found;
    // Both sides must have been built from the same column flags: front's flags decide how each
    // column is compared, and base is indexed without a check of its size.
    for (size_t c = 0; c < front.numeric.size(); ++c) {
        if (front.numeric[c]) {
            const double a = front.numbers[c].value(), b = base.numbers[c].value();
            // With the tolerance of 0.0005, totals of 10.0000 and 10.0004 agree, while 10.0000 and
            // 10.0006 are listed.
            if (std::fabs(a - b) > TotalTolerance)
                found << QStringLiteral("%1: %2 / %3")
                             .arg(names.value(qsizetype(c)))
                             .arg(a, 0, 'f', 4)
                             .arg(b, 0, 'f', 4);
        } else if (front.texts[c] != base.texts[c]) {
            // A checksum says nothing a reader could use, so a text column is named without its
            // two values.
            found << QStringLiteral("%1: texts differ").arg(names.value(qsizetype(c)));
        }
    }
    return found;
}

using bench::median;

// The rows the statement reads before grouping: its union of invoice items and receipts.
QByteArray rowsInStatement()
{
    // Cuts the baseline just before its grouping step. What is left ends in "?4)," once trimmed,
    // so chopping one character removes the comma that would announce a further WITH entry, and a
    // count over x completes the statement. The cut relies on the text "z AS (" and on that comma:
    // renaming or reordering the WITH entries of the baseline must be followed here.
    const QByteArray detail(baselineDetail);
    return detail.left(detail.indexOf("z AS (")).trimmed().chopped(1) + "\nSELECT count(*) FROM x";
}

// Returns a statement that the caller has to finalize. A statement that does not compile ends the
// whole process with code 1, so callers use the result without a check.
sqlite3_stmt *prepare(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "baseline: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    return stmt;
}

// Fills ?1 to ?5 with the same filters viaDataLayer() sets by name: company 1, agent 0 for all
// agents, and the period. The two must be changed together, or the sides would no longer select
// the same rows.
void bindFilters(sqlite3_stmt *stmt, const QByteArray &from, const QByteArray &to, const QByteArray &user)
{
    sqlite3_bind_double(stmt, 1, 1);
    sqlite3_bind_double(stmt, 2, 0);
    // SQLITE_TRANSIENT makes SQLite copy the text during the call. rowsIn() depends on it, since
    // it passes temporaries that are gone before the statement is stepped.
    sqlite3_bind_text(stmt, 3, from.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 4, to.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 5, user.constData(), -1, SQLITE_TRANSIENT);
}

// Counts the rows before grouping on a short-lived connection of its own, outside every timing;
// the figure is only reported, as the size of the input. Gives -1 when the count yields no row.
qint64 rowsIn(const QString &file, const QDate &first, const QDate &last, const QByteArray &user)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QByteArray sql = rowsInStatement();
    sqlite3_stmt *stmt = prepare(db, sql.constData());
    bindFilters(stmt, server::dateToStorage(first.startOfDay()).toUtf8(),
                server::dateToStorage(last.startOfDay()).toUtf8(), user);
    const qint64 rows = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    // The statement goes before its connection, because sqlite3_close refuses to close while a
    // statement is still open.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// The baseline's connection, open for all runs on a file as the server's is, with the page
// cache size the server gives its connections, so that both sides sort in memory and find the
// month's pages cached from the run before.
sqlite3 *openBaseline(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // A negative cache_size is in KiB, so this is 64 MiB whatever the page size. The setting
    // belongs to the connection and is not written to the file, which is why it works on a
    // read-only one.
    sqlite3_exec(db, "PRAGMA cache_size = -65536", nullptr, nullptr, nullptr);
    return db;
}

// The baseline reads every value of every row, as the data layer does into its cache, and
// adds it to its column's total.
Measure baseline(sqlite3 *db, const QDate &first, const QDate &last, const QByteArray &user,
                 const std::vector<bool> &numeric)
{
    // The dates are converted to the storage form before the clock starts, so that only work on
    // the statement is measured.
    const QByteArray from = server::dateToStorage(first.startOfDay()).toUtf8();
    const QByteArray to = server::dateToStorage(last.startOfDay()).toUtf8();
    // Prepared inside the timing, as the front prepares its statement on every open.
    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::cpuSeconds();
    sqlite3_stmt *stmt = prepare(db, baselineDetail);
    bindFilters(stmt, from, to, user);
    Totals totals(numeric);
    int rows = 0;
    // Rows are produced as they are stepped, so the loop has to stay inside the timing: stopping
    // the clock after the first step would leave out the cost of the remaining rows and of reading
    // their values.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++rows;
        for (size_t c = 0; c < numeric.size(); ++c) {
            // The flags come from the field types of the data layer's query, not from what SQLite
            // stores, so that both sides treat a column alike. A NULL in a numeric column reads as
            // 0.0 and leaves the total as it was.
            if (numeric[c]) {
                totals.addNumber(c, sqlite3_column_double(stmt, int(c)));
            } else {
                // The text is fetched before its length, since sqlite3_column_text may convert the
                // value and sqlite3_column_bytes then gives the size of the converted UTF-8. A
                // NULL comes back as a null pointer of length 0 and is counted as an empty text.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, int(c)));
                totals.addText(c, text ? text : "", size_t(sqlite3_column_bytes(stmt, int(c))));
            }
        }
    }
    // Both clocks are read before the statement is finalized, so the time covers preparing,
    // binding, stepping and adding up the totals, but not the clean-up.
    const double ms = timer.nsecsElapsed() / 1e6;
    const double cpuMs = (bench::cpuSeconds() - cpu) * 1000;
    sqlite3_finalize(stmt);
    return {ms, cpuMs, rows, std::move(totals)};
}

// Which columns of an open query hold numbers.
std::vector<bool> numericColumns(db::Query &query)
{
    std::vector<bool> numeric;
    for (int c = 0; c < query.fieldCount(); ++c) {
        const db::FieldType type = query.field(c).type();
        // A field of any type other than these three, dates included, is compared as text through
        // its checksum.
        numeric.push_back(type == db::FieldType::Float || type == db::FieldType::Integer ||
                          type == db::FieldType::Bcd);
    }
    return numeric;
}

// The totals of the rows an open query holds.
Totals totalsOf(db::Query &query)
{
    // Walks the open result from its first row and leaves the query at the end. It is called after
    // the timed open, so its cost does not enter the front's figures.
    Totals totals(numericColumns(query));
    for (query.first(); !query.eof(); query.next()) {
        for (int c = 0; c < query.fieldCount(); ++c) {
            if (totals.numeric[size_t(c)]) {
                totals.addNumber(size_t(c), query.field(c).asFloat());
            } else {
                // The baseline hashes the UTF-8 bytes SQLite returns, so the string is brought to
                // UTF-8 first; hashing its UTF-16 form would make equal texts differ.
                const QByteArray text = query.field(c).asString().toUtf8();
                totals.addText(size_t(c), text.constData(), size_t(text.size()));
            }
        }
    }
    return totals;
}

// Runs one of the report's statements through the given query and leaves it open, so that the
// caller can still read its rows and field names. The next call closes that result.
Measure viaDataLayer(db::Query &query, const QStringList &sql, const QDate &first, const QDate &last)
{
    query.close();
    query.setSql(sql);
    query.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
    query.paramByName(QStringLiteral("CODIGO_REPRESENTANTE")).setAsFloat(0);
    query.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(first);
    query.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(last);
    // Zero turns the team filter off, to match the baseline, which has no such filter.
    query.paramByName(QStringLiteral("filtrar_equipe")).setAsInteger(0);
    // The clocks start only after the SQL and the parameters are set, so the time is that of
    // open() alone.
    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::cpuSeconds();
    query.open();
    // Values in braces are evaluated from left to right, so both clocks are read before the record
    // count is asked for.
    return {timer.nsecsElapsed() / 1e6, (bench::cpuSeconds() - cpu) * 1000, query.recordCount(), Totals()};
}

// The detail statement in a new session, whose page cache is empty: every page it needs is
// read from the file (from the system's cache, warm after the first run), which is where the
// pages' checksums are checked. Alternately with the checks on and off, on the same file.
struct ChecksumCost
{
    // Median milliseconds with the checks on and off. Both stay 0 when the measurement is skipped,
    // and main recognises a skipped one by that.
    double on = 0, off = 0;
    // Whether the file carries page checksums at all; without them the two times do not show the
    // cost of checking, and main adds a note to its output.
    bool withChecksums = false;
};

ChecksumCost checksumCost(const QString &file, const QDate &first, const QDate &last, int runs)
{
    std::vector<double> on, off;
    // Twice as many passes as runs, even ones with checks and odd ones without: for 5 runs, passes
    // 0, 2, 4, 6 and 8 check. Taking turns spreads any drift of the machine over both sides
    // instead of loading it on one.
    for (int i = 0; i < 2 * runs; ++i) {
        const bool verifying = i % 2 == 0;
        // Set before the session opens, so that all pages this session reads are handled in the
        // same mode.
        server::checksumvfs::setVerifying(verifying);
        // The session and its query live for one pass only. Moving them out of the loop would keep
        // the page cache filled, and later passes would no longer read the pages from the file.
        // The query is declared second and so is destroyed before its session.
        db::Database session;
        session.setDatabaseName(QStringLiteral("Sessao_Nova"));
        session.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=DEMO")});
        session.open();
        db::Query query;
        query.setDatabaseName(QStringLiteral("Sessao_Nova"));
        query.setSql(ven111::qRelatorioSql());
        query.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(1);
        query.paramByName(QStringLiteral("CODIGO_REPRESENTANTE")).setAsFloat(0);
        query.paramByName(QStringLiteral("DATA_INICIAL")).setAsDate(first);
        query.paramByName(QStringLiteral("DATA_FINAL")).setAsDate(last);
        query.paramByName(QStringLiteral("filtrar_equipe")).setAsInteger(0);
        // Opening the session and setting the parameters is left out of the time; only the
        // statement's open is measured.
        QElapsedTimer timer;
        timer.start();
        query.open();
        (verifying ? on : off).push_back(timer.nsecsElapsed() / 1e6);
    }
    // The last pass is an odd one and leaves the checks off. The switch outlives the sessions, so
    // without this line whatever is measured next would run unchecked.
    server::checksumvfs::setVerifying(true);
    // The timed sessions are gone by now, so a connection is opened just to ask its SQLite handle
    // whether the file has checksums.
    const auto connection = server::EmbeddedConnection::openAdministrator(file);
    return {median(on), median(off), server::checksumvfs::hasChecksums(connection->sqliteHandle())};
}

// The detail statement as the server translates it, and SQLite's plan for it and for the
// baseline: to see where the two part.
int printPlans(const QString &file)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    // The registered functions are given a pointer to this state, so it has to outlive the
    // connection. As a local it lasts until after the close below.
    server::SessionState state;
    // SQLite resolves function and table names when it prepares a statement, even for EXPLAIN
    // QUERY PLAN. The functions and the session tables must therefore exist before the translated
    // statement is prepared on this plain connection.
    server::registerOracleFunctions(db, &state);
    server::registerPackageFunctions(db, &state);
    server::createSessionTables(db);
    const QByteArray translated = server::translate(ven111::qRelatorioSql().join(QLatin1Char('\n')),
                                                    server::EmbeddedDialect::instance())
                                      .sql.toUtf8();
    std::printf("-- translated detail statement\n%s\n", translated.constData());
    for (const QByteArray &sql : {translated, QByteArray(baselineDetail)}) {
        std::printf("-- plan of the %s\n", sql == translated ? "translated statement" : "baseline");
        // The parameters stay unbound, because EXPLAIN QUERY PLAN describes the statement without
        // running it.
        sqlite3_stmt *stmt = prepare(db, QByteArray("EXPLAIN QUERY PLAN " + sql).constData());
        // Column 0 is the step's id, column 1 the id of its parent and column 3 the description.
        // The parent ids let a reader rebuild the tree from the flat lines.
        while (sqlite3_step(stmt) == SQLITE_ROW)
            std::printf("%d %d %s\n", sqlite3_column_int(stmt, 0), sqlite3_column_int(stmt, 1),
                        reinterpret_cast<const char *>(sqlite3_column_text(stmt, 3)));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return 0;
}

// The report statement in a new session, translated with or without grouping on keys: its
// times and the totals of its columns.
struct RewriteRun
{
    std::vector<double> ms;
    // Taken from the first run only; the later runs just add their times.
    Totals totals;
};

RewriteRun withoutGroupByOnKeys(const QString &file, const QDate &first, const QDate &last, int runs)
{
    // The switch takes effect when a statement is translated, so it is turned before the new
    // session sees the statement. The session has a name of its own, so it does not share the one
    // main uses, where the statement was already translated with grouping on keys.
    server::setGroupByOnKeys(false);
    db::Database session;
    session.setDatabaseName(QStringLiteral("Sem_Agrupar_Chaves"));
    session.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=DEMO")});
    session.open();
    db::Query query;
    query.setDatabaseName(QStringLiteral("Sem_Agrupar_Chaves"));
    RewriteRun out;
    for (int i = 0; i < runs; ++i) {
        out.ms.push_back(viaDataLayer(query, ven111::qRelatorioSql(), first, last).ms);
        // Read while the first run's result is still open, since the next viaDataLayer() call
        // closes it. The time of that run has already been taken.
        if (i == 0)
            out.totals = totalsOf(query);
    }
    // Back to the normal state: main goes on to the next database, whose sessions must translate
    // with grouping on keys again.
    server::setGroupByOnKeys(true);
    return out;
}

// What the DuckDB baseline (bench/duckdb-baseline.mjs) measured in the same run, by database
// and period: one JSON object a line.
struct DuckDbResult
{
    // Fields missing from the JSON object read as 0 or as an empty text. A missing row count then
    // shows up in main as a difference, unless the report has no rows either.
    double ms = 0, cpuMs = 0;
    int rows = 0;
    QString version;
    std::vector<double> totals; // numeric columns, in the statement's order; NaN for texts
};

// Returns the results keyed by database name and number of months, such as "demo/1". main builds
// its key in the same way, and the two must stay alike for a result to be found.
QHash<QString, DuckDbResult> readDuckDbResults(const QString &path)
{
    QHash<QString, DuckDbResult> out;
    QFile file(path);
    // An empty path, which is what an unset environment variable gives, or a file that cannot be
    // opened yields an empty table; main then leaves the DuckDB comparison out.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        // Blank lines, such as the one after the last newline, and lines that are not a JSON
        // object parse to an empty object and are skipped.
        if (o.isEmpty())
            continue;
        DuckDbResult r;
        r.ms = o.value(QLatin1String("ms")).toDouble();
        r.cpuMs = o.value(QLatin1String("cpuMs")).toDouble();
        r.rows = o.value(QLatin1String("rows")).toInt();
        r.version = o.value(QLatin1String("version")).toString();
        // Entries that are not numbers are kept as NaN instead of being dropped, so that a
        // position in this list is still the position of the column in the statement.
        for (const QJsonValue &v : o.value(QLatin1String("totals")).toArray())
            r.totals.push_back(v.isDouble() ? v.toDouble() : std::nan(""));
        // A later line for the same database and period replaces an earlier one.
        out.insert(o.value(QLatin1String("database")).toString() + QLatin1Char('/') +
                       QString::number(o.value(QLatin1String("months")).toInt()),
                   r);
    }
    return out;
}

} // namespace

// Returns 0 when every comparison agreed, 1 when a database is missing or two results differ, and
// 2 for wrong arguments. A ratio above its printed target does not change the exit code.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList files = app.arguments().mid(1);
    // The two printing modes are recognised only as the first argument with the exact number of
    // arguments, and they return before the driver is installed, since neither opens a session of
    // the data layer.
    if (files.size() == 2 && files[0] == QLatin1String("--plan"))
        return printPlans(files[1]);
    if (files.size() == 1 && files[0] == QLatin1String("--print-baseline")) {
        std::fputs(baselineDetail, stdout);
        return 0;
    }
    int months = 1;
    bool checksums = true;
    // Options are taken from the front until the first name without dashes. The number of months
    // is kept within 1 to 36: "--months 50" gives 36, and "--months abc", which converts to 0,
    // gives 1. An unknown option, or "--months" with nothing after it, empties the list and so
    // leads to the usage text.
    while (!files.isEmpty() && files.front().startsWith(QLatin1String("--"))) {
        const QString option = files.takeFirst();
        if (option == QLatin1String("--months") && !files.isEmpty())
            months = std::clamp(files.takeFirst().toInt(), 1, 36);
        else if (option == QLatin1String("--no-checksums"))
            checksums = false;
        else
            files.clear();
    }
    if (files.isEmpty()) {
        std::fputs(
            "Usage: bench_ven111query [--months N] [--no-checksums] DATABASE...\n"
            "       bench_ven111query --plan DATABASE\n"
            "       bench_ven111query --print-baseline\n"
            "Runs the VEN111 statements for user DEMO, company 1, the last month of data (the last N\n"
            "months), with and without grouping on keys, against the same work in SQLite's dialect\n"
            "and, where VEN111_BENCH_DUCKDB names the results of bench/duckdb-baseline.mjs, DuckDB's;\n"
            "with --plan prints the translated detail statement and SQLite's plans for it and the\n"
            "baseline; --print-baseline prints the baseline statement.\n",
            stderr);
        return 2;
    }
    const QHash<QString, DuckDbResult> duckdb =
        readDuckDbResults(qEnvironmentVariable("VEN111_BENCH_DUCKDB"));
    // Done before the first session is opened, because the sessions below reach the embedded
    // server through this driver.
    server::EmbeddedDriver::install();
    constexpr int runs = bench::Runs;
    std::printf("%-16s %9s %8s %9s %9s %9s %9s %7s %7s %6s %9s\n", "database", "items", "rows in", "front ms",
                "cpu ms", "sqlite ms", "cpu ms", "ratio", "cpu", "rows", "summ. ms");
    // The figures of one database, kept until all have been measured, because the growth line and
    // the SUMMARY lines are printed at the end. A failure on any database returns before that, so
    // no SUMMARY line appears for the earlier ones either.
    struct Result
    {
        QString name;
        qint64 items, in;
        double front, frontCpu, base, baseCpu;
        int columns;
        double checked, unchecked; // the detail statement in a new session, page checksums on / off
        double without;            // the statement without grouping on keys
        // Empty when no DuckDB result was given for this database and period.
        std::optional<DuckDbResult> duck;
    };
    std::vector<Result> results;
    for (const QString &file : files) {
        if (!QFileInfo::exists(file)) {
            std::fprintf(stderr, "%s: no such database (make it with erpdb init FILE --demo --scale N)\n",
                         qPrintable(file));
            return 1;
        }
        db::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=DEMO")});
        db::Query query;
        query.setDatabaseName(QStringLiteral("Data_Base"));

        // Gives the number of invoice items in the whole file and the latest invoicing date, from
        // which the period is counted back. The period thus follows the data and not today's date.
        query.setSql(
            QStringLiteral("select count(*), max(data_faturamento) from kavra_ven.item_saida_produto isp, "
                           "kavra_mat.nota_saida ns, kavra_ven.pedido pd where ns.sequencial_nota_saida = "
                           "isp.sequencial_nota_saida and pd.sequencial_pedido = ns.sequencial_pedido"));
        query.open();
        const qint64 items = qint64(query.field(0).asFloat());
        const QDate last = query.field(1).asDateTime().date();
        // Both ends are included by the statements' BETWEEN. Where the earlier month is shorter,
        // addMonths takes its last day: one month back from 31 March 2023 is 28 February 2023.
        const QDate first = last.addMonths(-months);
        const qint64 in = rowsIn(file, first, last, QByteArrayLiteral("DEMO"));
        QString name = QFileInfo(file).completeBaseName();
        if (months > 1)
            name += QStringLiteral(", %1 months").arg(months);

        sqlite3 *baseDb = openBaseline(file);
        std::vector<double> front, frontCpu, base, baseCpu, summary;
        // Assigned in the first run, then used as the reference for each baseline run, for the run
        // without grouping on keys and for DuckDB.
        Totals frontTotals;
        QStringList columns;
        int rowsOut = 0;
        // The two sides take turns within each run, so that a slow spell of the machine touches
        // both and not just one.
        for (int i = 0; i < runs; ++i) {
            // The front has to go first: its first result supplies the column flags without which
            // the baseline could not add up its columns.
            const Measure f = viaDataLayer(query, ven111::qRelatorioSql(), first, last);
            if (i == 0) {
                frontTotals = totalsOf(query);
                for (int c = 0; c < query.fieldCount(); ++c)
                    columns << query.field(c).fieldName();
            }
            const Measure b = baseline(baseDb, first, last, QByteArrayLiteral("DEMO"), frontTotals.numeric);
            front.push_back(f.ms);
            frontCpu.push_back(f.cpuMs);
            base.push_back(b.ms);
            baseCpu.push_back(b.cpuMs);
            rowsOut = f.rows;
            // The row counts are compared first, because totals alone could agree when a row of
            // zeros is missing.
            if (f.rows != b.rows) {
                std::fprintf(stderr, "%s: the baseline returned %d rows, the report statement %d\n",
                             qPrintable(file), b.rows, f.rows);
                return 1;
            }
            const QStringList differ = differences(frontTotals, b.totals, columns);
            if (!differ.isEmpty()) {
                std::fprintf(stderr,
                             "%s: the report statement's column totals differ from the baseline's "
                             "(report / baseline): %s\n",
                             qPrintable(file), qPrintable(differ.join(QStringLiteral("; "))));
                return 1;
            }
            // The summary statement reuses the query, which closes the detail result; the detail's
            // totals and field names must have been read before this point. Only its time is kept,
            // as the baseline has no counterpart for it.
            summary.push_back(viaDataLayer(query, ven111::qResumoSql(), first, last).ms);
        }
        sqlite3_close(baseDb);
        std::printf("%-16s %9lld %8lld %9.1f %9.1f %9.1f %9.1f %6.2fx %6.2fx %6d %9.1f\n", qPrintable(name),
                    items, in, median(front), median(frontCpu), median(base), median(baseCpu),
                    median(front) / median(base), median(frontCpu) / median(baseCpu), rowsOut,
                    median(summary));
        QStringList numbers;
        for (size_t c = 0; c < frontTotals.numeric.size(); ++c) {
            // Only numeric totals are printed; the texts were compared too, but their checksums
            // would mean nothing to a reader.
            if (frontTotals.numeric[c])
                numbers << QStringLiteral("%1 %2")
                               .arg(columns.value(qsizetype(c)))
                               .arg(frontTotals.numbers[c].value(), 0, 'f', 3);
        }
        std::printf("%-16s column totals equal to the baseline's in all %zu columns: %s\n", "",
                    frontTotals.numeric.size(), qPrintable(numbers.join(QStringLiteral(", "))));
        ChecksumCost checks;
        if (checksums) {
            checks = checksumCost(file, first, last, runs);
            std::printf("%-16s in a new session: %.1f ms with the page checksums checked, %.1f ms without "
                        "(%.2fx)%s\n",
                        "", checks.on, checks.off, checks.on / checks.off,
                        checks.withChecksums ? "" : "; this file has no page checksums (erpdb upgrade FILE)");
        }
        // The same statement translated as written, grouped on every column: the same rows
        // and totals, names included, in more time.
        const RewriteRun without = withoutGroupByOnKeys(file, first, last, runs);
        // Here "front" is the statement with grouping on keys and "baseline" the one without,
        // hence the order of the labels in the message.
        const QStringList changed = differences(frontTotals, without.totals, columns);
        if (!changed.isEmpty()) {
            std::fprintf(
                stderr,
                "%s: the column totals differ with and without grouping on keys (with / without): %s\n",
                qPrintable(file), qPrintable(changed.join(QStringLiteral("; "))));
            return 1;
        }
        // Below 1 means that grouping on keys saves time: 300 ms with it against 600 ms without
        // prints 0.50x.
        std::printf("%-16s without grouping on keys: %.1f ms (%.2fx the time with it); totals of all %zu "
                    "columns equal with and without\n",
                    "", median(without.ms), median(front) / median(without.ms), frontTotals.numeric.size());
        std::optional<DuckDbResult> duck;
        // The plain file name is used here, without the ", N months" that the printed name may
        // carry, since the period is the second part of the key.
        const QString key = QFileInfo(file).completeBaseName() + QLatin1Char('/') + QString::number(months);
        if (duckdb.contains(key)) {
            duck = duckdb.value(key);
            QStringList differ;
            for (size_t c = 0, n = 0; c < frontTotals.numeric.size(); ++c) {
                if (!frontTotals.numeric[c])
                    continue;
                // The list is indexed by the column's position among all columns, texts included.
                // A list that is too short gives NaN for the columns it lacks.
                const double d = c < duck->totals.size() ? duck->totals[c] : std::nan("");
                ++n;
                // Written as a negated "at most", so that NaN, for which every comparison is
                // false, counts as a difference. A plain "greater than 0.01" would let a missing
                // total pass as equal.
                if (!(std::fabs(frontTotals.numbers[c].value() - d) <= 0.01))
                    differ << QStringLiteral("%1: %2 / %3")
                                  .arg(columns.value(qsizetype(c)))
                                  .arg(frontTotals.numbers[c].value(), 0, 'f', 4)
                                  .arg(d, 0, 'f', 4);
            }
            if (duck->rows != rowsOut || !differ.isEmpty()) {
                std::fprintf(stderr, "%s: DuckDB's rows (%d) or totals differ from the report's (%d): %s\n",
                             qPrintable(file), duck->rows, rowsOut,
                             qPrintable(differ.join(QStringLiteral("; "))));
                return 1;
            }
            std::printf(
                "%-16s DuckDB %s, one thread, the baseline statement: %.1f ms (CPU %.1f ms); the report "
                "statement takes %.2fx its time (%.2fx CPU); rows and numeric totals equal\n",
                "", qPrintable(duck->version), duck->ms, duck->cpuMs, median(front) / duck->ms,
                median(frontCpu) / duck->cpuMs);
        }
        // The values are given by position, so their order must follow the members of Result;
        // several neighbours are plain doubles, and swapping two of them would still compile.
        results.push_back({name, items, in, median(front), median(frontCpu), median(base), median(baseCpu),
                           int(frontTotals.numeric.size()), checks.on, checks.off, median(without.ms), duck});
    }
    std::printf(
        "(medians of %d runs; ms are wall time, cpu ms the process's user + system time over the same "
        "span; ratio and cpu: the report statement's time over the baseline's; rows in: invoice items "
        "and receipts of the period before grouping; the baseline reads every value of every row, as "
        "the data layer does, and both sides' column totals are compared)\n",
        runs);
    // Compares the first and the last database in the order given, so it reads as growth when the
    // files are listed from small to large. Rows up x10.0 with a front time up x12.0 would mean
    // the report grows faster than its input.
    if (results.size() > 1) {
        const Result &a = results.front(), &b = results.back();
        std::printf("growth %s -> %s: rows in x%.1f, front time x%.1f, SQLite time x%.1f\n",
                    qPrintable(a.name), qPrintable(b.name), double(b.in) / double(a.in), b.front / a.front,
                    b.base / a.base);
    }
    // The lines starting with SUMMARY separate their fields with a bar: what was measured, the
    // value, what it is held against, the ratio and the target. The limit of 1000 ms is added only
    // for the last database, found by its address, and only for a period of one month.
    for (const Result &r : results)
        std::printf(
            "SUMMARY|Statement, %s (%lld rows in; medians of %d; totals of all %d columns equal)|%.0f ms "
            "(CPU %.0f ms)|%.0f ms (CPU %.0f ms)|%.2fx wall, %.2fx CPU|<=1.2x%s\n",
            qPrintable(r.name), r.in, runs, r.columns, r.front, r.frontCpu, r.base, r.baseCpu,
            r.front / r.base, r.frontCpu / r.baseCpu,
            &r == &results.back() && months == 1 ? ", <1000 ms" : "");
    for (const Result &r : results)
        std::printf("SUMMARY|Grouping on keys, %s (the statement as written; medians of %d; totals of all %d "
                    "columns equal)|%.0f ms with|%.0f ms without|%.2fx wall|-\n",
                    qPrintable(r.name), runs, r.columns, r.front, r.without, r.front / r.without);
    // Printed only for databases that had a DuckDB result; the others are passed over.
    for (const Result &r : results)
        if (r.duck)
            std::printf(
                "SUMMARY|Statement vs DuckDB %s one thread, %s (%lld rows in; medians of %d; rows and "
                "numeric totals equal)|%.0f ms (CPU %.0f ms)|%.0f ms (CPU %.0f ms)|%.2fx wall, %.2fx "
                "CPU|<=2x\n",
                qPrintable(r.duck->version), qPrintable(r.name), r.in, runs, r.front, r.frontCpu, r.duck->ms,
                r.duck->cpuMs, r.front / r.duck->ms, r.frontCpu / r.duck->cpuMs);
    // A time of 0 means the checksum measurement was skipped with --no-checksums, and dividing the
    // two zeros would print no usable ratio.
    for (const Result &r : results)
        if (r.checked > 0)
            std::printf(
                "SUMMARY|Page checksums, %s (detail statement in a new session; medians of %d)|%.0f ms "
                "checked|%.0f ms unchecked|%.2fx wall|-\n",
                qPrintable(r.name), runs, r.checked, r.unchecked, r.checked / r.unchecked);
    return 0;
}
