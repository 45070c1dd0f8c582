// SPDX-License-Identifier: MIT
#include "DetalheCarga.h"

#include "core/progress.h"
#include "db/databaseerror.h"
#include "db/query.h"
#include "db/readsnapshot.h"
#include "ui/progresswindow.h"

#include <QScopeGuard>

#include <algorithm>
#include <chrono>

namespace {

// The server's "user requested cancel of current operation".
constexpr int canceladaNoServidor = 1013;

// How long the one who cancels waits before asking the server again: a request that comes
// between two statements reaches nothing.
constexpr auto pedeDeNovo = std::chrono::milliseconds(50);

// Runs one statement under the thread's progress (Cancelar interrupts it on the server).
db::ResultSet executa(db::Connection &conexao, const QString &texto, const db::ParamValues &valores)
{
    core::Progress *progress = core::Progress::current();
    if (!progress)
        return conexao.execute(texto, valores);
    db::ResultSet resultado;
    try {
        progress->runInterruptible([&] { resultado = conexao.execute(texto, valores); },
                                   [&conexao] { conexao.cancel(); }, conexao.runsOnAnyThread());
    } catch (const db::DatabaseError &e) {
        if (e.code() == canceladaNoServidor && progress->cancelRequested())
            throw core::Cancelled();
        throw;
    }
    return resultado;
}

// The loaders reading the rest of their lists now: the connection is theirs meanwhile.
std::mutex leitoresMutex;
std::vector<TDetalheCarga *> leitores;

} // namespace

TDetalheInstrucao TDetalheInstrucao::de(const db::Query &query)
{
    TDetalheInstrucao instrucao;
    instrucao.texto = query.text();
    auto &q = const_cast<db::Query &>(query); // param() has no const form; nothing changes
    for (int i = 0; i < q.paramCount(); ++i) {
        const db::Param &p = q.param(i);
        // As the query sends them: upper-case names, a parameter never set as Null.
        instrucao.valores.insert(p.name().toUpper(), p.isNull() ? QVariant() : p.value());
    }
    return instrucao;
}

TDetalheCarga::TDetalheCarga(std::shared_ptr<db::Connection> conexao, std::vector<Lista> listas,
                             QObject *parent)
    : QObject(parent), m_conexao(std::move(conexao)), m_listas(std::move(listas))
{
}

TDetalheCarga::~TDetalheCarga()
{
    cancela();
}

std::vector<TDetalheCarga::Pagina> TDetalheCarga::primeiraPagina(int linhas)
{
    cancela();
    // Another window's rest that is still being read on this connection stops first: one
    // statement at a time on a connection.
    std::vector<TDetalheCarga *> outros;
    {
        const std::lock_guard lock(leitoresMutex);
        for (TDetalheCarga *c : leitores)
            if (c != this && c->m_conexao == m_conexao)
                outros.push_back(c);
    }
    for (TDetalheCarga *c : outros)
        c->cancela();
    m_faltam.clear();
    m_snapshot = std::make_unique<db::ReadSnapshot>(m_conexao);
    auto semSnapshot = qScopeGuard([this] { m_snapshot.reset(); });
    const ui::LongWork work(nullptr, core::Progress::Stage::List);
    std::vector<Pagina> paginas;
    // The first rows of `instrucao`; one row more than shown tells whether there are more.
    const auto primeiras = [&](const TDetalheInstrucao &instrucao, const QList<TDetalheColuna> &colunas) {
        const QString texto =
            QStringLiteral("select * from (\n%1\n) where rownum <= %2").arg(instrucao.texto).arg(linhas + 1);
        return TDetalheModelo::linhasDe(executa(*m_conexao, texto, instrucao.valores), colunas);
    };
    for (size_t i = 0; i < m_listas.size(); ++i) {
        const Lista &lista = m_listas[i];
        Pagina pagina;
        // The quicker statement tells only when it has more rows than shown: otherwise the
        // list may still go on beyond what it reads.
        if (lista.primeiras)
            pagina.linhas = primeiras(*lista.primeiras, lista.colunas);
        if (pagina.linhas.size() <= size_t(linhas))
            pagina.linhas = primeiras(lista.linhas, lista.colunas);
        pagina.completa = pagina.linhas.size() <= size_t(linhas);
        if (!pagina.completa) {
            pagina.linhas.resize(size_t(linhas));
            m_faltam.push_back(int(i));
        }
        paginas.push_back(std::move(pagina));
    }
    if (m_faltam.empty())
        m_snapshot->end();
    else
        semSnapshot.dismiss();
    return paginas;
}

void TDetalheCarga::continua()
{
    if (m_faltam.empty() || emAndamento())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_fim = false;
        m_falha = nullptr;
        m_entregas.clear();
    }
    m_cancelar = false;
    m_cancelada = false;
    if (!m_conexao->runsOnAnyThread()) {
        // A connection bound to this thread: the rest here and now, under the progress window.
        const ui::LongWork work(nullptr, core::Progress::Stage::List);
        trabalha(m_faltam);
        entrega();
        termina();
        return;
    }
    {
        const std::lock_guard lock(leitoresMutex);
        leitores.push_back(this);
    }
    m_trabalhador = std::thread([this, listas = m_faltam] { trabalha(listas); });
}

void TDetalheCarga::recomeca()
{
    if (emAndamento() || m_faltam.empty())
        return;
    m_snapshot.reset();
    m_snapshot = std::make_unique<db::ReadSnapshot>(m_conexao);
    continua();
}

void TDetalheCarga::poe(std::function<void()> lido)
{
    {
        const std::lock_guard lock(m_mutex);
        m_entregas.push_back(std::move(lido));
    }
    QMetaObject::invokeMethod(
        this, [this] { entrega(); }, Qt::QueuedConnection);
}

void TDetalheCarga::trabalha(std::vector<int> listas)
{
    std::exception_ptr falha;
    try {
        // The totals first, which take one row each; then the rows.
        for (int i : listas) {
            const Lista &lista = m_listas[size_t(i)];
            if (!lista.totais)
                continue;
            if (m_cancelar)
                break;
            const db::ResultSet r = executa(*m_conexao, lista.totais->texto, lista.totais->valores);
            const std::vector<QVariantList> uma = TDetalheModelo::linhasDe(r, lista.colunas);
            QVariantList totais;
            for (int c = 0; c < lista.colunas.size(); ++c)
                totais << (lista.colunas.at(c).soma && !uma.empty() ? uma.front().value(c) : QVariant());
            qint64 quantas = -1;
            for (int c = 0; c < r.columns.size() && !r.rows.isEmpty(); ++c)
                if (r.columns[c].name.compare(QLatin1String("LINHAS"), Qt::CaseInsensitive) == 0)
                    quantas = r.rows.front().value(c).toLongLong();
            poe([this, i, totais, quantas] {
                if (aoLerTotais)
                    aoLerTotais(i, totais, quantas);
            });
        }
        for (int i : listas) {
            if (m_cancelar)
                break;
            const Lista &lista = m_listas[size_t(i)];
            auto linhas = std::make_shared<std::vector<QVariantList>>(TDetalheModelo::linhasDe(
                executa(*m_conexao, lista.linhas.texto, lista.linhas.valores), lista.colunas));
            poe([this, i, linhas] {
                m_faltam.erase(std::remove(m_faltam.begin(), m_faltam.end(), i), m_faltam.end());
                if (aoLerLinhas)
                    aoLerLinhas(i, std::move(*linhas));
            });
        }
    } catch (...) {
        // The interruption asked for is no failure.
        if (!m_cancelar)
            falha = std::current_exception();
    }
    {
        const std::lock_guard lock(m_mutex);
        m_fim = true;
        m_falha = falha;
    }
    m_terminou.notify_all();
    QMetaObject::invokeMethod(
        this, [this] { entrega(); }, Qt::QueuedConnection);
}

void TDetalheCarga::entrega()
{
    std::vector<std::function<void()>> lote;
    bool fim = false;
    {
        const std::lock_guard lock(m_mutex);
        lote.swap(m_entregas);
        fim = m_fim;
    }
    for (const std::function<void()> &f : lote)
        f();
    if (fim && m_trabalhador.joinable())
        termina();
}

void TDetalheCarga::esquece() noexcept
{
    const std::lock_guard lock(leitoresMutex);
    leitores.erase(std::remove(leitores.begin(), leitores.end(), this), leitores.end());
}

void TDetalheCarga::termina() noexcept
{
    if (m_trabalhador.joinable())
        m_trabalhador.join();
    esquece();
    std::exception_ptr falha;
    {
        const std::lock_guard lock(m_mutex);
        falha = m_falha;
        m_falha = nullptr;
    }
    m_cancelada = m_cancelar;
    if (m_snapshot) {
        try {
            m_snapshot->end();
        } catch (...) {
            if (!falha && !m_cancelada)
                falha = std::current_exception();
        }
        m_snapshot.reset();
    }
    if (aoTerminar)
        aoTerminar(m_cancelada ? nullptr : falha);
}

void TDetalheCarga::aguarda(QWidget *sobre)
{
    if (emAndamento()) {
        try {
            ui::LongWork work(sobre, core::Progress::Stage::List);
            work.progress().runInterruptible(
                [this] {
                    std::unique_lock lock(m_mutex);
                    m_terminou.wait(lock, [this] { return m_fim; });
                },
                [this] {
                    m_cancelar = true;
                    m_conexao->cancel();
                },
                true);
        } catch (const core::Cancelled &) {
            cancela();
            throw;
        }
        entrega();
    }
    if (m_cancelada)
        throw core::Cancelled();
}

void TDetalheCarga::cancela() noexcept
{
    if (!emAndamento())
        return;
    m_cancelar = true;
    {
        std::unique_lock lock(m_mutex);
        while (!m_fim) {
            lock.unlock();
            m_conexao->cancel();
            lock.lock();
            m_terminou.wait_for(lock, pedeDeNovo, [this] { return m_fim; });
        }
        m_entregas.clear();
    }
    m_trabalhador.join();
    esquece();
    m_cancelada = true;
    // What the thread read is dropped; the snapshot ends quietly.
    m_snapshot.reset();
}
