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

bool isComparison(const Node &n)
{
    if (n.group || n.tok.kind != Token::Operator)
        return false;
    const QString &t = n.tok.text;
    return t == QLatin1String("<") || t == QLatin1String("<=") || t == QLatin1String("=") ||
           t == QLatin1String(">") || t == QLatin1String(">=");
}

// Whether `value` is the same for every row: numbers, bound values and arithmetic on them,
// through the calls the front itself wraps a bound value in (a bound text compared with
// ROWNUM becomes TO_NUMBER(:v)) and NVL.
bool sameForEveryRow(const Nodes &value)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        const Node &n = value[i];
        if (n.group) {
            if (!sameForEveryRow(n.kids))
                return false;
            continue;
        }
        switch (n.tok.kind) {
        case Token::Number:
        case Token::Parameter:
            break;
        case Token::Operator:
            if (!(n.isOp("+") || n.isOp("-") || n.isOp("*") || n.isOp("/") || n.isOp(",")))
                return false;
            break;
        default:
            if (!((n.isWord("TO_NUMBER") || n.isWord("NVL")) && i + 1 < value.size() && value[i + 1].group))
                return false;
        }
    }
    return !value.empty();
}

// `pattern` as a tree, each :V in it standing for `value`.
Nodes withValue(const QString &pattern, const Nodes &value)
{
    Nodes tree = buildTree(tokenize(pattern));
    const std::function<void(Nodes &)> place = [&](Nodes &nodes) {
        for (Node &n : nodes) {
            if (n.group)
                place(n.kids);
            else if (n.tok.kind == Token::Parameter)
                n = groupOf(value, n.tok.space);
        }
    };
    place(tree);
    tree.front().tok.space = QStringLiteral(" ");
    return tree;
}

std::optional<RowLimit> limitOf(const Nodes &c)
{
    if (c.size() < 3)
        return std::nullopt;
    const bool rownumFirst = isRownum(c[0]) && isComparison(c[1]);
    const bool rownumLast = isRownum(c.back()) && isComparison(c[c.size() - 2]);
    if (rownumFirst == rownumLast)
        return std::nullopt;
    QString op = (rownumFirst ? c[1] : c[c.size() - 2]).tok.text;
    const Nodes value = rownumFirst ? Nodes(c.begin() + 2, c.end()) : Nodes(c.begin(), c.end() - 2);
    if (rownumLast) // n > ROWNUM is ROWNUM < n
        op = op == QLatin1String("<")    ? QStringLiteral(">")
             : op == QLatin1String(">")  ? QStringLiteral("<")
             : op == QLatin1String("<=") ? QStringLiteral(">=")
             : op == QLatin1String(">=") ? QStringLiteral("<=")
                                         : op;
    if (value.size() == 1 && !value[0].group && value[0].tok.kind == Token::Number) {
        const double n = value[0].tok.text.toDouble();
        if (op == QLatin1String("<="))
            return n < 1 ? RowLimit{RowLimit::None, {}}
                         : RowLimit{RowLimit::Limit, {number(qint64(std::floor(n)))}};
        if (op == QLatin1String("<"))
            return n <= 1 ? RowLimit{RowLimit::None, {}}
                          : RowLimit{RowLimit::Limit, {number(qint64(std::ceil(n)) - 1)}};
        if (op == QLatin1String("="))
            return n == 1 ? RowLimit{RowLimit::Limit, {number(1)}} : RowLimit{RowLimit::None, {}};
        if (op == QLatin1String(">"))
            return n < 1 ? RowLimit{RowLimit::All, {}} : RowLimit{RowLimit::None, {}};
        return n <= 1 ? RowLimit{RowLimit::All, {}} : RowLimit{RowLimit::None, {}};
    }
    if (!sameForEveryRow(value))
        return std::nullopt;
    // A value known when the statement runs: the same rules, worked out then. A value below
    // one passes no row, and so does Null, for which the comparison is unknown; a negative
    // count is every row.
    QString pattern;
    if (op == QLatin1String("<="))
        pattern = QStringLiteral("CASE WHEN :V >= 1 THEN CAST(FLOOR(:V) AS INTEGER) ELSE 0 END");
    else if (op == QLatin1String("<"))
        pattern = QStringLiteral("CASE WHEN :V > 1 THEN CAST(CEIL(:V) AS INTEGER) - 1 ELSE 0 END");
    else if (op == QLatin1String("="))
        pattern = QStringLiteral("CASE WHEN :V = 1 THEN 1 ELSE 0 END");
    else if (op == QLatin1String(">"))
        pattern = QStringLiteral("CASE WHEN :V < 1 THEN -1 ELSE 0 END");
    else
        pattern = QStringLiteral("CASE WHEN :V <= 1 THEN -1 ELSE 0 END");
    return RowLimit{RowLimit::Limit, withValue(pattern, value)};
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
        // The limited rows go by the name the table went by (its alias, or its own name); a
        // subquery without an alias had none.
        if (Node name = nodes[list.from + 1 + (source.size() - 1)]; !name.group) {
            name.tok.space = QStringLiteral(" ");
            replacement.push_back(std::move(name));
        }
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
