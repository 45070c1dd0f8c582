// SPDX-License-Identifier: MIT
#include "rownum.h"

#include "oraclechecks.h"
#include "oraerror.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

namespace server::tree {
namespace {

bool isRownum(const Node &n)
{
    return n.isWord("ROWNUM");
}

Node number(qint64 value)
{
    return Node{Token{Token::Number, QString::number(value), QStringLiteral(" ")}, {}, {}, false};
}

// What a condition on ROWNUM leaves of the rows: a limit, every row (no limit), or none.
struct RowLimit
{
    enum Kind { Limit, All, None };
    Kind kind = All;
    Nodes count; // Limit: an expression for the number of rows
};

std::optional<RowLimit> limitOf(const Nodes &c)
{
    if (c.size() != 3 || !(isRownum(c[0]) || isRownum(c[2])))
        return std::nullopt;
    QString op = c[1].group ? QString() : c[1].tok.text;
    const Node &value = isRownum(c[0]) ? c[2] : c[0];
    if (isRownum(c[2])) // n > ROWNUM is ROWNUM < n
        op = op == QLatin1String("<")    ? QStringLiteral(">")
             : op == QLatin1String(">")  ? QStringLiteral("<")
             : op == QLatin1String("<=") ? QStringLiteral(">=")
             : op == QLatin1String(">=") ? QStringLiteral("<=")
                                         : op;
    if (value.group || c[1].group || c[1].tok.kind != Token::Operator)
        return std::nullopt;
    RowLimit r;
    if (value.tok.kind == Token::Number) {
        const double n = value.tok.text.toDouble();
        if (op == QLatin1String("<="))
            r = n < 1 ? RowLimit{RowLimit::None, {}}
                      : RowLimit{RowLimit::Limit, {number(qint64(std::floor(n)))}};
        else if (op == QLatin1String("<"))
            r = n <= 1 ? RowLimit{RowLimit::None, {}}
                       : RowLimit{RowLimit::Limit, {number(qint64(std::ceil(n)) - 1)}};
        else if (op == QLatin1String("="))
            r = n == 1 ? RowLimit{RowLimit::Limit, {number(1)}} : RowLimit{RowLimit::None, {}};
        else if (op == QLatin1String(">"))
            r = n < 1 ? RowLimit{RowLimit::All, {}} : RowLimit{RowLimit::None, {}};
        else if (op == QLatin1String(">="))
            r = n <= 1 ? RowLimit{RowLimit::All, {}} : RowLimit{RowLimit::None, {}};
        else
            return std::nullopt;
        return r;
    }
    if (value.tok.kind != Token::Parameter)
        return std::nullopt;
    // A bound value: the same rules, worked out when the statement runs.
    const auto tokens = [&](const QString &text) { return tokenize(text); };
    QString sql;
    if (op == QLatin1String("<="))
        sql = QStringLiteral("CAST(FLOOR(:%1) AS INTEGER)");
    else if (op == QLatin1String("<"))
        sql = QStringLiteral("CAST(CEIL(:%1) AS INTEGER) - 1");
    else if (op == QLatin1String("="))
        sql = QStringLiteral("CASE WHEN :%1 = 1 THEN 1 ELSE 0 END");
    else if (op == QLatin1String(">"))
        sql = QStringLiteral("CASE WHEN :%1 < 1 THEN -1 ELSE 0 END");
    else if (op == QLatin1String(">="))
        sql = QStringLiteral("CASE WHEN :%1 <= 1 THEN -1 ELSE 0 END");
    else
        return std::nullopt;
    r.kind = RowLimit::Limit;
    r.count = buildTree(tokens(sql.arg(value.tok.text)));
    r.count.front().tok.space = QStringLiteral(" ");
    return r;
}

bool groups(const Nodes &nodes, const SelectList &list, std::size_t select)
{
    if (select + 1 < nodes.size() &&
        (nodes[select + 1].isWord("DISTINCT") || nodes[select + 1].isWord("UNIQUE")))
        return true;
    for (std::size_t i = list.from; i + 1 < list.end; ++i)
        if (nodes[i].isWord("GROUP") && nodes[i + 1].isWord("BY"))
            return true;
    for (const Nodes &item : list.items)
        for (std::size_t i = 0; i < item.size(); ++i)
            if (isAggregateCall(item, i))
                return true;
    return false;
}

// ROWNUM standing for a value in the select list.
void numberRows(Nodes &nodes, std::size_t select, std::size_t from)
{
    for (std::size_t i = select + 1; i < from; ++i) {
        if (!isRownum(nodes[i]) || (i > 0 && nodes[i - 1].isOp(".")))
            continue;
        const bool alone = (nodes[i - 1].isWord("SELECT") || nodes[i - 1].isOp(",")) &&
                           (i + 1 == from || nodes[i + 1].isOp(","));
        const QString space = nodes[i].tok.space;
        Nodes call{word(QStringLiteral("ROW_NUMBER"), space), groupOf({}, QString()),
                   word(QStringLiteral("OVER")), groupOf({}, QString())};
        if (alone) // keeps Oracle's heading, as an alias the other rewrites see as one
            call.push_back(Node{Token{Token::QuotedIdentifier, QStringLiteral("ROWNUM"), QStringLiteral(" ")},
                                {},
                                {},
                                false});
        nodes.erase(nodes.begin() + qsizetype(i));
        nodes.insert(nodes.begin() + qsizetype(i), call.begin(), call.end());
        from += call.size() - 1;
        i += call.size() - 1;
    }
}

// Limits the block at `select` when its WHERE clause has a condition on ROWNUM; returns the
// index after the block.
std::size_t limitBlock(Nodes &nodes, std::size_t select, const std::function<Nodes(Nodes)> &rowLimit)
{
    SelectList list = selectList(nodes, select);
    if (list.from == nodes.size())
        return list.end;
    numberRows(nodes, select, list.from);
    list = selectList(nodes, select);
    std::size_t where = list.from, whereEnd = list.end;
    for (std::size_t i = list.from; i < list.end; ++i) {
        if (nodes[i].isWord("WHERE") && where == list.from)
            where = i;
        else if (where != list.from && (nodes[i].isWord("GROUP") || nodes[i].isWord("ORDER") ||
                                        nodes[i].isWord("HAVING") || nodes[i].isWord("CONNECT"))) {
            whereEnd = i;
            break;
        }
    }
    if (where == list.from)
        return list.end;
    std::vector<Nodes> kept;
    std::optional<RowLimit> limit;
    for (Nodes &c :
         conjunctsOf(Nodes(nodes.begin() + qsizetype(where) + 1, nodes.begin() + qsizetype(whereEnd)))) {
        const auto l = limitOf(c);
        if (!l) {
            kept.push_back(std::move(c));
        } else if (l->kind == RowLimit::None || !limit || limit->kind == RowLimit::All) {
            if (!limit || limit->kind != RowLimit::None)
                limit = l;
        }
    }
    if (!limit)
        return list.end;
    Nodes count = limit->kind == RowLimit::None  ? Nodes{number(0)}
                  : limit->kind == RowLimit::All ? Nodes{number(-1)}
                                                 : limit->count;
    // The WHERE clause without the conditions on ROWNUM.
    Nodes condition;
    for (std::size_t k = 0; k < kept.size(); ++k) {
        if (k > 0)
            condition.push_back(word(QStringLiteral("AND")));
        std::move(kept[k].begin(), kept[k].end(), std::back_inserter(condition));
    }
    Nodes block(nodes.begin() + qsizetype(select), nodes.begin() + qsizetype(where));
    if (!condition.empty()) {
        block.push_back(nodes[where]);
        std::move(condition.begin(), condition.end(), std::back_inserter(block));
    }
    const bool grouped = groups(nodes, list, select);
    Nodes rest(nodes.begin() + qsizetype(whereEnd), nodes.begin() + qsizetype(list.end));
    Nodes replacement;
    if (!grouped) {
        std::move(rest.begin(), rest.end(), std::back_inserter(block));
        const Nodes clause = rowLimit(std::move(count));
        block.insert(block.end(), clause.begin(), clause.end());
        block.front().tok.space.clear();
        replacement = {word(QStringLiteral("SELECT"), nodes[select].tok.space), op(QStringLiteral("*")),
                       word(QStringLiteral("FROM")), groupOf(std::move(block))};
    } else {
        // The rows are numbered before they are grouped: limit the one table they come from.
        const std::size_t fromAt = list.from - select;
        Nodes source(block.begin() + qsizetype(fromAt) + 1, block.begin() + qsizetype(where - select));
        if (source.empty() || std::any_of(source.begin(), source.end(),
                                          [](const Node &n) { return n.isOp(",") || n.isWord("JOIN"); }))
            throw oracleError(904, "\"ROWNUM\": invalid identifier");
        Nodes inner{word(QStringLiteral("SELECT"), QString()), op(QStringLiteral("*")),
                    word(QStringLiteral("FROM"))};
        std::move(source.begin(), source.end(), std::back_inserter(inner));
        if (!condition.empty()) {
            inner.push_back(word(QStringLiteral("WHERE")));
            std::move(condition.begin(), condition.end(), std::back_inserter(inner));
        }
        const Nodes clause = rowLimit(std::move(count));
        inner.insert(inner.end(), clause.begin(), clause.end());
        replacement.assign(nodes.begin() + qsizetype(select), nodes.begin() + qsizetype(list.from) + 1);
        replacement.push_back(groupOf(std::move(inner)));
        Node name = nodes[list.from + 1 + (source.size() - 1)];
        name.tok.space = QStringLiteral(" ");
        replacement.push_back(std::move(name));
        std::move(rest.begin(), rest.end(), std::back_inserter(replacement));
    }
    nodes.erase(nodes.begin() + qsizetype(select), nodes.begin() + qsizetype(list.end));
    nodes.insert(nodes.begin() + qsizetype(select), replacement.begin(), replacement.end());
    return select + replacement.size();
}

} // namespace

void rewriteRownum(Nodes &nodes, const std::function<Nodes(Nodes)> &rowLimit)
{
    for (Node &n : nodes)
        if (n.group)
            rewriteRownum(n.kids, rowLimit);
    for (std::size_t i = 0; i < nodes.size();) {
        if (nodes[i].isWord("SELECT"))
            i = limitBlock(nodes, i, rowLimit);
        else
            ++i;
    }
}

} // namespace server::tree
