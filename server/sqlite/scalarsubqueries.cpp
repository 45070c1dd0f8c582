// SPDX-License-Identifier: MIT
#include "scalarsubqueries.h"

#include "front/oraclechecks.h"

#include <QSet>

namespace server::tree {
namespace {

enum class Level { Query, Expression };

bool isSubquery(const Node &n)
{
    return n.group && !n.kids.empty() && (n.kids.front().isWord("SELECT") || n.kids.front().isWord("WITH"));
}

// Keywords after which a value is expected.
bool expectsValue(const Node &n)
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"), QStringLiteral("WHERE"), QStringLiteral("AND"),
        QStringLiteral("OR"),     QStringLiteral("NOT"),   QStringLiteral("THEN"),
        QStringLiteral("ELSE"),   QStringLiteral("WHEN"),  QStringLiteral("HAVING"),
        QStringLiteral("ON"),     QStringLiteral("BY"),    QStringLiteral("BETWEEN"),
        QStringLiteral("LIKE"),   QStringLiteral("CASE"),  QStringLiteral("DISTINCT"),
        QStringLiteral("RETURN"),
    };
    if (n.group)
        return false;
    if (n.tok.kind == Token::Operator)
        return !n.isOp("(") && !n.isOp(")") && !n.isOp(".") && !n.isOp(";");
    return n.tok.kind == Token::Identifier && words.contains(n.tok.text);
}

bool needsCommonTable(const Nodes &query, const SelectList &list)
{
    if (query.front().isWord("WITH") || list.end != query.size())
        return true; // a WITH of its own, or a set operator
    if (query.size() > 1 && (query[1].isWord("DISTINCT") || query[1].isWord("UNIQUE")))
        return true;
    for (std::size_t i = list.from; i < query.size(); ++i) {
        if (query[i].isWord("LIMIT") || query[i].isWord("FETCH") ||
            (i + 1 < query.size() && (query[i].isWord("GROUP") || query[i].isWord("ORDER")) &&
             query[i + 1].isWord("BY")))
            return true;
    }
    return false;
}

bool containsAggregate(const Nodes &nodes)
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].group ? !isSubquery(nodes[i]) && containsAggregate(nodes[i].kids)
                           : isAggregateCall(nodes, i))
            return true;
    }
    return false;
}

// The names the FROM clause of a query block gives its tables (tables and aliases).
QSet<QString> fromNames(const Nodes &query, const SelectList &list)
{
    QSet<QString> names;
    for (std::size_t i = list.from + 1; i < list.end; ++i) {
        const Node &n = query[i];
        if (n.isWord("WHERE") || n.isWord("GROUP") || n.isWord("ORDER") || n.isWord("HAVING") ||
            n.isWord("CONNECT") || n.isWord("START"))
            break;
        if (n.isName())
            names.insert(n.tok.text);
    }
    return names;
}

// Whether a value names only columns of the query around the subquery (qualified by a name its
// own FROM does not give): "(select e.codigo from dual)". SQLite counts an aggregate over such
// a value as one of the outer query, so the count of rows goes through a common table.
bool namesOuterColumnsOnly(const Nodes &value, const QSet<QString> &inner)
{
    bool outer = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Node &n = value[i];
        if (n.group) {
            if (isSubquery(n))
                return false;
            if (n.kids.size() == 1 && n.kids.front().isOp("+"))
                continue;
            if (!namesOuterColumnsOnly(n.kids, inner))
                return false;
            outer = outer || !n.kids.empty();
            continue;
        }
        if (!n.isName() || (i > 0 && value[i - 1].isOp(".")))
            continue;
        const bool call = i + 1 < value.size() && value[i + 1].group && n.tok.kind == Token::Identifier;
        const bool qualified = i + 2 < value.size() && value[i + 1].isOp(".") && value[i + 2].isName();
        if (call || isClauseWord(n) || n.isWord("NULL") || n.isWord("CASE"))
            continue;
        if (!qualified || inner.contains(n.tok.text))
            return false; // a column of the subquery's own tables, or one this cannot tell
        outer = true;
    }
    return outer;
}

void wrapValue(Nodes &query)
{
    const SelectList list = selectList(query, 0);
    if (list.items.size() != 1 || list.from == query.size())
        return; // too many values or no FROM: SQLite and the checks say so
    if (needsCommonTable(query, list) || namesOuterColumnsOnly(list.items.front(), fromNames(query, list))) {
        Nodes common;
        common.push_back(word(QStringLiteral("WITH"), query.front().tok.space));
        common.push_back(Node{
            Token{Token::QuotedIdentifier, QStringLiteral("ORA$ROWS"), QStringLiteral(" ")}, {}, {}, false});
        common.push_back(groupOf({word(QStringLiteral("V"), QString())}, QString()));
        common.push_back(word(QStringLiteral("AS")));
        common.push_back(groupOf(std::move(query)));
        common.push_back(word(QStringLiteral("SELECT")));
        common.push_back(word(QStringLiteral("ORA_SINGLE_ROW")));
        common.push_back(groupOf({word(QStringLiteral("V"), QString())}, QString()));
        common.push_back(word(QStringLiteral("FROM")));
        common.push_back(Node{
            Token{Token::QuotedIdentifier, QStringLiteral("ORA$ROWS"), QStringLiteral(" ")}, {}, {}, false});
        query = std::move(common);
        return;
    }
    if (containsAggregate(list.items.front()))
        return;                  // aggregates without GROUP BY: one row
    const std::size_t begin = 1; // the item starts right after SELECT
    const std::size_t size = list.items.front().size();
    Nodes value(query.begin() + qsizetype(begin), query.begin() + qsizetype(begin + size));
    const QString space = value.front().tok.space;
    value.front().tok.space.clear();
    query.erase(query.begin() + qsizetype(begin), query.begin() + qsizetype(begin + size));
    query.insert(query.begin() + qsizetype(begin),
                 {word(QStringLiteral("ORA_SINGLE_ROW"), space), groupOf(std::move(value), QString())});
}

void rewriteLevel(Nodes &nodes, Level level)
{
    bool inFrom = false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Node &n = nodes[i];
        if (n.isWord("FROM") || n.isWord("JOIN"))
            inFrom = true;
        else if (n.isWord("WHERE") || n.isWord("ON") || n.isWord("GROUP") || n.isWord("ORDER") ||
                 n.isWord("HAVING") || n.isWord("UNION") || n.isWord("INTERSECT") || n.isWord("EXCEPT") ||
                 n.isWord("MINUS") || n.isWord("SELECT") || n.isWord("SET") || n.isWord("VALUES"))
            inFrom = false;
        if (!n.group)
            continue;
        const bool call = i > 0 && nodes[i - 1].tok.kind == Token::Identifier && !nodes[i - 1].group &&
                          !isClauseWord(nodes[i - 1]);
        rewriteLevel(n.kids, isSubquery(n) ? Level::Query : Level::Expression);
        if (!isSubquery(n) || call)
            continue;
        const bool scalar =
            i == 0 ? level == Level::Expression && !(i + 1 < nodes.size() && nodes[i + 1].isWord("UNION"))
                   : expectsValue(nodes[i - 1]) && !(inFrom && nodes[i - 1].isOp(","));
        if (scalar)
            wrapValue(n.kids);
    }
}

} // namespace

void rewriteScalarSubqueries(Nodes &nodes)
{
    rewriteLevel(nodes, Level::Query);
}

} // namespace server::tree
