// SPDX-License-Identifier: MIT
#include "oraclechecks.h"

#include "expressiontypes.h"
#include "oraerror.h"
#include "oranumber.h"

#include <QSet>

#include <algorithm>

namespace server::tree {
namespace {

bool isSetOperator(const Node &n)
{
    return n.isWord("UNION") || n.isWord("INTERSECT") || n.isWord("MINUS") || n.isWord("EXCEPT");
}

bool isSubquery(const Node &n)
{
    return n.group && !n.kids.empty() && (n.kids.front().isWord("SELECT") || n.kids.front().isWord("WITH"));
}

// Names that are neither columns nor functions where they stand alone.
bool isNotAColumn(const Node &n)
{
    static const QSet<QString> words = {
        QStringLiteral("NULL"),    QStringLiteral("CASE"),  QStringLiteral("ROWNUM"),
        QStringLiteral("LEVEL"),   QStringLiteral("PRIOR"), QStringLiteral("CURRENT_DATE"),
        QStringLiteral("DEFAULT"), QStringLiteral("TRUE"),  QStringLiteral("FALSE")};
    return isClauseWord(n) || (n.tok.kind == Token::Identifier && words.contains(n.tok.text));
}

bool containsAggregate(const Nodes &nodes)
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.group) {
            if (!isSubquery(n) && containsAggregate(n.kids))
                return true;
        } else if (isAggregateCall(nodes, i)) {
            return true;
        }
    }
    return false;
}

// Whether the expression names a column outside every aggregate.
bool containsBareColumn(const Nodes &nodes)
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.group) {
            if (!isSubquery(n) && containsBareColumn(n.kids))
                return true;
            continue;
        }
        if (!n.isName())
            continue;
        const bool call = i + 1 < nodes.size() && nodes[i + 1].group && n.tok.kind == Token::Identifier;
        if (call) {
            // An aggregate's argument is not a bare column; an analytic function's are its own.
            const bool analytic = i + 2 < nodes.size() && nodes[i + 2].isWord("OVER");
            if (!isAggregateCall(nodes, i) && !analytic && containsBareColumn(nodes[i + 1].kids))
                return true;
            i += analytic ? 3 : 1;
            continue;
        }
        if (!isNotAColumn(n))
            return true;
    }
    return false;
}

std::vector<SqlType> columnTypes(const Nodes &nodes, std::size_t select)
{
    std::vector<SqlType> types;
    for (const Nodes &item : selectList(nodes, select).items)
        types.push_back(staticType(item));
    return types;
}

bool known(SqlType t)
{
    return t == SqlType::Number || t == SqlType::Text || t == SqlType::Date;
}

void checkSetOperands(const Nodes &nodes)
{
    // The branches of a chain of set operators at this level: query blocks, or queries in
    // parentheses.
    std::vector<std::vector<SqlType>> branches;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const bool first = i == 0 || isSetOperator(nodes[i - 1]) ||
                           (i >= 2 && nodes[i - 1].isWord("ALL") && isSetOperator(nodes[i - 2]));
        if (!first)
            continue;
        if (nodes[i].isWord("SELECT"))
            branches.push_back(columnTypes(nodes, i));
        else if (isSubquery(nodes[i]) && nodes[i].kids.front().isWord("SELECT"))
            branches.push_back(columnTypes(nodes[i].kids, 0));
    }
    for (std::size_t b = 1; b < branches.size(); ++b) {
        const std::size_t count = std::min(branches[0].size(), branches[b].size());
        for (std::size_t c = 0; c < count; ++c) {
            if (known(branches[0][c]) && known(branches[b][c]) && branches[0][c] != branches[b][c])
                throw oracleError(1790, "expression must have same datatype as corresponding expression");
        }
    }
}

void checkCase(const Nodes &nodes, std::size_t caseAt)
{
    SqlType expected = SqlType::Unknown;
    int depth = 0;
    for (std::size_t i = caseAt + 1; i < nodes.size(); ++i) {
        if (nodes[i].isWord("CASE"))
            ++depth;
        else if (nodes[i].isWord("END") && depth-- == 0)
            return;
        if (depth > 0 || !(nodes[i].isWord("THEN") || nodes[i].isWord("ELSE")))
            continue;
        std::size_t j = i + 1;
        int inner = 0;
        while (j < nodes.size() && (inner > 0 || !(nodes[j].isWord("WHEN") || nodes[j].isWord("ELSE") ||
                                                   nodes[j].isWord("END")))) {
            inner += nodes[j].isWord("CASE") ? 1 : nodes[j].isWord("END") ? -1 : 0;
            ++j;
        }
        const SqlType t = staticType(Nodes(nodes.begin() + qsizetype(i) + 1, nodes.begin() + qsizetype(j)));
        if (!known(t))
            continue;
        if (!known(expected))
            expected = t;
        else if (t != expected)
            throw oracleError(
                932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                         .arg(QLatin1String(oracleTypeName(expected)), QLatin1String(oracleTypeName(t))));
    }
}

// Tokens Oracle's SQL does not have, and literals beyond its limits.
void checkToken(const Token &t)
{
    if (t.kind == Token::Operator &&
        (t.text == QLatin1String(";") || t.text == QLatin1String("%") || t.text == QLatin1String("@")))
        throw oracleError(911, "invalid character"); // ";": a second statement in the text
    if (t.kind == Token::String && t.text.toUtf8().size() > 4000)
        throw oracleError(1704, "string literal too long");
    if (t.kind == Token::Number) {
        const auto n = OraNumber::parse(t.text, QLatin1Char('.'));
        if (n && n->magnitude() > 126)
            throw oracleError(1426, "numeric overflow");
    }
}

void checkLevel(const Nodes &nodes)
{
    for (const Node &n : nodes) {
        if (n.group)
            checkLevel(n.kids);
        else
            checkToken(n.tok);
    }
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].isWord("CASE"))
            checkCase(nodes, i);
        if (!nodes[i].isWord("SELECT"))
            continue;
        const SelectList list = selectList(nodes, i);
        if (list.from == nodes.size())
            throw oracleError(923, "FROM keyword not found where expected");
        // "select from t", "select a,, b from t"
        if (list.items.empty() ||
            std::any_of(list.items.begin(), list.items.end(), [](const Nodes &item) { return item.empty(); }))
            throw oracleError(936, "missing expression");
        bool grouped = false;
        for (std::size_t j = list.from; j + 1 < list.end; ++j)
            grouped |= nodes[j].isWord("GROUP") && nodes[j + 1].isWord("BY");
        if (grouped)
            continue;
        bool aggregate = false, bare = false;
        for (const Nodes &item : list.items) {
            aggregate |= containsAggregate(item);
            bare |= containsBareColumn(item);
        }
        if (aggregate && bare)
            throw oracleError(937, "not a single-group group function");
    }
    checkSetOperands(nodes);
}

} // namespace

bool isAggregateName(const QString &name)
{
    static const QSet<QString> names = {
        QStringLiteral("COUNT"),    QStringLiteral("SUM"),     QStringLiteral("AVG"),
        QStringLiteral("MIN"),      QStringLiteral("MAX"),     QStringLiteral("STDDEV"),
        QStringLiteral("VARIANCE"), QStringLiteral("LISTAGG"), QStringLiteral("MEDIAN")};
    return names.contains(name);
}

bool isAggregateCall(const Nodes &nodes, std::size_t i)
{
    return i + 1 < nodes.size() && nodes[i].tok.kind == Token::Identifier && !nodes[i].group &&
           nodes[i + 1].group && isAggregateName(nodes[i].tok.text) &&
           !(i + 2 < nodes.size() && nodes[i + 2].isWord("OVER")) && !(i > 0 && nodes[i - 1].isOp("."));
}

Nodes withoutAlias(Nodes item)
{
    if (item.size() < 2 || !item.back().isName() || isNotAColumn(item.back()))
        return item;
    const Node &before = item[item.size() - 2];
    if (before.isOp("."))
        return item;
    const bool operand =
        before.group || before.isName() || before.isWord("END") ||
        (!before.group && (before.tok.kind == Token::Number || before.tok.kind == Token::String ||
                           before.tok.kind == Token::Parameter));
    if (!operand && !before.isWord("AS"))
        return item;
    item.pop_back();
    if (item.back().isWord("AS"))
        item.pop_back();
    return item;
}

SelectList selectList(const Nodes &nodes, std::size_t select)
{
    SelectList list;
    list.end = nodes.size();
    for (std::size_t i = select + 1; i < nodes.size(); ++i) {
        if (isSetOperator(nodes[i])) {
            list.end = i;
            break;
        }
    }
    list.from = list.end;
    for (std::size_t i = select + 1; i < list.end; ++i) {
        if (nodes[i].isWord("FROM")) {
            list.from = i;
            break;
        }
    }
    std::size_t begin = select + 1;
    while (begin < list.from &&
           (nodes[begin].isWord("DISTINCT") || nodes[begin].isWord("ALL") || nodes[begin].isWord("UNIQUE")))
        ++begin;
    const Nodes items(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(list.from));
    for (Nodes &item : splitAt(items, ","))
        list.items.push_back(withoutAlias(std::move(item)));
    if (list.from == list.end)
        list.from = nodes.size();
    return list;
}

void checkOracleRules(const Nodes &nodes)
{
    checkLevel(nodes);
}

} // namespace server::tree
