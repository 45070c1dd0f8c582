// SPDX-License-Identifier: MIT
// .xlsx export of a 16-column query through the print form's spreadsheet writer
// (exporting::XlsxQueryExport, the whole of TF_Print_Form5::exportar_excel2's work but its
// closing question), against libxlsxwriter writing the same values in a plain loop, in its
// default mode and in its constant-memory mode. Both sides start from the open query and time
// reading its fields as well as writing them. The export writes in constant-memory mode, so
// the summary's ratio is the one to that baseline. Every case runs three times, each in a child
// process of its own; memory is reported as the peak while exporting and as what the export
// added to the resident size the open query already had.
//
//   bench_xlsxexport DATABASE [ROWS]     makes DATABASE when missing (default 200000 rows)
//   bench_xlsxexport --case front|lxw|lxw-cm DATABASE FILE
#include "benchsupport.h"
#include "generatedtable.h"

#include "export/xlsxqueryexport.h"

#include "db/database.h"
#include "db/query.h"
#include "sqlite/embeddeddriver.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char tableDdl[] = R"(CREATE TABLE "KAVRA.BENCH_EXPORTACAO" (
    ID NUMBER, CODIGO_EMPRESA NUMBER, CODIGO_REPRESENTANTE NUMBER, NOME_REPRESENTANTE VARCHAR2(100),
    EQUIPE VARCHAR2(60), DATA_FATURAMENTO DATE, DATA_LIQUIDACAO DATE, QUANTIDADE NUMBER, PESO NUMBER,
    VALOR NUMBER, ALIQUOTA NUMBER, COMISSAO NUMBER, UF VARCHAR2(2), CIDADE VARCHAR2(60),
    SITUACAO CHAR(1), OBSERVACAO VARCHAR2(200)))";

// A database of the server's schema with one more table of `rows` rows: numbers, texts
// (some repeated, one different in every row) and dates, as a report query returns them.
void makeDatabase(const QString &file, qint64 rows)
{
    bench::GeneratedTable table("bench_xlsxexport", file, tableDdl,
                                R"(INSERT INTO "KAVRA.BENCH_EXPORTACAO" VALUES
                                    (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16))");
    sqlite3_stmt *insert = table.row();
    const char *const ufs[] = {"SP", "RJ", "MG", "PR", "SC", "RS", "BA", "GO"};
    const char *const cidades[] = {"São Paulo",     "Rio de Janeiro", "Belo Horizonte", "Curitiba",
                                   "Florianópolis", "Porto Alegre",   "Salvador",       "Goiânia"};
    const QDateTime start(QDate(2026, 1, 1), QTime(0, 0));
    for (qint64 i = 0; i < rows; ++i) {
        const int agent = int(i % 2000);
        const QByteArray nome = QStringLiteral("%1 Representações Comerciais Ltda").arg(agent + 1).toUtf8();
        const QByteArray equipe = QStringLiteral("Equipe %1").arg(agent / 50 + 1).toUtf8();
        const QByteArray faturamento =
            start.addDays(i % 365).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
        const QByteArray liquidacao = start.addDays(i % 365 + 30)
                                          .addSecs(i % 86400)
                                          .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                          .toUtf8();
        const QByteArray observacao =
            QStringLiteral("Pedido %1 faturado na nota %2").arg(i + 1).arg(i * 7 + 3).toUtf8();
        sqlite3_bind_int64(insert, 1, i + 1);
        sqlite3_bind_int(insert, 2, int(i % 4) + 1);
        sqlite3_bind_int(insert, 3, agent + 1);
        sqlite3_bind_text(insert, 4, nome.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, equipe.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, faturamento.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 7, liquidacao.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(insert, 8, double(i % 977) + 0.25);
        sqlite3_bind_double(insert, 9, double(i % 1543) * 1.125);
        sqlite3_bind_double(insert, 10, double(i % 100003) / 7.0);
        sqlite3_bind_double(insert, 11, 1.0 + double(i % 8) * 0.5);
        sqlite3_bind_double(insert, 12, double(i % 100003) / 7.0 * 0.03);
        sqlite3_bind_text(insert, 13, ufs[i % 8], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 14, cidades[i % 8], -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 15, i % 10 == 0 ? "C" : "N", -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 16, observacao.constData(), -1, SQLITE_TRANSIENT);
        table.insertRow();
    }
    table.finish();
}

void openQuery(db::Database &database, db::Query &query, const QString &file)
{
    database.setDatabaseName(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=DEMO")});
    query.setDatabaseName(QStringLiteral("Data_Base"));
    query.setSql(QStringLiteral("select * from kavra.bench_exportacao order by id"));
    query.open();
}

// `rssBefore` from bench::resetPeakRss() just before the export; the export's peak when it could
// be counted apart (0 if not).
void printFigures(double seconds, double cpuSeconds, qint64 rows, int columns, long rssBefore, bool peakReset,
                  const QString &file)
{
    std::printf("seconds=%.3f cpu_seconds=%.3f rows=%lld columns=%d rss_before_kb=%ld export_peak_kb=%ld "
                "bytes=%lld\n",
                seconds, cpuSeconds, rows, columns, rssBefore, peakReset ? bench::peakRssKb() : 0L,
                QFileInfo(file).size());
}

int runFront(const QString &database, const QString &file)
{
    server::EmbeddedDriver::install();
    db::Database db;
    db::Query query;
    openQuery(db, query, database);
    bool peakReset = false;
    const long rssBefore = bench::resetPeakRss(peakReset);
    exporting::XlsxQueryExport exporter;
    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::cpuSeconds();
    exporter.write(query, file);
    printFigures(timer.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu, query.recordCount(),
                 query.fieldCount(), rssBefore, peakReset, file);
    return 0;
}

// The same values written in a plain loop, read from the open query as they are written:
// numbers as numbers, dates as dates, the rest as text, as the export decides by field type.
int runLibxlsxwriter(const QString &database, const QString &file, bool constantMemory)
{
    server::EmbeddedDriver::install();
    db::Database db;
    db::Query query;
    openQuery(db, query, database);
    const qint64 rows = query.recordCount();
    const int columns = query.fieldCount();
    bool peakReset = false;
    const long rssBefore = bench::resetPeakRss(peakReset);
    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::cpuSeconds();
    lxw_workbook_options options{};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    const QByteArray tmp = QDir::tempPath().toUtf8();
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *workbook = workbook_new_opt(file.toUtf8().constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "Relatório");
    workbook_add_worksheet(workbook, nullptr);
    lxw_format *dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
    for (int c = 0; c < columns; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), query.field(c).displayLabel().toUtf8().constData(),
                               nullptr);
    lxw_row_t r = 1;
    for (query.first(); !query.eof(); query.next(), ++r) {
        for (int c = 0; c < columns; ++c) {
            const db::Field &field = query.field(c);
            switch (field.type()) {
            case db::FieldType::Float:
            case db::FieldType::Integer:
                worksheet_write_number(sheet, r, lxw_col_t(c), field.asFloat(), nullptr);
                break;
            case db::FieldType::DateTime: {
                const QDateTime d = field.asDateTime();
                lxw_datetime when{d.date().year(), d.date().month(),  d.date().day(),
                                  d.time().hour(), d.time().minute(), double(d.time().second())};
                worksheet_write_datetime(sheet, r, lxw_col_t(c), &when, dateTime);
                break;
            }
            default:
                worksheet_write_string(sheet, r, lxw_col_t(c), field.asString().toUtf8().constData(),
                                       nullptr);
                break;
            }
        }
    }
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::fputs("bench_xlsxexport: libxlsxwriter could not write the workbook\n", stderr);
        return 1;
    }
    printFigures(timer.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu, rows, columns, rssBefore, peakReset,
                 file);
    return 0;
}

struct Case
{
    const char *kind;
    const char *label;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--case")) {
        if (args[2] == QLatin1String("front"))
            return runFront(args[3], args[4]);
        if (args[2] == QLatin1String("lxw"))
            return runLibxlsxwriter(args[3], args[4], false);
        if (args[2] == QLatin1String("lxw-cm"))
            return runLibxlsxwriter(args[3], args[4], true);
        return 2;
    }
    if (args.size() < 2 || args.size() > 3) {
        std::fputs("Usage: bench_xlsxexport DATABASE [ROWS]\n", stderr);
        return 2;
    }
    const QString database = args[1];
    const qint64 rows = args.size() == 3 ? args[2].toLongLong() : 200000;
    bench::ensureDatabase(database, rows, makeDatabase);

    const QString self = QFileInfo(args[0]).absoluteFilePath();
    const QString dir = QDir::tempPath() + QStringLiteral("/ven111-bench-xlsx");
    QDir().mkpath(dir);
    const Case cases[] = {{"front", "XlsxQueryExport::write"},
                          {"lxw", "libxlsxwriter"},
                          {"lxw-cm", "libxlsxwriter, constant memory"}};
    struct Result
    {
        double seconds, cellsPerSecond, cellsPerCpuSecond, peakMb, addedMb, fileMb;
    };
    std::vector<Result> results;
    std::printf("%-32s %9s %9s %9s %12s %12s %9s %10s %9s\n", "writer", "rows", "seconds", "cpu s", "cells/s",
                "cells/cpu s", "peak MB", "added MB", "file MB");
    for (const Case &c : cases) {
        const QString file = dir + QStringLiteral("/%1.xlsx").arg(QLatin1String(c.kind));
        bench::RepeatedRun runs;
        if (!runs.run(self, {QStringLiteral("--case"), QLatin1String(c.kind), database, file})) {
            std::fprintf(stderr, "bench_xlsxexport: the %s case failed (exit %d)\n", c.kind, runs.exitCode());
            return 1;
        }
        const double seconds = runs.median(QStringLiteral("seconds"));
        const double cpu = runs.median(QStringLiteral("cpu_seconds"));
        const double cells = runs.median(QStringLiteral("rows")) * runs.median(QStringLiteral("columns"));
        const double peakMb = runs.peakMb(QStringLiteral("export_peak_kb"));
        const Result r{seconds,
                       cells / seconds,
                       cells / cpu,
                       peakMb,
                       peakMb - runs.median(QStringLiteral("rss_before_kb")) / 1024,
                       runs.median(QStringLiteral("bytes")) / 1048576};
        results.push_back(r);
        std::printf("%-32s %9.0f %9.2f %9.2f %12.0f %12.0f %9.1f %10.1f %9.1f\n", c.label,
                    runs.median(QStringLiteral("rows")), r.seconds, cpu, r.cellsPerSecond,
                    r.cellsPerCpuSecond, r.peakMb, r.addedMb, r.fileMb);
        QFile::remove(file);
    }
    std::printf(
        "(medians of %d runs, each in a fresh process; seconds are wall time, cpu s the process's user + "
        "system time over the same span, both threads of the export included)\n",
        bench::Runs);
    std::printf(
        "ratio of cells/s: %.2fx of libxlsxwriter (default mode), %.2fx of its constant-memory mode; on "
        "CPU time %.2fx and %.2fx\n",
        results[0].cellsPerSecond / results[1].cellsPerSecond,
        results[0].cellsPerSecond / results[2].cellsPerSecond,
        results[0].cellsPerCpuSecond / results[1].cellsPerCpuSecond,
        results[0].cellsPerCpuSecond / results[2].cellsPerCpuSecond);
    std::printf(
        "SUMMARY|xlsx export, %lld x 16 cells (medians of %d)|%.0f cells/s (%.0f a CPU second), +%.0f MB "
        "(peak %.0f MB)|%.0f cells/s, +%.0f MB (default); %.0f cells/s (%.0f a CPU second), +%.0f MB "
        "(constant memory)|%.2fx wall, %.2fx CPU of constant memory (%.2fx wall of default)|>=0.8x same "
        "mode, <50 MB\n",
        rows, bench::Runs, results[0].cellsPerSecond, results[0].cellsPerCpuSecond, results[0].addedMb,
        results[0].peakMb, results[1].cellsPerSecond, results[1].addedMb, results[2].cellsPerSecond,
        results[2].cellsPerCpuSecond, results[2].addedMb,
        results[0].cellsPerSecond / results[2].cellsPerSecond,
        results[0].cellsPerCpuSecond / results[2].cellsPerCpuSecond,
        results[0].cellsPerSecond / results[1].cellsPerSecond);
    return 0;
}
