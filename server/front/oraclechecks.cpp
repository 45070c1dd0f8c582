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

// The text of nodes as a key for comparing expressions: tokens without blanks.
QString keyText(const Nodes &nodes, std::size_t begin, std::size_t end)
{
    QString out;
    for (std::size_t i = begin; i < end && i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.group)
            out += QLatin1Char('(') + keyText(n.kids, 0, n.kids.size()) + QLatin1Char(')');
        else
            out += QString::number(int(n.tok.kind)) + n.tok.text + QLatin1Char(' ');
    }
    return out;
}

QString keyText(const Nodes &nodes)
{
    return keyText(nodes, 0, nodes.size());
}

// A dotted name alone (a column, ALIAS.COLUMN): its last part; empty otherwise.
QString columnName(const Nodes &e)
{
    if (e.empty() || e.size() % 2 == 0)
        return {};
    for (std::size_t i = 0; i < e.size(); ++i)
        if (i % 2 == 0 ? !e[i].isName() || isNotAColumn(e[i]) : !e[i].isOp("."))
            return {};
    return e.back().tok.text;
}

// The GROUP BY expressions of a block, by their key texts and, for columns, by their names.
struct GroupKeys
{
    QSet<QString> expressions;
    QSet<QString> columns;
    bool complete = true; // false for ROLLUP, CUBE and GROUPING SETS, which this check leaves alone
};

// Whether nodes[begin, end) is made of GROUP BY expressions, aggregates and constants only.
bool onlyGrouped(const Nodes &nodes, std::size_t begin, std::size_t end, const GroupKeys &keys)
{
    if (begin >= end || keys.expressions.contains(keyText(nodes, begin, end)))
        return true;
    for (std::size_t i = begin; i < end; ++i) {
        const Node &n = nodes[i];
        if (n.group) {
            if (!isSubquery(n) && !(n.kids.size() == 1 && n.kids.front().isOp("+")) &&
                !onlyGrouped(n.kids, 0, n.kids.size(), keys))
                return false;
            continue;
        }
        if (!n.isName() || isNotAColumn(n))
            continue;
        const bool call = i + 1 < end && nodes[i + 1].group && n.tok.kind == Token::Identifier;
        if (call) {
            const bool analytic = i + 2 < end && nodes[i + 2].isWord("OVER");
            if (!isAggregateCall(nodes, i) && !analytic &&
                !keys.expressions.contains(keyText(nodes, i, i + 2)) &&
                !onlyGrouped(nodes[i + 1].kids, 0, nodes[i + 1].kids.size(), keys))
                return false;
            i += analytic ? 3 : 1;
            continue;
        }
        std::size_t j = i + 1;
        while (j + 1 < end && nodes[j].isOp(".") && nodes[j + 1].isName())
            j += 2;
        if (j < end && nodes[j].group && !(nodes[j].kids.size() == 1 && nodes[j].kids.front().isOp("+"))) {
            // SCHEMA.PACKAGE.FUNCTION(...): its arguments count
            if (!keys.expressions.contains(keyText(nodes, i, j + 1)) &&
                !onlyGrouped(nodes[j].kids, 0, nodes[j].kids.size(), keys))
                return false;
            i = j;
            continue;
        }
        const Nodes name(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(j));
        if (!keys.expressions.contains(keyText(name)) && !keys.columns.contains(name.back().tok.text))
            return false;
        i = j - 1;
    }
    return true;
}

// Whether the nodes hold an analytic function (name(...) OVER (...)) outside subqueries.
bool containsAnalytic(const Nodes &nodes, std::size_t begin, std::size_t end)
{
    for (std::size_t i = begin; i < end && i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.group) {
            if (!isSubquery(n) && containsAnalytic(n.kids, 0, n.kids.size()))
                return true;
        } else if (n.isWord("OVER") && i > 0 && nodes[i - 1].group && i + 1 < nodes.size() &&
                   nodes[i + 1].group) {
            return true;
        }
    }
    return false;
}

// ORDER BY items: their expressions without ASC, DESC and NULLS FIRST/LAST.
std::vector<Nodes> orderItems(const Nodes &nodes, std::size_t orderBy, std::size_t end)
{
    std::vector<Nodes> items =
        splitAt(Nodes(nodes.begin() + qsizetype(orderBy) + 2, nodes.begin() + qsizetype(end)), ",");
    for (Nodes &item : items) {
        if (item.size() >= 2 && item[item.size() - 2].isWord("NULLS"))
            item.resize(item.size() - 2);
        if (!item.empty() && (item.back().isWord("ASC") || item.back().isWord("DESC")))
            item.pop_back();
    }
    return items;
}

// The checks of one query block's clauses: GROUP BY (ORA-00979), analytic functions where they
// are not allowed (ORA-30483), ORDER BY under DISTINCT (ORA-01791) and by position (ORA-01785).
// `compound`: the block is a branch of a set operation, whose ORDER BY (the last branch's)
// takes positions and names only.
void checkClauses(const Nodes &nodes, std::size_t select, const SelectList &list, bool compound)
{
    std::size_t where = list.end, group = list.end, having = list.end, order = list.end;
    for (std::size_t j = list.from; j < list.end; ++j) {
        if (nodes[j].isWord("WHERE") && where == list.end)
            where = j;
        else if (j + 1 < list.end && nodes[j].isWord("GROUP") && nodes[j + 1].isWord("BY"))
            group = j;
        else if (nodes[j].isWord("HAVING"))
            having = j;
        else if (j + 1 < list.end && nodes[j].isWord("ORDER") && nodes[j + 1].isWord("BY"))
            order = j;
    }
    const auto clauseEnd = [&](std::size_t start) {
        std::size_t e = list.end;
        for (const std::size_t c : {where, group, having, order})
            if (c > start && c < e)
                e = c;
        return e;
    };
    for (const std::size_t c : {where, group, having})
        if (c < list.end && containsAnalytic(nodes, c + 1, clauseEnd(c)))
            throw oracleError(30483, "window functions are not allowed here");

    if (group < list.end) {
        GroupKeys keys;
        const std::size_t groupEnd = clauseEnd(group);
        for (const Nodes &e :
             splitAt(Nodes(nodes.begin() + qsizetype(group) + 2, nodes.begin() + qsizetype(groupEnd)), ",")) {
            if (e.empty())
                continue;
            if (e.front().isWord("ROLLUP") || e.front().isWord("CUBE") || e.front().isWord("GROUPING"))
                keys.complete = false;
            keys.expressions.insert(keyText(e));
            if (const QString name = columnName(e); !name.isEmpty())
                keys.columns.insert(name);
        }
        if (keys.complete)
            for (const Nodes &item : list.items)
                if (!item.empty() && !(item.size() == 1 && item.front().isOp("*")) &&
                    !onlyGrouped(item, 0, item.size(), keys))
                    throw oracleError(979, "not a GROUP BY expression");
    }

    if (order >= list.end)
        return;
    const bool distinct = select + 1 < nodes.size() &&
                          (nodes[select + 1].isWord("DISTINCT") || nodes[select + 1].isWord("UNIQUE"));
    const bool star = std::any_of(list.items.begin(), list.items.end(),
                                  [](const Nodes &item) { return !item.empty() && item.back().isOp("*"); });
    // The select list's expressions and the names its columns go by.
    QSet<QString> selected, names;
    std::size_t begin = select + 1;
    while (begin < list.from &&
           (nodes[begin].isWord("DISTINCT") || nodes[begin].isWord("ALL") || nodes[begin].isWord("UNIQUE")))
        ++begin;
    for (const Nodes &item :
         splitAt(Nodes(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(list.from)), ",")) {
        const Nodes expression = withoutAlias(item);
        selected.insert(keyText(expression));
        if (expression.size() < item.size())
            names.insert(item.back().tok.text);
        if (const QString name = columnName(expression); !name.isEmpty())
            names.insert(name);
    }
    for (const Nodes &item : orderItems(nodes, order, clauseEnd(order))) {
        if (item.size() == 1 && !item.front().group && item.front().tok.kind == Token::Number) {
            bool whole = false;
            const int position = item.front().tok.text.toInt(&whole);
            if (!star && (!whole || position < 1 || position > int(list.items.size())))
                throw oracleError(1785, "ORDER BY item must be the number of a SELECT-list expression");
            continue;
        }
        if (compound) {
            if (columnName(item).isEmpty() || item.size() != 1)
                throw oracleError(1785, "ORDER BY item must be the number of a SELECT-list expression");
            continue;
        }
        if (distinct && !star && !selected.contains(keyText(item)) &&
            !(item.size() == 1 && names.contains(columnName(item))))
            throw oracleError(1791, "not a SELECTed expression");
    }
}

// LIKE 'pattern' ESCAPE 'c' with both literal: the escape character is one character
// (ORA-01425) and stands only before '%', '_' or itself (ORA-01424), whatever text is matched.
void checkEscapes(const Nodes &nodes)
{
    const auto literal = [&](std::size_t i) {
        return i < nodes.size() && !nodes[i].group && nodes[i].tok.kind == Token::String;
    };
    for (std::size_t i = 0; i + 3 < nodes.size(); ++i) {
        if (!nodes[i].isWord("LIKE") || !literal(i + 1) || !nodes[i + 2].isWord("ESCAPE") || !literal(i + 3))
            continue;
        const QString escape = nodes[i + 3].tok.text;
        if (escape.size() != 1)
            throw oracleError(1425, "escape character must be character string of length 1");
        const QString pattern = nodes[i + 1].tok.text;
        for (qsizetype k = 0; k < pattern.size(); ++k) {
            if (pattern[k] != escape.front())
                continue;
            if (k + 1 >= pattern.size() ||
                !(pattern[k + 1] == QLatin1Char('%') || pattern[k + 1] == QLatin1Char('_') ||
                  pattern[k + 1] == escape.front()))
                throw oracleError(1424, "missing or illegal character following the escape character");
            ++k;
        }
    }
}

// A binary operator with nothing after it ("1 +", "a = from"): Oracle's parser misses the
// expression that should follow.
void checkOperands(const Nodes &nodes)
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.group || n.tok.kind != Token::Operator)
            continue;
        const bool comparison = n.isOp("=") || n.isOp("<>") || n.isOp("!=") || n.isOp("^=") || n.isOp("<") ||
                                n.isOp(">") || n.isOp("<=") || n.isOp(">=");
        const bool arithmetic = n.isOp("+") || n.isOp("-") || n.isOp("/") || n.isOp("||") ||
                                (n.isOp("*") && i > 0 && !nodes[i - 1].isOp(",") && !nodes[i - 1].isOp(".") &&
                                 !nodes[i - 1].isWord("SELECT") && !nodes[i - 1].isWord("DISTINCT") &&
                                 !nodes[i - 1].isWord("ALL"));
        if (!comparison && !arithmetic)
            continue;
        if (nodes.size() == 1 && n.isOp("+"))
            continue; // (+)
        const bool missing =
            i + 1 >= nodes.size() || nodes[i + 1].isOp(",") || nodes[i + 1].isOp(";") ||
            (isClauseWord(nodes[i + 1]) && !nodes[i + 1].isWord("NOT") && !nodes[i + 1].isWord("ALL") &&
             !nodes[i + 1].isWord("EXISTS") && !nodes[i + 1].isWord("DISTINCT"));
        if (missing)
            throw oracleError(936, "missing expression");
    }
    if (!nodes.empty() &&
        (nodes.back().isWord("WHERE") || nodes.back().isWord("AND") || nodes.back().isWord("OR")))
        throw oracleError(936, "missing expression");
}

// Conditions. Oracle has no boolean values: what WHERE, HAVING, a join's ON, START WITH,
// CONNECT BY and a searched CASE's WHEN take, and each operand of AND, OR and NOT there, is a
// comparison, a test (IS, LIKE, IN, BETWEEN, EXISTS, REGEXP_LIKE...) or such a condition in
// parentheses: "WHERE 1" or "WHEN flag THEN" is ORA-00920, where SQLite and PostgreSQL read a
// number or a column as a truth value.

bool isComparisonOp(const Node &n)
{
    return n.isOp("=") || n.isOp("<>") || n.isOp("!=") || n.isOp("^=") || n.isOp("<") || n.isOp(">") ||
           n.isOp("<=") || n.isOp(">=");
}

// Where the condition that begins at `begin` ends: at THEN for a WHEN, otherwise at the word
// that begins the next clause (CASE ... END spans are skipped whole).
std::size_t conditionEnd(const Nodes &nodes, std::size_t begin, bool when)
{
    int cases = 0;
    for (std::size_t i = begin; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.isWord("CASE"))
            ++cases;
        else if (n.isWord("END") && cases > 0)
            --cases;
        if (cases > 0)
            continue;
        if (when
                ? n.isWord("THEN")
                : (isSetOperator(n) || n.isOp(";") || n.isOp(",") || n.isWord("GROUP") || n.isWord("ORDER") ||
                   n.isWord("HAVING") || n.isWord("CONNECT") || n.isWord("START") || n.isWord("WHERE") ||
                   n.isWord("JOIN") || n.isWord("LEFT") || n.isWord("RIGHT") || n.isWord("INNER") ||
                   n.isWord("FULL") || n.isWord("CROSS") || n.isWord("NATURAL") || n.isWord("FOR") ||
                   n.isWord("RETURNING") || n.isWord("RETURN") || n.isWord("WHEN") || n.isWord("THEN")))
            return i;
    }
    return nodes.size();
}

// The top-level parts of `condition` between `word` (AND or OR), CASE ... END spans and a
// BETWEEN's own AND kept whole.
std::vector<Nodes> partsAt(const Nodes &condition, const char *word)
{
    std::vector<Nodes> parts(1);
    int cases = 0;
    bool inBetween = false;
    for (const Node &n : condition) {
        if (n.isWord("CASE"))
            ++cases;
        else if (n.isWord("END") && cases > 0)
            --cases;
        else if (cases == 0 && n.isWord("BETWEEN"))
            inBetween = true;
        if (cases == 0 && n.isWord(word)) {
            if (qstrcmp(word, "AND") == 0 && inBetween) {
                inBetween = false;
            } else {
                parts.emplace_back();
                continue;
            }
        }
        parts.back().push_back(n);
    }
    return parts;
}

void checkCondition(const Nodes &condition);

void checkRelation(Nodes operand)
{
    while (!operand.empty() && operand.front().isWord("NOT"))
        operand.erase(operand.begin());
    if (operand.empty())
        return; // ORA-00936, found by the check of operands
    if (operand.size() == 1 && operand.front().group && !isSubquery(operand.front())) {
        checkCondition(operand.front().kids);
        return;
    }
    int cases = 0;
    for (std::size_t i = 0; i < operand.size(); ++i) {
        const Node &n = operand[i];
        if (n.isWord("CASE"))
            ++cases;
        else if (n.isWord("END") && cases > 0)
            --cases;
        if (cases > 0 || n.group)
            continue;
        if (isComparisonOp(n) || n.isWord("IS") || n.isWord("LIKE") || n.isWord("LIKEC") ||
            n.isWord("LIKE2") || n.isWord("LIKE4") || n.isWord("IN") || n.isWord("BETWEEN") ||
            n.isWord("EXISTS") || n.isWord("MEMBER") || n.isWord("SUBMULTISET") || n.isWord("OF"))
            return;
        if ((n.isWord("REGEXP_LIKE") || n.isWord("LNNVL")) && i + 1 < operand.size() && operand[i + 1].group)
            return;
    }
    throw oracleError(920, "invalid relational operator");
}

void checkCondition(const Nodes &condition)
{
    for (const Nodes &alternative : partsAt(condition, "OR"))
        for (const Nodes &operand : partsAt(alternative, "AND"))
            checkRelation(operand);
}

// Every condition of this level, each checked where it begins.
void checkConditions(const Nodes &nodes)
{
    // The CASEs whose WHENs take conditions (CASE WHEN ..., not CASE value WHEN ...), open
    // at this point of the level.
    std::vector<bool> cases;
    bool joined = false; // a JOIN since the last FROM: its ON takes a condition
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.group)
            continue;
        if (n.isWord("CASE")) {
            cases.push_back(i + 1 < nodes.size() && nodes[i + 1].isWord("WHEN"));
            continue;
        }
        if (n.isWord("END") && !cases.empty()) {
            cases.pop_back();
            continue;
        }
        if (n.isWord("FROM"))
            joined = false;
        else if (n.isWord("JOIN"))
            joined = true;
        bool condition = false;
        bool when = false;
        if (n.isWord("WHERE") || n.isWord("HAVING"))
            condition = true;
        else if (n.isWord("ON") && joined)
            condition = true;
        else if (n.isWord("WHEN") && !cases.empty() && cases.back())
            condition = when = true;
        else if ((n.isWord("START") || n.isWord("CONNECT")) && i + 1 < nodes.size() &&
                 (nodes[i + 1].isWord("WITH") || nodes[i + 1].isWord("BY"))) {
            condition = true;
            ++i;
            if (i + 1 < nodes.size() && nodes[i + 1].isWord("NOCYCLE"))
                ++i;
        }
        if (!condition)
            continue;
        const std::size_t end = conditionEnd(nodes, i + 1, when);
        if (end > i + 1)
            checkCondition(Nodes(nodes.begin() + qsizetype(i) + 1, nodes.begin() + qsizetype(end)));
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
    checkOperands(nodes);
    checkEscapes(nodes);
    bool compound = false, ordered = false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (isSetOperator(nodes[i]) && ordered) // "... ORDER BY 1 UNION ...": the ORDER BY ends the query
            throw oracleError(933, "SQL command not properly ended");
        compound |= isSetOperator(nodes[i]);
        ordered |= i + 1 < nodes.size() && nodes[i].isWord("ORDER") && nodes[i + 1].isWord("BY");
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
        checkClauses(nodes, i, list, compound);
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
    checkConditions(nodes);
}

} // namespace

bool isAggregateName(const QString &name)
{
    static const QSet<QString> names = {QStringLiteral("COUNT"),    QStringLiteral("SUM"),
                                        QStringLiteral("AVG"),      QStringLiteral("MIN"),
                                        QStringLiteral("MAX"),      QStringLiteral("STDDEV"),
                                        QStringLiteral("VARIANCE"), QStringLiteral("LISTAGG"),
                                        QStringLiteral("MEDIAN"),   QStringLiteral("ORA_LISTAGG")};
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
