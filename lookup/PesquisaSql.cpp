// SPDX-License-Identifier: MIT
#include "PesquisaSql.h"

#include "db/field.h"
#include "db/query.h"

const QString TPesquisaSql::marcadorWhere = QStringLiteral("/* Clausula WHERE */");
const QString TPesquisaSql::marcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");

QString TPesquisaSql::aparado(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio) <= QLatin1Char(' '))
        ++inicio;
    while (fim > inicio && texto.at(fim - 1) <= QLatin1Char(' '))
        --fim;
    return texto.mid(inicio, fim - inicio);
}

QString TPesquisaSql::identificador(const QString &nome)
{
    QString dobrado = nome;
    dobrado.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + dobrado + QLatin1Char('"');
}

QStringList TPesquisaSql::operadores()
{
    return {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
            QStringLiteral("="),        QStringLiteral("<"),          QStringLiteral("<="),
            QStringLiteral(">"),        QStringLiteral(">="),         QStringLiteral("<>")};
}

QStringList TPesquisaSql::operadoresContendoPrimeiro()
{
    QStringList itens = operadores();
    itens.move(2, 0);
    return itens;
}

TPesquisaSql::Comparacao TPesquisaSql::Predicado(const QString &operador, const QString &valor)
{
    const QString v = aparado(valor);
    const QString parametro = QLatin1Char(':') + parametroPesquisa();
    if (operador == QLatin1String("Contendo"))
        return {QStringLiteral("LIKE ") + parametro, QLatin1Char('%') + v + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {QStringLiteral("LIKE ") + parametro, v + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {QStringLiteral("LIKE ") + parametro, QLatin1Char('%') + v};
    return {operador + QLatin1Char(' ') + parametro, v};
}

void TPesquisaSql::monta(db::Query &query, const QString &abertura, const QString &sql,
                         const QString &fechamento)
{
    query.close();
    query.clearSql();
    query.addSql(abertura);
    query.addSql(sql);
    query.addSql(fechamento);
    query.addSql(marcadorWhere);
    query.addSql(marcadorOrderBy);
}

int TPesquisaSql::marcador(const db::Query &query, const QString &texto)
{
    const QStringList &linhas = query.sql();
    for (int i = int(linhas.size()) - 1; i >= 0; --i)
        if (linhas.at(i).contains(texto))
            return i;
    return -1;
}

void TPesquisaSql::trocaCondicao(db::Query &query, const QString &coluna, Caixa caixa,
                                 const QString &operador, const QString &valor)
{
    const int onde = marcador(query, marcadorWhere);
    const int ordem = marcador(query, marcadorOrderBy);
    if (ordem > onde) {
        for (int i = ordem - 1; i >= onde; --i)
            query.removeSql(i);
    }

    // The value is converted as the server converts the column: every letter, accented ones
    // included, so "ção" typed finds "AÇÃO" under Maiúsculas.
    QString convertido = valor;
    QString expressao = identificador(coluna);
    if (caixa == Caixa::Maiusculas) {
        convertido = convertido.toUpper();
        expressao = QStringLiteral("Upper(") + expressao + QLatin1Char(')');
    } else if (caixa == Caixa::Minusculas) {
        convertido = convertido.toLower();
        expressao = QStringLiteral("Lower(") + expressao + QLatin1Char(')');
    }
    const Comparacao c = Predicado(operador, convertido);
    query.insertSql(onde, marcadorWhere);
    query.insertSql(onde + 1, QStringLiteral("WHERE ") + expressao + QLatin1Char(' ') + c.comparacao);
    query.paramByName(parametroPesquisa()).setAsString(c.valor);
}

void TPesquisaSql::trocaOrdem(db::Query &query, const QString &coluna)
{
    const int ordem = marcador(query, marcadorOrderBy);
    if (ordem >= 0)
        while (query.sql().size() > ordem)
            query.removeSql(ordem);
    query.addSql(marcadorOrderBy);
    query.addSql(QStringLiteral("ORDER BY ") + identificador(coluna));
}

TPesquisaSql::Linhas TPesquisaSql::contaAteDuas(db::Query &query)
{
    if (query.isEmpty())
        return Linhas::Nenhuma;
    query.first();
    int contagem = 0;
    while (!query.eof() && contagem < 2) {
        ++contagem;
        query.next();
    }
    query.first();
    return contagem == 2 ? Linhas::Varias : Linhas::Uma;
}

QVariant TPesquisaSql::escolhido(db::Query &query, bool confirmado, int campo)
{
    // A list whose statement was cancelled is closed: confirming it chooses nothing.
    if (!confirmado || !query.isActive())
        return {};
    const db::Field &f = query.field(campo - 1);
    return query.isEmpty() ? QVariant() : f.value();
}
