// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace db {
class Query;
}

// The style of a lookup call: a plain choice, or a choice with the search panel.
enum pgStyle { pgSingle = 0, pgWordSearch = 1 };

// What the lookup dialogs that wrap a caller's statement have in common: the statement's
// markers, the search condition and the order line they edit between them, and the count of
// at most two rows after a search.
//
// The statement of such a dialog reads: an opening line ("SELECT * FROM (" or
// "SELECT T.*  FROM ("), the caller's statement as one item, the closing line, the WHERE
// marker, the search condition (after a search), the ORDER BY marker, the order line. Columns
// are named by their result names as double-quoted identifiers; the typed value only ever
// travels as the bind parameter :PESQUISA, never inside the statement's text.
class TPesquisaSql
{
public:
    static const QString marcadorWhere;
    static const QString marcadorOrderBy;

    // The comparison part of a search condition: the operator with the bind parameter, and
    // the one string value that goes with it (the operator's percent signs included).
    struct Comparacao
    {
        QString comparacao;
        QString valor;
    };
    static Comparacao Predicado(const QString &operador, const QString &valor);
    static QString parametroPesquisa() { return QStringLiteral("PESQUISA"); }

    // The letter case of a comparison: Upper on both sides, Lower on both sides, or as typed.
    enum class Caixa { Maiusculas, Minusculas, Identico };

    // Clears the query and fills it with the wrapped statement and the two markers.
    static void monta(db::Query &query, const QString &abertura, const QString &sql,
                      const QString &fechamento);

    // Replaces the search condition after the WHERE marker: `coluna` (a field name of the
    // query, quoted here) compared by `operador` with the typed `valor`, which is converted to
    // the chosen case and bound. The query is left closed.
    static void trocaCondicao(db::Query &query, const QString &coluna, Caixa caixa, const QString &operador,
                              const QString &valor);
    // Replaces everything from the ORDER BY marker on by an ascending order on `coluna`.
    static void trocaOrdem(db::Query &query, const QString &coluna);

    // Index of the last line containing `texto`; -1 when none does.
    static int marcador(const db::Query &query, const QString &texto);

    // After a search: how many rows, counting no further than two; the first row is current.
    enum class Linhas { Nenhuma, Uma, Varias };
    static Linhas contaAteDuas(db::Query &query);

    // What a dialog returns once closed: the value of column `campo` (1-based) of the current
    // row when confirmed on a row, Null otherwise (a closed list too: its statement was
    // cancelled). A column beyond the query's raises even on an empty grid.
    static QVariant escolhido(db::Query &query, bool confirmado, int campo);

    // A column name as a double-quoted identifier, embedded quotes doubled.
    static QString identificador(const QString &nome);
    // Blanks and control characters at both ends removed.
    static QString aparado(const QString &texto);

    // The operator lists: the newer dialogs begin with "Iniciado", the older one with "Contendo".
    static QStringList operadores();
    static QStringList operadoresContendoPrimeiro();
};
