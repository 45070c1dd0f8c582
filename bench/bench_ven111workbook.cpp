// SPDX-License-Identifier: MIT
// VEN111's workbook (ven111::Planilha: sheets "VEN111" and "Resumo", subtotal formulas with
// their values, outline levels, formats, fitted widths) written from an open query of the
// report's detail columns, against libxlsxwriter writing the same cells, formulas, values,
// formats and outline levels in a plain loop, in the same constant-memory mode. Both sides
// start from the open queries and time reading their fields as well as writing. Every case
// runs three times, each in a child process of its own; memory is reported as the peak while
// exporting and as what the export added to the resident size the open queries already had.
//
//   bench_ven111workbook DATABASE [ROWS]     makes DATABASE when missing (default 100000 rows)
//   bench_ven111workbook --case planilha|lxw DATABASE FILE
#include "benchsupport.h"
#include "generatedtable.h"

#include "ven111planilha.h"

#include "core/sum.h"
#include "db/database.h"
#include "db/query.h"
#include "sqlite/embeddeddriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const char tableDdl[] = R"(CREATE TABLE "KAVRA.BENCH_VEN111" (
    ID NUMBER, ID_EQUIPE_VENDA VARCHAR2(10), EQUIPE VARCHAR2(60), AGENTE VARCHAR2(100),
    QUANTIDADE_FATURADO NUMBER, PESO_FATURADO NUMBER, VALOR_FATURADO NUMBER,
    QUANTIDADE_RECEBIDO NUMBER, PESO_RECEBIDO NUMBER, VALOR_RECEBIDO NUMBER,
    NUMERO_TABELA NUMBER, ALIQUOTA_COMISSAO NUMBER, VALOR_COMISSAO NUMBER))";

// Four rates per agent, 25 agents per team, as a large month of the report looks.
constexpr int ratesPerAgent = 4;
constexpr int agentsPerTeam = 25;

double amount(qint64 row, int column)
{
    quint64 x = quint64(row) * 6364136223846793005ULL + quint64(column) * 1442695040888963407ULL;
    x ^= x >> 29;
    return double(x % 10000000) / 100.0;
}

void makeDatabase(const QString &file, qint64 rows)
{
    bench::GeneratedTable table("bench_ven111workbook", file, tableDdl,
                                R"(INSERT INTO "KAVRA.BENCH_VEN111" VALUES
                                    (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13))");
    sqlite3_stmt *insert = table.row();
    for (qint64 i = 0; i < rows; ++i) {
        const qint64 agent = i / ratesPerAgent;
        const qint64 team = agent / agentsPerTeam;
        const QByteArray id = QByteArray::number(team + 1);
        const QByteArray equipe = QStringLiteral("Equipe de Vendas Regional %1").arg(team + 1).toUtf8();
        const QByteArray agente =
            QStringLiteral("%1 Representações Comerciais %1 Ltda").arg(agent + 1).toUtf8();
        sqlite3_bind_int64(insert, 1, i + 1);
        sqlite3_bind_text(insert, 2, id.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, equipe.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, agente.constData(), -1, SQLITE_TRANSIENT);
        for (int c = 0; c < 6; ++c)
            sqlite3_bind_double(insert, 5 + c, amount(i, c));
        sqlite3_bind_int(insert, 11, int(i % 4) + 1);
        sqlite3_bind_double(insert, 12, 1.0 + double(i % ratesPerAgent) * 0.5);
        sqlite3_bind_double(insert, 13, amount(i, 7) * 0.02);
        table.insertRow();
    }
    table.finish();
}

struct Queries
{
    db::Database database;
    db::Query relatorio;
    db::Query resumo;

    explicit Queries(const QString &file)
    {
        database.setDatabaseName(QStringLiteral("Data_Base"));
        database.setParams({QStringLiteral("SERVER NAME=") + file, QStringLiteral("USER NAME=DEMO")});
        relatorio.setDatabaseName(QStringLiteral("Data_Base"));
        relatorio.setSql(QStringLiteral("select * from kavra.bench_ven111 order by id"));
        relatorio.open();
        resumo.setDatabaseName(QStringLiteral("Data_Base"));
        resumo.setSql(QStringLiteral(
            "select numero_tabela, sum(quantidade_faturado) quantidade_faturado, sum(peso_faturado) "
            "peso_faturado, "
            "sum(valor_faturado) valor_faturado, sum(quantidade_recebido) quantidade_recebido, "
            "sum(peso_recebido) peso_recebido, sum(valor_recebido) valor_recebido, "
            "sum(valor_comissao) valor_comissao, sum(valor_comissao) / sum(valor_recebido) * 100 "
            "aliquota_comissao from kavra.bench_ven111 group by numero_tabela order by 7 desc"));
        resumo.open();
    }
};

void printFigures(double seconds, double cpuSeconds, qint64 rows, long rssBefore, bool peakReset,
                  const QString &file)
{
    std::printf("seconds=%.3f cpu_seconds=%.3f rows=%lld rss_before_kb=%ld export_peak_kb=%ld bytes=%lld\n",
                seconds, cpuSeconds, rows, rssBefore, peakReset ? bench::peakRssKb() : 0L,
                QFileInfo(file).size());
}

int runPlanilha(const QString &database, const QString &file)
{
    server::EmbeddedDriver::install();
    Queries q(database);
    bool peakReset = false;
    const long rssBefore = bench::resetPeakRss(peakReset);
    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::cpuSeconds();
    ven111::CabecalhoPlanilha cabecalho{QStringLiteral("( 01) Empresa de Demonstração S/A"),
                                        QStringLiteral("0 < Todos >"),
                                        QStringLiteral("01/11/2026 a 30/11/2026"),
                                        QStringLiteral("< Todas >"),
                                        QStringLiteral("DEMO"),
                                        QDateTime(QDate(2026, 12, 1), QTime(8, 0))};
    ven111::Planilha::write(q.relatorio, q.resumo, cabecalho, file);
    printFigures(timer.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu, q.relatorio.recordCount(), rssBefore,
                 peakReset, file);
    return 0;
}

// The library alone: the same cells in a plain loop (plain double sums, no width fitting).
int runLibxlsxwriter(const QString &database, const QString &file)
{
    server::EmbeddedDriver::install();
    Queries q(database);
    bool peakReset = false;
    const long rssBefore = bench::resetPeakRss(peakReset);
    QElapsedTimer timer;
    timer.start();
    const double cpu = bench::cpuSeconds();

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray tmp = QDir::tempPath().toUtf8();
    options.tmpdir = const_cast<char *>(tmp.constData());
    lxw_workbook *workbook = workbook_new_opt(file.toUtf8().constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "VEN111");
    lxw_format *formats[3];
    const char *numberFormats[] = {"#,##0.000", "#,##0.00", "0.00%"};
    for (int i = 0; i < 3; ++i) {
        formats[i] = workbook_add_format(workbook);
        format_set_num_format(formats[i], numberFormats[i]);
    }
    const char *const measures[] = {"QUANTIDADE_FATURADO", "PESO_FATURADO", "VALOR_FATURADO",
                                    "QUANTIDADE_RECEBIDO", "PESO_RECEBIDO", "VALOR_RECEBIDO"};
    std::vector<db::Field *> fields;
    for (const char *m : measures)
        fields.push_back(&q.relatorio.fieldByName(QLatin1String(m)));
    db::Field &equipe = q.relatorio.fieldByName(QStringLiteral("EQUIPE"));
    db::Field &idEquipe = q.relatorio.fieldByName(QStringLiteral("ID_EQUIPE_VENDA"));
    db::Field &agente = q.relatorio.fieldByName(QStringLiteral("AGENTE"));
    db::Field &tabela = q.relatorio.fieldByName(QStringLiteral("NUMERO_TABELA"));
    db::Field &aliquota = q.relatorio.fieldByName(QStringLiteral("ALIQUOTA_COMISSAO"));
    db::Field &comissao = q.relatorio.fieldByName(QStringLiteral("VALOR_COMISSAO"));

    lxw_row_t row = 6;
    std::array<double, 7> agentSums{}, teamSums{};
    lxw_row_t agentStart = row, teamStart = row;
    QString currentTeam, currentAgent, teamName, agentName;
    const auto subtotal = [&](std::array<double, 7> &sums, lxw_row_t start, uint8_t level, bool agentRow) {
        lxw_row_col_options o{};
        o.level = level;
        worksheet_set_row_opt(sheet, row, LXW_DEF_ROW_HEIGHT, nullptr, &o);
        worksheet_write_string(sheet, row, 0, teamName.toUtf8().constData(), nullptr);
        if (agentRow)
            worksheet_write_string(sheet, row, 1, agentName.toUtf8().constData(), nullptr);
        const int columns[] = {2, 3, 4, 5, 6, 7, 10};
        for (int i = 0; i < 7; ++i) {
            const char letter = char('A' + columns[i]);
            const QByteArray formula = QStringLiteral("SUBTOTAL(9,%1%2:%1%3)")
                                           .arg(QLatin1Char(letter))
                                           .arg(start + 1)
                                           .arg(row)
                                           .toUtf8();
            worksheet_write_formula_num(sheet, row, lxw_col_t(columns[i]), formula.constData(),
                                        formats[columns[i] == 2 || columns[i] == 5 ? 0 : 1], sums[size_t(i)]);
        }
        worksheet_write_string(sheet, row, 11, agentRow ? "Subtotal do agente" : "Subtotal da equipe",
                               nullptr);
        sums = {};
        ++row;
    };
    bool first = true;
    for (q.relatorio.first(); !q.relatorio.eof(); q.relatorio.next()) {
        const QString team = idEquipe.asString();
        const QString agent = agente.asString();
        if (!first && (team != currentTeam || agent != currentAgent)) {
            subtotal(agentSums, agentStart, 2, true);
            agentStart = row;
        }
        if (!first && team != currentTeam) {
            subtotal(teamSums, teamStart, 1, false);
            teamStart = agentStart = row;
        }
        first = false;
        currentTeam = team;
        currentAgent = agent;
        teamName = equipe.asString();
        agentName = agent;
        lxw_row_col_options o{};
        o.level = 3;
        worksheet_set_row_opt(sheet, row, LXW_DEF_ROW_HEIGHT, nullptr, &o);
        worksheet_write_string(sheet, row, 0, teamName.toUtf8().constData(), nullptr);
        worksheet_write_string(sheet, row, 1, agent.toUtf8().constData(), nullptr);
        for (int i = 0; i < 6; ++i) {
            const double v = fields[size_t(i)]->asFloat();
            worksheet_write_number(sheet, row, lxw_col_t(2 + i), v, formats[i % 3 == 0 ? 0 : 1]);
            agentSums[size_t(i)] += v;
            teamSums[size_t(i)] += v;
        }
        worksheet_write_number(sheet, row, 8, tabela.asFloat(), nullptr);
        worksheet_write_number(sheet, row, 9, aliquota.asFloat() / 100, formats[2]);
        const double c = comissao.asFloat();
        worksheet_write_number(sheet, row, 10, c, formats[1]);
        agentSums[6] += c;
        teamSums[6] += c;
        worksheet_write_string(sheet, row, 11, "Detalhe", nullptr);
        ++row;
    }
    subtotal(agentSums, agentStart, 2, true);
    subtotal(teamSums, teamStart, 1, false);
    worksheet_freeze_panes(sheet, 6, 0);
    worksheet_autofilter(sheet, 5, 0, row - 1, 11);

    lxw_worksheet *resumo = workbook_add_worksheet(workbook, "Resumo");
    lxw_row_t r = 2;
    for (q.resumo.first(); !q.resumo.eof(); q.resumo.next(), ++r)
        for (int c = 0; c < 9; ++c)
            worksheet_write_number(resumo, r, lxw_col_t(c), q.resumo.field(c).asFloat(), formats[1]);
    if (workbook_close(workbook) != LXW_NO_ERROR) {
        std::fputs("bench_ven111workbook: libxlsxwriter could not write the workbook\n", stderr);
        return 1;
    }
    printFigures(timer.nsecsElapsed() / 1e9, bench::cpuSeconds() - cpu, q.relatorio.recordCount(), rssBefore,
                 peakReset, file);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--case")) {
        if (args[2] == QLatin1String("planilha"))
            return runPlanilha(args[3], args[4]);
        if (args[2] == QLatin1String("lxw"))
            return runLibxlsxwriter(args[3], args[4]);
        return 2;
    }
    if (args.size() < 2 || args.size() > 3) {
        std::fputs("Usage: bench_ven111workbook DATABASE [ROWS]\n", stderr);
        return 2;
    }
    const QString database = args[1];
    const qint64 rows = args.size() == 3 ? args[2].toLongLong() : 100000;
    bench::ensureDatabase(database, rows, makeDatabase);

    const QString self = QFileInfo(args[0]).absoluteFilePath();
    const QString dir = QDir::tempPath() + QStringLiteral("/ven111-bench-workbook");
    QDir().mkpath(dir);
    struct Case
    {
        const char *kind;
        const char *label;
    };
    const Case cases[] = {{"planilha", "ven111::Planilha::write"}, {"lxw", "libxlsxwriter, constant memory"}};
    struct Result
    {
        double seconds, cpu, rowsPerSecond, peakMb, addedMb, fileMb;
    };
    std::vector<Result> results;
    std::printf("%-32s %9s %9s %9s %12s %9s %10s %9s\n", "writer", "rows", "seconds", "cpu s", "rows/s",
                "peak MB", "added MB", "file MB");
    for (const Case &c : cases) {
        const QString file = dir + QStringLiteral("/%1.xlsx").arg(QLatin1String(c.kind));
        bench::RepeatedRun runs;
        if (!runs.run(self, {QStringLiteral("--case"), QLatin1String(c.kind), database, file})) {
            std::fprintf(stderr, "bench_ven111workbook: the %s case failed (exit %d)\n", c.kind,
                         runs.exitCode());
            return 1;
        }
        const double seconds = runs.median(QStringLiteral("seconds"));
        const double peakMb = runs.peakMb(QStringLiteral("export_peak_kb"));
        const Result r{seconds,
                       runs.median(QStringLiteral("cpu_seconds")),
                       runs.median(QStringLiteral("rows")) / seconds,
                       peakMb,
                       peakMb - runs.median(QStringLiteral("rss_before_kb")) / 1024,
                       runs.median(QStringLiteral("bytes")) / 1048576};
        results.push_back(r);
        std::printf("%-32s %9.0f %9.2f %9.2f %12.0f %9.1f %10.1f %9.1f\n", c.label,
                    runs.median(QStringLiteral("rows")), r.seconds, r.cpu, r.rowsPerSecond, r.peakMb,
                    r.addedMb, r.fileMb);
        QFile::remove(file);
    }
    std::printf(
        "(medians of %d runs, each in a fresh process; seconds are wall time, cpu s the process's user + "
        "system time over the same span)\n",
        bench::Runs);
    std::printf("ratio of rows/s: %.2fx of libxlsxwriter alone; on CPU time %.2fx\n",
                results[0].rowsPerSecond / results[1].rowsPerSecond, results[1].cpu / results[0].cpu);
    std::printf(
        "SUMMARY|VEN111 workbook, %lld detail rows (medians of %d)|%.0f rows/s (CPU %.2f s), +%.0f MB "
        "(peak %.0f MB)|%.0f rows/s (CPU %.2f s), +%.0f MB (libxlsxwriter alone, constant memory)|%.2fx "
        "wall, %.2fx CPU|<50 MB added\n",
        rows, bench::Runs, results[0].rowsPerSecond, results[0].cpu, results[0].addedMb, results[0].peakMb,
        results[1].rowsPerSecond, results[1].cpu, results[1].addedMb,
        results[0].rowsPerSecond / results[1].rowsPerSecond, results[1].cpu / results[0].cpu);
    return 0;
}
