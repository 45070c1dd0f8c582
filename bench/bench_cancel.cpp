// SPDX-License-Identifier: MIT
// Cancelar during report VEN111's statement: the time from the click (the progress window's
// request) to the window being back (the statement stopped on the server, the query closed,
// the progress window gone), against the statement run to its end as the baseline, both
// through the data layer and the progress window as the report window runs them. On the
// embedded server and, given a URI, on PostgreSQL with the same data; three months of data.
#include "benchsession.h"
#include "benchsupport.h"

#include "ven111statements.h"

#include "postgres/postgresdriver.h"
#include "sqlite/embeddeddriver.h"

#include "core/progress.h"
#include "db/database.h"
#include "db/query.h"
#include "ui/progresswindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int runs = 5;

class Servidor
{
public:
    Servidor(const QString &driver, const QString &database)
    {
        bench::openReportSession(m_database, driver, database);
        m_relatorio.setDatabaseName(m_database.databaseName());
        m_fim = bench::lastInvoiceDate(m_database.databaseName());
        m_inicio = m_fim.addMonths(-3);
    }

    // The statement to its end under the progress window; wall ms.
    double inteiro()
    {
        QElapsedTimer timer;
        timer.start();
        {
            const ui::LongWork work(nullptr, core::Progress::Stage::Statement);
            abre();
        }
        return timer.nsecsElapsed() / 1e6;
    }

    // Cancelar `apos` ms into the statement; ms from the request until the caller has the
    // cancel in hand and the progress window is gone. Negative when the statement ended first.
    double cancelado(int apos)
    {
        QElapsedTimer timer;
        qint64 pedido = -1;
        timer.start();
        try {
            ui::ProgressWindow progress(nullptr);
            const core::Progress::Scope scope(progress);
            progress.report(core::Progress::Stage::Statement);
            QTimer::singleShot(apos, &progress, [&] {
                pedido = timer.nsecsElapsed();
                progress.requestCancel(); // what Cancelar and Esc do
            });
            abre();
            return -1;
        } catch (const core::Cancelled &) {
        }
        return pedido < 0 ? -1 : (timer.nsecsElapsed() - pedido) / 1e6;
    }

private:
    void abre()
    {
        m_relatorio.close();
        m_relatorio.setSql(ven111::qRelatorioSql());
        bench::setReportParams(m_relatorio, m_inicio, m_fim);
        m_relatorio.open();
    }

    db::Database m_database;
    db::Query m_relatorio;
    QDate m_inicio, m_fim;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("Usage: bench_cancel FILE|URI...\n"
                   "Times Cancelar during the VEN111 statement (user DEMO, company 1, the last three months\n"
                   "of data) until the window is back, against the statement run to its end.\n",
                   stderr);
        return 2;
    }
    server::EmbeddedDriver::install();
    server::postgres::PostgresDriver::install();
    std::printf("%-22s %12s %12s %12s %7s\n", "database", "whole ms", "cancel at ms", "back in ms", "ratio");
    QStringList summary;
    try {
        for (const QString &database : args) {
            const std::optional<bench::Target> alvo = bench::target(database);
            if (!alvo)
                return 1;
            const QString &nome = alvo->label;
            Servidor servidor(alvo->driver, database);
            servidor.inteiro(); // warms the caches
            std::vector<double> inteiro;
            for (int r = 0; r < runs; ++r)
                inteiro.push_back(servidor.inteiro());
            const double base = bench::median(inteiro);
            // Halfway through the statement, when the server is busiest with it.
            const int apos = int(base / 2);
            std::vector<double> volta;
            for (int r = 0; r < runs; ++r) {
                const double ms = servidor.cancelado(apos);
                if (ms >= 0)
                    volta.push_back(ms);
            }
            if (volta.empty()) {
                std::printf("%-22s %12.1f %12d %12s\n", qPrintable(nome), base, apos, "(ended first)");
                continue;
            }
            const double m = bench::median(volta);
            std::printf("%-22s %12.1f %12d %12.1f %6.3fx\n", qPrintable(nome), base, apos, m, m / base);
            summary << QStringLiteral(
                           "SUMMARY|Cancelar during the statement until the window is back, %1|%2 ms|"
                           "%3 ms (statement to its end)|%4x|< 500 ms")
                           .arg(nome)
                           .arg(m, 0, 'f', 0)
                           .arg(base, 0, 'f', 0)
                           .arg(m / base, 0, 'f', 3);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_cancel: %s\n", e.what());
        return 1;
    }
    std::printf("(medians of %d runs, wall time, through the data layer and the progress window)\n", runs);
    for (const QString &line : summary)
        std::printf("%s\n", qPrintable(line));
    return 0;
}
