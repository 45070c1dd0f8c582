// SPDX-License-Identifier: MIT
#pragma once

#include "DetalheModelo.h"

#include "db/driver.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QWidget;

namespace db {
class Query;
class ReadSnapshot;
} // namespace db

// A statement as the loader runs it: its text and the values of its parameters, taken from a
// query whose SQL and parameters are set (it need not be open).
struct TDetalheInstrucao
{
    QString texto;
    db::ParamValues valores;

    static TDetalheInstrucao de(const db::Query &query);
};

// Reads the lists of one "Detalhe" window in two steps, so that the window shows before a
// large list has come. First, on the calling thread, the first rows of each list (its
// statement wrapped in "rownum <="; from its quicker statement of first rows, when it has one
// and that gives enough of them): a list with no more rows than that is complete. Then, on
// a thread of its own while the window is in use, the totals of the lists that are not
// (each list's totals statement, when it has one: LINHAS and a sum a summed column), and their
// rows. Every statement runs on the one connection, in one read-only snapshot, so that the
// first rows, the totals and the rows agree whatever other sessions post meanwhile; the
// connection is the loader's alone until the rest has come (only cancel() reaches it
// meanwhile). What the thread reads reaches the window on the loader's thread, through the
// handlers, in the order read.
class TDetalheCarga : public QObject
{
    Q_OBJECT
public:
    struct Lista
    {
        TDetalheInstrucao linhas;
        std::optional<TDetalheInstrucao> totais;
        // Rows that begin those of `linhas`, in its order, read sooner.
        std::optional<TDetalheInstrucao> primeiras;
        QList<TDetalheColuna> colunas;
    };

    // Every list reads through `conexao`.
    TDetalheCarga(std::shared_ptr<db::Connection> conexao, std::vector<Lista> listas,
                  QObject *parent = nullptr);
    // Cancels what is still running and waits for it.
    ~TDetalheCarga() override;

    // The first rows of a list, and whether they are all its rows.
    struct Pagina
    {
        std::vector<QVariantList> linhas;
        bool completa = false;
    };
    // The first `linhas` rows of every list, in a snapshot that lasts until the rest has come.
    // Under the thread's progress (Cancelar raises core::Cancelled); DatabaseError as the
    // server raises it. The snapshot ends here when every list is complete.
    std::vector<Pagina> primeiraPagina(int linhas);

    // Handlers, called on this object's thread as the rest comes: a list's totals (one a
    // column, Null for those not summed) and how many rows it has, a list's rows (every row),
    // and the end (with the failure, null when none and when cancelled).
    std::function<void(int lista, const QVariantList &totais, qint64 linhas)> aoLerTotais;
    std::function<void(int lista, std::vector<QVariantList> linhas)> aoLerLinhas;
    std::function<void(std::exception_ptr falha)> aoTerminar;

    // Starts reading the rest of the lists that primeiraPagina() left incomplete, when there
    // are such; on a connection that runs only on its own thread, reads it here and now.
    void continua();
    // Whether the rest is being read.
    bool emAndamento() const { return m_trabalhador.joinable(); }
    // Waits for the rest, with the progress window of long work over `sobre` (its Cancelar
    // cancels the reading), then hands what came to the handlers. Raises core::Cancelled when
    // it was cancelled and the server's DatabaseError when it failed.
    void aguarda(QWidget *sobre);
    // Stops reading the rest (the server interrupts the running statement) and waits until the
    // thread has ended. Handlers get nothing more. Raises nothing.
    void cancela() noexcept;
    // Whether the last reading of the rest was cancelled.
    bool cancelada() const { return m_cancelada; }

    // Reads the rest of the lists still incomplete again, in a snapshot of its own, after a
    // reading that was cancelled or failed: their totals and their rows.
    void recomeca();

private:
    void trabalha(std::vector<int> listas);
    void poe(std::function<void()> entrega);
    void entrega();
    void termina() noexcept;
    void esquece() noexcept;

    std::shared_ptr<db::Connection> m_conexao;
    std::vector<Lista> m_listas;
    std::vector<int> m_faltam; // the lists whose rest is read
    std::unique_ptr<db::ReadSnapshot> m_snapshot;
    std::thread m_trabalhador;
    std::atomic<bool> m_cancelar = false;
    bool m_cancelada = false;

    std::mutex m_mutex;
    std::condition_variable m_terminou;
    bool m_fim = false;
    std::vector<std::function<void()>> m_entregas; // what the thread read, for this thread
    std::exception_ptr m_falha;
};
