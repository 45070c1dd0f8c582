// SPDX-License-Identifier: MIT
// The "Detalhe" window of report VEN111 opening for the largest figure of each kind (a line,
// an agent's and a team's subtotal, a price table of the summary, the grand total), as the
// preview opens it: the window filled with the first rows of both lists (the time to open),
// then with their totals and then with every row, which come while it is in use. Against two
// baselines measured in the same run: the window filled with every row before it opens (both
// drill-down statements read whole, as it opened before), and the report's own detail
// statement on the same period. On the embedded server and, given a URI, on PostgreSQL with
// the same data.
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
#include <QThread>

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

    // The window filled with every row before it opens: both statements read whole, their
    // rows into the window. Wall ms; `linhas` gets the rows listed.
    double inteiro(const Figura &figura, int *linhas)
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

    struct Tempos
    {
        double abre = 0;   // the window filled with the first rows
        double totais = 0; // ... and with both totals
        double tudo = 0;   // ... and with every row
    };
    // The window as the preview opens it. Wall ms from the double-click; `linhas` gets the
    // rows listed in the end.
    Tempos emDoisPassos(const Figura &figura, int *linhas)
    {
        QElapsedTimer timer;
        timer.start();
        Tempos t;
        ven111::ConsultasDetalhe consultas(m_relatorio, figura.chaves);
        TF_Detalhe janela;
        janela.Carrega(QStringLiteral("bench"), consultas.secoes());
        t.abre = timer.nsecsElapsed() / 1e6;
        // The window's event loop, as exec() turns it, until the rest has come.
        auto temTotais = [&janela] { return janela.modelo(0)->temTotais() && janela.modelo(1)->temTotais(); };
        while (!temTotais()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(200);
        }
        t.totais = timer.nsecsElapsed() / 1e6;
        while (!janela.completo()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(200);
        }
        t.tudo = timer.nsecsElapsed() / 1e6;
        *linhas = janela.modelo(0)->rowCount() + janela.modelo(1)->rowCount();
        return t;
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
    std::printf("%-26s %-12s %7s %9s %9s %9s %10s %10s %8s %8s\n", "database", "figure", "rows", "opens ms",
                "totals ms", "all ms", "before ms", "report ms", "/before", "/report");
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
            double pior = 0, piorAntes = 0, piorTotais = 0, piorTudo = 0;
            for (const Figura &f : figuras) {
                int linhas = 0;
                std::vector<double> abre, totais, tudo, antes;
                servidor.inteiro(f, &linhas);
                servidor.emDoisPassos(f, &linhas);
                for (int r = 0; r < runs; ++r) {
                    antes.push_back(servidor.inteiro(f, &linhas));
                    const Servidor::Tempos t = servidor.emDoisPassos(f, &linhas);
                    abre.push_back(t.abre);
                    totais.push_back(t.totais);
                    tudo.push_back(t.tudo);
                }
                const double m = bench::median(abre), a = bench::median(antes);
                pior = std::max(pior, m);
                piorAntes = std::max(piorAntes, a);
                piorTotais = std::max(piorTotais, bench::median(totais));
                piorTudo = std::max(piorTudo, bench::median(tudo));
                std::printf("%-26s %-12s %7d %9.1f %9.1f %9.1f %10.1f %10.1f %7.3fx %7.3fx\n",
                            qPrintable(nome), f.nome, linhas, m, bench::median(totais), bench::median(tudo),
                            a, base, m / a, m / base);
            }
            summary << QStringLiteral(
                           "SUMMARY|Detalhe window open (first rows), slowest figure, %1|%2 ms|%3 ms "
                           "(every row before it opens)|%4x|< 500 ms")
                           .arg(nome)
                           .arg(pior, 0, 'f', 0)
                           .arg(piorAntes, 0, 'f', 0)
                           .arg(pior / piorAntes, 0, 'f', 3);
            summary << QStringLiteral(
                           "SUMMARY|Detalhe window totals, then every row, slowest figure, %1|%2 ms, "
                           "%3 ms|%4 ms (report statement)|%5x, %6x|")
                           .arg(nome)
                           .arg(piorTotais, 0, 'f', 0)
                           .arg(piorTudo, 0, 'f', 0)
                           .arg(base, 0, 'f', 0)
                           .arg(piorTotais / base, 0, 'f', 2)
                           .arg(piorTudo / base, 0, 'f', 2);
        }
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_ven111detalhe: %s\n", e.what());
        return 1;
    }
    std::printf(
        "(medians of %d runs, wall time from the double-click: \"opens\" the window filled with the first "
        "%d rows of each list, \"totals\" and \"all\" when both lists' totals and every row have come "
        "while it is in use; \"before\" the window filled with every row before it opens, as it did "
        "before)\n",
        runs, TF_Detalhe::primeirasLinhas());
    for (const QString &line : summary)
        std::printf("%s\n", qPrintable(line));
    return 0;
}
