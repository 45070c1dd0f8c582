// SPDX-License-Identifier: MIT
// Month-end bursting: erp-host writing one PDF per agent for 100 agents from one run of the
// report's statements, against the same host writing the one report with every agent, on
// the same database in the same run. Each case is the whole process (start-up, statements,
// layout, files), three fresh processes each, medians; the ratio is taken on the medians.
//
// The database is the demo at the given scale with company 1's orders and receipts spread
// over 100 agents of their own (codes 1001 to 1100), so that every agent has rows.
#include "benchsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int Agents = 100;

bool runTool(const QString &program, const QStringList &arguments, const QByteArray &input = {})
{
    QProcess process;
    process.start(program, arguments);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "bench_ven111burst: %s failed: %s\n", qPrintable(program),
                     process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The demo at `scale`, dated 15/12/2026, with company 1's orders moved to 100 agents.
bool makeDatabase(const QString &erpdb, const QString &file, int scale)
{
    if (QFile::exists(file))
        return true;
    const QString partial = file + QStringLiteral(".making");
    QFile::remove(partial);
    if (!runTool(erpdb, {QStringLiteral("init"), partial, QStringLiteral("--demo"), QStringLiteral("--scale"),
                         QString::number(scale), QStringLiteral("--seed"), QStringLiteral("1"),
                         QStringLiteral("--today"), QStringLiteral("2026-12-15")}))
        return false;
    QByteArray sql;
    for (int i = 0; i < Agents; ++i) {
        const int code = 1001 + i;
        sql +=
            QStringLiteral("insert into kavra_ven.v_entidade (id_entidade, nome) values (%1, 'Agente %2');\n")
                .arg(20000 + code)
                .arg(code)
                .toUtf8();
        sql += QStringLiteral(
                   "insert into kavra_fin.representante (codigo_representante, razao_social, "
                   "nome_fantasia, id_entidade) values (%1, 'Representante %1 Ltda', 'Rep %1', %2);\n")
                   .arg(code)
                   .arg(20000 + code)
                   .toUtf8();
        sql += QStringLiteral(
                   "insert into kavra_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) "
                   "values (%1, %2);\n")
                   .arg(501 + i % 4)
                   .arg(code)
                   .toUtf8();
    }
    sql += "update kavra_ven.pedido set codigo_representante = 1001 + mod(sequencial_pedido, 100) "
           "where codigo_empresa = 1;\n";
    sql += "update kavra_fin.conta_corrente_agente set codigo_representante = 1001 + mod(sequencial_pedido, "
           "100) "
           "where codigo_empresa = 1;\n";
    if (!runTool(erpdb, {QStringLiteral("sql"), partial, QStringLiteral("--admin")}, sql))
        return false;
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::rename(partial + QLatin1String(suffix), file + QLatin1String(suffix));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fputs("Usage: bench_ven111burst DATA_FOLDER\n", stderr);
        return 2;
    }
    const QString host = QStringLiteral(ERP_HOST_FILE);
    const QString erpdb = QStringLiteral(ERPDB_FILE);
    const int scale = 100;
    const QString database = QDir(args[1]).absoluteFilePath(QStringLiteral("burst-%1.db").arg(scale));
    if (!makeDatabase(erpdb, database, scale))
        return 1;

    QTemporaryDir out;
    const QStringList common = {QStringLiteral("--db"),      database,
                                QStringLiteral("--user"),    QStringLiteral("DEMO"),
                                QStringLiteral("--batch"),   QStringLiteral("ven111"),
                                QStringLiteral("--empresa"), QStringLiteral("1"),
                                QStringLiteral("--de"),      QStringLiteral("16/09/2026"),
                                QStringLiteral("--ate"),     QStringLiteral("15/12/2026")};
    bench::RepeatedRun whole;
    if (!whole.run(
            host, common + QStringList{QStringLiteral("--pdf"), out.filePath(QStringLiteral("todos.pdf"))})) {
        std::fprintf(stderr, "bench_ven111burst: the whole report failed (exit %d)\n", whole.exitCode());
        return 1;
    }
    const qint64 wholeBytes = QFileInfo(out.filePath(QStringLiteral("todos.pdf"))).size();
    bench::RepeatedRun burst;
    if (!burst.run(host, common + QStringList{QStringLiteral("--por"), QStringLiteral("agente"),
                                              QStringLiteral("--pular-vazios"), QStringLiteral("--pdf"),
                                              out.filePath(QStringLiteral("agentes/{agente}.pdf"))})) {
        std::fprintf(stderr, "bench_ven111burst: the run per agent failed (exit %d)\n", burst.exitCode());
        return 1;
    }
    const QStringList files = QDir(out.filePath(QStringLiteral("agentes"))).entryList(QDir::Files);
    qint64 burstBytes = 0;
    for (const QString &f : files)
        burstBytes += QFileInfo(QDir(out.filePath(QStringLiteral("agentes"))).filePath(f)).size();
    const double wallRatio = burst.wallSeconds() / whole.wallSeconds();
    const double cpuRatio = burst.cpuSeconds() / whole.cpuSeconds();
    std::printf("scale %d, company 1: one report with every agent %.2f s wall (CPU %.2f s), %lld bytes; "
                "%lld PDFs, one per agent, from one run %.2f s wall (CPU %.2f s), %lld bytes; "
                "ratio %.2f wall, %.2f CPU; peak %.0f MB against %.0f MB (medians of %d fresh processes)\n",
                scale, whole.wallSeconds(), whole.cpuSeconds(), static_cast<long long>(wholeBytes),
                static_cast<long long>(files.size()), burst.wallSeconds(), burst.cpuSeconds(),
                static_cast<long long>(burstBytes), wallRatio, cpuRatio, burst.peakMb(), whole.peakMb(),
                bench::Runs);
    std::printf("SUMMARY|%lld PDFs per agent from one run vs. the one report, scale %d (erp-host, medians of "
                "%d)|%.2f s (CPU %.2f s)|%.2f s (CPU %.2f s)|%.2f (CPU %.2f)|<2\n",
                static_cast<long long>(files.size()), scale, bench::Runs, burst.wallSeconds(),
                burst.cpuSeconds(), whole.wallSeconds(), whole.cpuSeconds(), wallRatio, cpuRatio);
    return files.size() == Agents ? 0 : 1;
}
