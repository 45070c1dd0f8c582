// SPDX-License-Identifier: MIT
// The "Detalhe" window of report VEN111 opening for the largest figure of each kind (a line,
// an agent's and a team's subtotal, a price table of the summary, the grand total): its two
// drill-down statements through the data layer and the window filled with their rows,
// against the report's own detail statement on the same period as the baseline. On the
// embedded server and, given a URI, on PostgreSQL with the same data.
#include "benchsession.h"
#include "benchsupport.h"

#include "U_Detalhe.h"
#include "ven111detalhe.h"
#include "ven111statements.h"

#include "postgres/postgresdriver.h"
#include "sqlite/embeddeddriver.h"

#include "db/database.h"
#include "db/query.h"
#include "report/pagelink.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <map>
#include <vector>

namespace {

constexpr int runs = 5;

struct Figura
{
    const char *nome;
    ven111::ChavesDetalhe chaves;
};

class Servidor
{
public:
    Servidor(const QString &driver, const QString &database)
    {
        bench::openReportSession(m_database, driver, database);
        m_relatorio.setDatabaseName(m_database.databaseName());
        m_resumo.setDatabaseName(m_database.databaseName());
        m_fim = bench::lastInvoiceDate(m_database.databaseName());
        m_inicio = m_fim.addMonths(-1);
    }

    // The report's detail statement as the report window runs it; its wall time in ms.
    double relatorio()
    {
        QElapsedTimer timer;
        timer.start();
        abre(m_relatorio, ven111::qRelatorioSql());
        return timer.nsecsElapsed() / 1e6;
    }

    // The largest figure of each kind, by the received value.
    std::vector<Figura> figuras()
    {
        abre(m_relatorio, ven111::qRelatorioSql());
        abre(m_resumo, ven111::qResumoSql());
        std::map<QString, double> agentes, equipes;
        double maiorLinha = -1;
        Figura linha{"line", {}};
        for (m_relatorio.first(); !m_relatorio.eof(); m_relatorio.next()) {
            const QString equipe = m_relatorio.fieldByName(QStringLiteral("ID_EQUIPE_VENDA")).asString();
            const double agente = m_relatorio.fieldByName(QStringLiteral("CODIGO_REPRESENTANTE")).asFloat();
            const double valor = m_relatorio.fieldByName(QStringLiteral("VALOR_RECEBIDO")).asFloat();
            agentes[equipe + QLatin1Char('|') + QString::number(agente)] += valor;
            equipes[equipe] += valor;
            if (valor > maiorLinha) {
                maiorLinha = valor;
                linha.chaves = {equipe, agente,
                                m_relatorio.fieldByName(QStringLiteral("ALIQUOTA_COMISSAO")).value(),
                                m_relatorio.fieldByName(QStringLiteral("NUMERO_TABELA")).value(), QString()};
            }
        }
        auto maior = [](const std::map<QString, double> &m) {
            auto best = m.begin();
            for (auto it = m.begin(); it != m.end(); ++it)
                if (it->second > best->second)
                    best = it;
            return best->first;
        };
        const QString agente = maior(agentes);
        m_resumo.first(); // sorted by the received value, the largest first
        return {linha,
                {"agent",
                 {agente.section(QLatin1Char('|'), 0, 0), agente.section(QLatin1Char('|'), 1).toDouble(),
                  QVariant(), QVariant(), QString()}},
                {"team", {maior(equipes), QVariant(), QVariant(), QVariant(), QString()}},
                {"price table",
                 {QVariant(), QVariant(), QVariant(),
                  m_resumo.fieldByName(QStringLiteral("NUMERO_TABELA")).value(), QString()}},
                {"grand total", {}}};
    }

    // The window opening for `figura`: both statements, their rows into the window. Wall ms;
    // `linhas` gets the rows listed.
    double detalhe(const Figura &figura, int *linhas)
    {
        QElapsedTimer timer;
        timer.start();
        db::Query faturado, recebido;
        ven111::abreDetalhe(faturado, recebido, m_relatorio, figura.chaves);
        TF_Detalhe janela;
        janela.Carrega(
            QStringLiteral("bench"),
            {{QStringLiteral("Faturado"), ven111::tituloFaturado(), &faturado, ven111::colunasFaturado()},
             {QStringLiteral("Recebido"), ven111::tituloRecebido(), &recebido, ven111::colunasRecebido()}});
        const double ms = timer.nsecsElapsed() / 1e6;
        *linhas = janela.modelo(0)->rowCount() + janela.modelo(1)->rowCount();
        return ms;
    }

private:
    void abre(db::Query &q, const QStringList &sql)
    {
        q.close();
        q.setSql(sql);
        bench::setReportParams(q, m_inicio, m_fim);
        q.open();
    }

    db::Database m_database;
    db::Query m_relatorio, m_resumo;
    QDate m_inicio, m_fim;
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fputs("Usage: bench_ven111detalhe FILE|URI...\n"
                   "Times the Detalhe window of VEN111 opening for the largest figure of each kind, user\n"
                   "DEMO, company 1, the last month of data, against the report's detail statement.\n",
                   stderr);
        return 2;
    }
    server::EmbeddedDriver::install();
    server::postgres::PostgresDriver::install();
    std::printf("%-22s %-12s %8s %12s %12s %7s\n", "database", "figure", "rows", "window ms", "report ms",
                "ratio");
    QStringList summary;
    try {
        for (const QString &database : args) {
            const std::optional<bench::Target> alvo = bench::target(database);
            if (!alvo)
                return 1;
            const QString &nome = alvo->label;
            Servidor servidor(alvo->driver, database);
            const std::vector<Figura> figuras = servidor.figuras(); // also warms the caches
            std::vector<double> relatorio;
            for (int r = 0; r < runs; ++r)
                relatorio.push_back(servidor.relatorio());
            const double base = bench::median(relatorio);
            double pior = 0;
            for (const Figura &f : figuras) {
                int linhas = 0;
                std::vector<double> ms;
                servidor.detalhe(f, &linhas);
                for (int r = 0; r < runs; ++r)
                    ms.push_back(servidor.detalhe(f, &linhas));
                const double m = bench::median(ms);
                pior = std::max(pior, m);
                std::printf("%-22s %-12s %8d %12.1f %12.1f %6.2fx\n", qPrintable(nome), f.nome, linhas, m,
                            base, m / base);
            }
            summary << QStringLiteral(
                           "SUMMARY|Detalhe window, slowest figure, %1|%2 ms|%3 ms (report statement)|%4x|"
                           "< 500 ms")
                           .arg(nome)
                           .arg(pior, 0, 'f', 0)
                           .arg(base, 0, 'f', 0)
                           .arg(pior / base, 0, 'f', 2);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_ven111detalhe: %s\n", e.what());
        return 1;
    }
    std::printf("(medians of %d runs, wall time: both drill-down statements through the data layer and the "
                "window filled with their rows)\n",
                runs);
    for (const QString &line : summary)
        std::printf("%s\n", qPrintable(line));
    return 0;
}
