// SPDX-License-Identifier: MIT
#include "implicitconversions.h"

#include "expressiontypes.h"
#include "oraclechecks.h"
#include "oraerror.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <memory>
#include <optional>

namespace server::tree {
namespace {

// What the statement shows of a value's type.
struct Typed
{
    SqlType type = SqlType::Unknown;
    bool blankPadded = false; // a CHAR column or a text literal, which Oracle compares blank-padded
};

struct Scope;
using Columns = std::vector<std::pair<QString, Typed>>;

// One table of a FROM clause: a table of the ERP's schemas, or a subquery with its columns.
struct Source
{
    QString alias;
    QString schema, table; // a table
    bool isTable = false;
    Columns columns;                   // a subquery's named columns
    std::shared_ptr<const Scope> star; // a subquery's "*": the tables of its own FROM
};

// The tables a query block sees: its own FROM, then the blocks around it (correlation).
struct Scope : std::enable_shared_from_this<Scope>
{
    std::vector<Source> sources;
    std::shared_ptr<const Scope> parent;
    bool complete = true; // every table's columns are known: a name none of them has is no column

    bool allKnown() const { return complete && (!parent || parent->allKnown()); }
};

bool isComparison(const Node &n)
{
    return n.isOp("=") || n.isOp("<>") || n.isOp("!=") || n.isOp("^=") || n.isOp("<") || n.isOp(">") ||
           n.isOp("<=") || n.isOp(">=");
}

bool isSetOperator(const Node &n)
{
    return n.isWord("UNION") || n.isWord("INTERSECT") || n.isWord("MINUS") || n.isWord("EXCEPT");
}

bool isSubquery(const Node &n)
{
    return n.group && !n.kids.empty() &&
           (n.kids.front().isWord("SELECT") || n.kids.front().isWord("WITH") ||
            (n.kids.front().group && isSubquery(n.kids.front())));
}

bool isOuterJoinMark(const Node &n)
{
    return n.group && n.kids.size() == 1 && n.kids.front().isOp("+");
}

// Where an operand of a condition stops.
bool isBoundary(const Node &n)
{
    return isClauseWord(n) || isComparison(n) || n.isOp(",") || n.isOp(";") || n.isWord("ANY") ||
           n.isWord("SOME") || n.isWord("PRIOR") || isSetOperator(n);
}

// Words after which a FROM clause's list ends.
bool endsFromList(const Node &n)
{
    return n.isWord("WHERE") || n.isWord("GROUP") || n.isWord("ORDER") || n.isWord("HAVING") ||
           n.isWord("CONNECT") || n.isWord("START") || n.isWord("FOR") || isSetOperator(n);
}

bool isJoinWord(const Node &n)
{
    return n.isWord("JOIN") || n.isWord("LEFT") || n.isWord("RIGHT") || n.isWord("FULL") ||
           n.isWord("INNER") || n.isWord("CROSS") || n.isWord("OUTER") || n.isWord("NATURAL");
}

Typed typedColumn(ColumnType type)
{
    switch (type) {
    case ColumnType::Number:
        return {SqlType::Number, false};
    case ColumnType::Date:
        return {SqlType::Date, false};
    case ColumnType::Varchar2:
        return {SqlType::Text, false};
    case ColumnType::Char:
        return {SqlType::Text, true};
    default:
        return {};
    }
}

// The text arguments (bit 0 for the first) of Oracle's text functions.
unsigned textArguments(const QString &name)
{
    static const QHash<QString, unsigned> functions = {
        {QStringLiteral("UPPER"), 1},  {QStringLiteral("LOWER"), 1},     {QStringLiteral("INITCAP"), 1},
        {QStringLiteral("LENGTH"), 1}, {QStringLiteral("SUBSTR"), 1},    {QStringLiteral("INSTR"), 3},
        {QStringLiteral("LPAD"), 5},   {QStringLiteral("RPAD"), 5},      {QStringLiteral("LTRIM"), 3},
        {QStringLiteral("RTRIM"), 3},  {QStringLiteral("TRIM"), 1},      {QStringLiteral("REPLACE"), 7},
        {QStringLiteral("CONCAT"), 3}, {QStringLiteral("TRANSLATE"), 7}, {QStringLiteral("ORA_LISTAGG"), 1},
    };
    return functions.value(name);
}

// function(nodes[begin, end)) in their place, keeping the blanks before them.
void wrap(Nodes &nodes, std::size_t begin, std::size_t end, const QString &function)
{
    Nodes inner(std::make_move_iterator(nodes.begin() + qsizetype(begin)),
                std::make_move_iterator(nodes.begin() + qsizetype(end)));
    const QString space = inner.front().tok.space;
    inner.front().tok.space.clear();
    nodes.erase(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(end));
    const Node args = groupOf(std::move(inner), QString());
    nodes.insert(nodes.begin() + qsizetype(begin), {word(function, space), args});
}

struct Edit
{
    std::size_t begin = 0, end = 0;
    QString function; // empty: trim the trailing blanks of the literal at `begin`
};

// Applies edits of disjoint ranges; returns how many nodes the list grew by (or shrank: < 0).
std::ptrdiff_t applyEdits(Nodes &nodes, std::vector<Edit> edits)
{
    const auto before = std::ptrdiff_t(nodes.size());
    std::sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) { return a.begin > b.begin; });
    std::size_t limit = nodes.size();
    for (const Edit &e : edits) {
        if (e.end > limit || e.begin >= e.end)
            continue; // overlaps one applied already
        if (e.function.isEmpty()) {
            QString &text = nodes[e.begin].tok.text;
            while (text.endsWith(QLatin1Char(' ')))
                text.chop(1);
        } else {
            wrap(nodes, e.begin, e.end, e.function);
        }
        limit = e.begin;
    }
    return std::ptrdiff_t(nodes.size()) - before;
}

class Converter
{
public:
    explicit Converter(const ColumnTypes &types) : m_types(types) {}

    void statement(Nodes &nodes)
    {
        if (nodes.empty())
            return;
        if (nodes.front().isWord("UPDATE") || nodes.front().isWord("DELETE")) {
            // UPDATE t [alias] SET ... WHERE ..., DELETE [FROM] t [alias] WHERE ...
            std::size_t i = 1;
            if (i < nodes.size() && nodes[i].isWord("FROM"))
                ++i;
            auto scope = std::make_shared<Scope>();
            std::size_t after = i;
            if (i < nodes.size() && nodes[i].isName())
                scope->sources.push_back(tableSource(nodes, i, nodes.size(), after));
            std::size_t where = after;
            while (where < nodes.size() && !nodes[where].isWord("WHERE"))
                ++where;
            if (where < nodes.size())
                convertRange(nodes, where + 1, nodes.size(), scope);
            return;
        }
        query(nodes, nullptr, true, nullptr);
    }

private:
    // Every query block of this level ("select ... union select ..."), or the query in
    // parentheses that stands for one; the columns of the first.
    Columns query(Nodes &nodes, const std::shared_ptr<const Scope> &parent, bool convert,
                  std::shared_ptr<const Scope> *star)
    {
        Columns first;
        bool haveFirst = false;
        std::vector<Typed> firstPositions;
        std::size_t i = 0;
        if (!nodes.empty() && nodes.front().isWord("WITH")) {
            // WITH name AS (query), ...: the named queries are queries of their own.
            for (i = 1; i < nodes.size() && !nodes[i].isWord("SELECT"); ++i)
                if (convert && isSubquery(nodes[i]))
                    query(nodes[i].kids, parent, true, nullptr);
        }
        while (i < nodes.size()) {
            Node &n = nodes[i];
            const bool branchStart = i == 0 || isSetOperator(nodes[i - 1]) ||
                                     (i >= 2 && nodes[i - 1].isWord("ALL") && isSetOperator(nodes[i - 2]));
            if (n.isWord("SELECT")) {
                std::shared_ptr<const Scope> blockStar;
                std::size_t blockEnd = i + 1;
                Columns columns = block(nodes, i, parent, convert, &blockStar, blockEnd);
                if (convert)
                    checkBranchTypes(haveFirst, firstPositions);
                if (!haveFirst) {
                    first = std::move(columns);
                    if (star)
                        *star = blockStar;
                    haveFirst = true;
                }
                i = std::max(blockEnd, i + 1);
                continue;
            }
            if (branchStart && isSubquery(n)) {
                Columns columns = query(n.kids, parent, convert, haveFirst ? nullptr : star);
                if (!haveFirst) {
                    first = std::move(columns);
                    haveFirst = true;
                }
            }
            ++i;
        }
        return first;
    }

    // The table named at i (SCHEMA.TABLE or TABLE) and its alias; `after` is the index past them.
    Source tableSource(const Nodes &nodes, std::size_t i, std::size_t end, std::size_t &after) const
    {
        Source s;
        s.isTable = true;
        std::size_t j = 0;
        const QStringList parts = dottedName(nodes, i, j);
        if (parts.size() == 2) {
            s.schema = parts[0];
            s.table = parts[1];
        } else if (parts.size() == 1) {
            s.table = parts[0];
        }
        s.alias = s.table;
        if (j < end && nodes[j].isWord("AS"))
            ++j;
        if (j < end && nodes[j].isName() && !isClauseWord(nodes[j]) && !isJoinWord(nodes[j]) &&
            !endsFromList(nodes[j]) && !nodes[j].isWord("SET")) {
            s.alias = nodes[j].tok.text;
            ++j;
        }
        after = j;
        return s;
    }

    // One query block: SELECT at `select`, up to the next set operator of the level.
    Columns block(Nodes &nodes, std::size_t select, const std::shared_ptr<const Scope> &parent, bool convert,
                  std::shared_ptr<const Scope> *star, std::size_t &blockEnd)
    {
        std::size_t end = nodes.size();
        for (std::size_t i = select + 1; i < nodes.size(); ++i)
            if (isSetOperator(nodes[i])) {
                end = i;
                break;
            }
        std::size_t from = end;
        for (std::size_t i = select + 1; i < end; ++i)
            if (nodes[i].isWord("FROM")) {
                from = i;
                break;
            }
        std::size_t fromEnd = from;
        while (fromEnd < end && !(fromEnd > from && endsFromList(nodes[fromEnd])))
            ++fromEnd;

        auto scope = std::make_shared<Scope>();
        scope->parent = parent;
        std::vector<std::pair<std::size_t, std::size_t>> joinConditions;
        std::size_t j = from + 1;
        while (j < fromEnd) {
            while (j < fromEnd && (isJoinWord(nodes[j]) || nodes[j].isOp(",")))
                ++j;
            if (j >= fromEnd)
                break;
            if (isSubquery(nodes[j])) {
                Source s;
                s.columns = query(nodes[j].kids, parent, convert, &s.star);
                ++j;
                if (j < fromEnd && nodes[j].isWord("AS"))
                    ++j;
                if (j < fromEnd && nodes[j].isName() && !isClauseWord(nodes[j]) && !isJoinWord(nodes[j])) {
                    s.alias = nodes[j].tok.text;
                    ++j;
                }
                scope->sources.push_back(std::move(s));
            } else if (nodes[j].isName() && !isClauseWord(nodes[j])) {
                std::size_t after = j;
                scope->sources.push_back(tableSource(nodes, j, fromEnd, after));
                const Source &s = scope->sources.back();
                if (s.schema.isEmpty() && s.table != QLatin1String("DUAL"))
                    scope->complete = false; // a name of the WITH clause
                j = std::max(after, j + 1);
            } else {
                scope->complete = false;
                ++j; // something this pass does not read: the server will say what it is
                continue;
            }
            if (j < fromEnd && nodes[j].isWord("ON")) {
                const std::size_t start = ++j;
                while (j < fromEnd && !isJoinWord(nodes[j]) && !nodes[j].isOp(","))
                    ++j;
                joinConditions.emplace_back(start, j);
            } else if (j < fromEnd && nodes[j].isWord("USING")) {
                j += 2;
            }
        }
        if (star)
            *star = scope;

        if (convert) {
            // From the end, so that the ranges before stay where they are.
            convertRange(nodes, fromEnd, end, scope);
            for (auto it = joinConditions.rbegin(); it != joinConditions.rend(); ++it)
                convertRange(nodes, it->first, it->second, scope);
            convertRange(nodes, select + 1, from, scope);
            // The ranges moved: find the FROM and the end again.
            from = select + 1;
            while (from < nodes.size() && !nodes[from].isWord("FROM") && !isSetOperator(nodes[from]))
                ++from;
            end = from;
            while (end < nodes.size() && !isSetOperator(nodes[end]))
                ++end;
        }
        blockEnd = end;

        checkAliasesInConditions(nodes, select, from, end, *scope);

        Columns columns;
        m_positions.clear();
        std::size_t begin = select + 1;
        while (begin < from && (nodes[begin].isWord("DISTINCT") || nodes[begin].isWord("ALL") ||
                                nodes[begin].isWord("UNIQUE")))
            ++begin;
        for (const Nodes &item :
             splitAt(Nodes(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(from)), ",")) {
            if (item.empty())
                continue;
            const Nodes expression = withoutAlias(item);
            m_positions.push_back(item.back().isOp("*") ? Typed{}
                                                        : typeOf(expression, 0, expression.size(), *scope));
            QString name;
            if (expression.size() < item.size())
                name = item.back().tok.text;
            else if (expression.back().isName())
                name = expression.back().tok.text;
            if (name.isEmpty())
                continue;
            columns.emplace_back(name, typeOf(expression, 0, expression.size(), *scope));
        }
        return columns;
    }

    // The branches of a set operation give their columns the same type groups (ORA-01790).
    void checkBranchTypes(bool haveFirst, std::vector<Typed> &firstPositions)
    {
        if (!haveFirst) {
            firstPositions = m_positions;
            return;
        }
        const std::size_t count = std::min(firstPositions.size(), m_positions.size());
        for (std::size_t c = 0; c < count; ++c) {
            const SqlType a = firstPositions[c].type, b = m_positions[c].type;
            const auto known = [](SqlType t) {
                return t == SqlType::Number || t == SqlType::Text || t == SqlType::Date;
            };
            if (known(a) && known(b) && a != b)
                throw oracleError(1790, "expression must have same datatype as corresponding expression");
        }
    }

    // A select list's alias is no name in WHERE or GROUP BY, which Oracle reads before the
    // select list (ORA-00904), where every table the block sees has known columns.
    void checkAliasesInConditions(const Nodes &nodes, std::size_t select, std::size_t from, std::size_t end,
                                  const Scope &scope)
    {
        if (!scope.allKnown() || from >= end)
            return;
        QSet<QString> aliases;
        for (const Nodes &item :
             splitAt(Nodes(nodes.begin() + qsizetype(select) + 1, nodes.begin() + qsizetype(from)), ",")) {
            if (!item.empty() && withoutAlias(item).size() < item.size())
                aliases.insert(item.back().tok.text);
        }
        if (aliases.isEmpty())
            return;
        bool inCondition = false;
        for (std::size_t i = from; i < end; ++i) {
            const Node &n = nodes[i];
            if (n.isWord("WHERE") || (n.isWord("BY") && i > 0 && nodes[i - 1].isWord("GROUP")))
                inCondition = true;
            else if (n.isWord("HAVING") || n.isWord("ORDER") || n.isWord("CONNECT") || n.isWord("START"))
                inCondition = false;
            if (!inCondition)
                continue;
            checkAliasUse(nodes, i, aliases, scope);
        }
    }

    void checkAliasUse(const Nodes &nodes, std::size_t i, const QSet<QString> &aliases, const Scope &scope)
    {
        const Node &n = nodes[i];
        if (n.group) {
            if (!isSubquery(n) && !isOuterJoinMark(n))
                for (std::size_t k = 0; k < n.kids.size(); ++k)
                    checkAliasUse(n.kids, k, aliases, scope);
            return;
        }
        if (!n.isName() || !aliases.contains(n.tok.text))
            return;
        if ((i > 0 && nodes[i - 1].isOp(".")) ||
            (i + 1 < nodes.size() && (nodes[i + 1].isOp(".") || nodes[i + 1].group)))
            return;
        if (scopeColumn(scope, n.tok.text, true))
            return;
        throw oracleError(904, QStringLiteral("%1: invalid identifier").arg(quotedName({n.tok.text})));
    }

    // Conditions and expressions in nodes[begin, end) of a block whose tables are `scope`.
    void convertRange(Nodes &nodes, std::size_t begin, std::size_t end,
                      const std::shared_ptr<const Scope> &scope)
    {
        end = std::min(end, nodes.size());
        for (std::size_t i = begin; i < end; ++i) {
            Node &n = nodes[i];
            if (!n.group || isOuterJoinMark(n))
                continue;
            if (isSubquery(n))
                query(n.kids, scope, true, nullptr);
            else
                convertRange(n.kids, 0, n.kids.size(), scope);
        }

        // Text contexts first: a DATE or NUMBER given to a text function, to || or to LIKE.
        std::vector<Edit> edits;
        for (std::size_t i = begin; i + 1 < end; ++i) {
            const unsigned textArgs = nodes[i].isName() ? textArguments(nodes[i].tok.text) : 0;
            if (!textArgs || !nodes[i + 1].group || (i > 0 && nodes[i - 1].isOp(".")))
                continue;
            Nodes &args = nodes[i + 1].kids;
            if (std::any_of(args.begin(), args.end(), [](const Node &a) { return a.isWord("FROM"); }))
                continue; // TRIM(LEADING 'x' FROM y)
            std::vector<Edit> argEdits;
            std::size_t start = 0, index = 0;
            for (std::size_t k = 0; k <= args.size(); ++k) {
                if (k < args.size() && !args[k].isOp(","))
                    continue;
                if (index < 32 && (textArgs & (1u << index)) && k > start) {
                    const SqlType t = typeOf(args, start, k, *scope).type;
                    if (t == SqlType::Date || t == SqlType::Number)
                        argEdits.push_back({start, k, QStringLiteral("TO_CHAR")});
                }
                start = k + 1;
                ++index;
            }
            applyEdits(args, std::move(argEdits));
        }
        for (std::size_t i = begin; i < end; ++i) {
            if (!nodes[i].isOp("||"))
                continue;
            const std::size_t leftStart = operandStart(nodes, begin, i, true);
            const std::size_t rightEnd = operandEnd(nodes, i + 1, end, true);
            for (const auto &[b, e] : {std::pair{leftStart, i}, std::pair{i + 1, rightEnd}})
                if (b < e && typeOf(nodes, b, e, *scope).type == SqlType::Date &&
                    std::none_of(edits.begin(), edits.end(), [b = b](const Edit &x) { return x.begin == b; }))
                    edits.push_back({b, e, QStringLiteral("TO_CHAR")});
        }
        end = std::size_t(std::ptrdiff_t(end) + applyEdits(nodes, std::move(edits)));

        edits.clear();
        for (std::size_t i = begin; i < end; ++i) {
            if (!nodes[i].isWord("LIKE"))
                continue;
            const std::size_t operatorStart = i > begin && nodes[i - 1].isWord("NOT") ? i - 1 : i;
            const std::size_t leftStart = operandStart(nodes, begin, operatorStart, false);
            const std::size_t patternEnd = operandEnd(nodes, i + 1, end, false);
            for (const auto &[b, e] : {std::pair{leftStart, operatorStart}, std::pair{i + 1, patternEnd}}) {
                const SqlType t = b < e ? typeOf(nodes, b, e, *scope).type : SqlType::Unknown;
                if (t == SqlType::Date || t == SqlType::Number)
                    edits.push_back({b, e, QStringLiteral("TO_CHAR")});
            }
        }
        end = std::size_t(std::ptrdiff_t(end) + applyEdits(nodes, std::move(edits)));

        // Comparisons.
        edits.clear();
        for (std::size_t i = begin; i < end; ++i) {
            const Node &n = nodes[i];
            if (isComparison(n)) {
                const std::size_t leftStart = operandStart(nodes, begin, i, false);
                const std::size_t rightEnd = operandEnd(nodes, i + 1, end, false);
                compare(nodes, leftStart, i, i + 1, rightEnd, *scope, edits);
            } else if (n.isWord("BETWEEN")) {
                const std::size_t operatorStart = i > begin && nodes[i - 1].isWord("NOT") ? i - 1 : i;
                const std::size_t leftStart = operandStart(nodes, begin, operatorStart, false);
                const std::size_t lowEnd = operandEnd(nodes, i + 1, end, false);
                if (lowEnd >= end || !nodes[lowEnd].isWord("AND"))
                    continue;
                const std::size_t highEnd = operandEnd(nodes, lowEnd + 1, end, false);
                compare(nodes, leftStart, operatorStart, i + 1, lowEnd, *scope, edits);
                compare(nodes, leftStart, operatorStart, lowEnd + 1, highEnd, *scope, edits, false);
                i = highEnd - 1;
            } else if (n.isWord("IN") && i + 1 < end && nodes[i + 1].group && !isSubquery(nodes[i + 1])) {
                const std::size_t operatorStart = i > begin && nodes[i - 1].isWord("NOT") ? i - 1 : i;
                const std::size_t leftStart = operandStart(nodes, begin, operatorStart, false);
                if (leftStart == operatorStart)
                    continue;
                const Typed left = typeOf(nodes, leftStart, operatorStart, *scope);
                Nodes &list = nodes[i + 1].kids;
                std::vector<Edit> listEdits;
                std::size_t start = 0;
                for (std::size_t k = 0; k <= list.size(); ++k) {
                    if (k < list.size() && !list[k].isOp(","))
                        continue;
                    if (k > start)
                        compareWith(left, list, start, k, *scope, listEdits);
                    start = k + 1;
                }
                applyEdits(list, std::move(listEdits));
            }
        }
        applyEdits(nodes, std::move(edits));
    }

    // The start of the operand that ends at `end` (exclusive).
    static std::size_t operandStart(const Nodes &nodes, std::size_t begin, std::size_t end,
                                    bool concatenation)
    {
        std::size_t j = end;
        while (j > begin) {
            const Node &prev = nodes[j - 1];
            if (prev.isWord("END")) {
                int depth = 0;
                std::size_t k = j;
                while (k > begin) {
                    --k;
                    if (nodes[k].isWord("END"))
                        ++depth;
                    else if (nodes[k].isWord("CASE") && --depth == 0)
                        break;
                }
                if (depth != 0)
                    return j;
                j = k;
                continue;
            }
            if (isBoundary(prev) || (concatenation && (prev.isOp("||") || prev.isOp("+") || prev.isOp("-"))))
                break;
            --j;
        }
        return j;
    }

    // The end (exclusive) of the operand that starts at `start`.
    static std::size_t operandEnd(const Nodes &nodes, std::size_t start, std::size_t end, bool concatenation)
    {
        std::size_t k = start;
        while (k < end) {
            if (nodes[k].isWord("CASE")) {
                k = std::max(primaryEnd(nodes, k), k + 1);
                continue;
            }
            if (isBoundary(nodes[k]) || (concatenation && k > start &&
                                         (nodes[k].isOp("||") || nodes[k].isOp("+") || nodes[k].isOp("-"))))
                break;
            ++k;
        }
        return k;
    }

    static bool isBindValue(const Nodes &nodes, std::size_t b, std::size_t e)
    {
        return e == b + 1 && !nodes[b].group && nodes[b].tok.kind == Token::Parameter;
    }

    static bool isTextLiteral(const Nodes &nodes, std::size_t b, std::size_t e)
    {
        return e == b + 1 && !nodes[b].group && nodes[b].tok.kind == Token::String;
    }

    // A value compared with another: what Oracle converts, as edits of nodes.
    void compare(const Nodes &nodes, std::size_t lb, std::size_t le, std::size_t rb, std::size_t re,
                 const Scope &scope, std::vector<Edit> &edits, bool editLeft = true)
    {
        if (lb >= le || rb >= re)
            return;
        const Typed left = typeOf(nodes, lb, le, scope);
        const Typed right = typeOf(nodes, rb, re, scope);
        std::vector<Edit> out;
        conversion(left, nodes, rb, re, right, out);
        if (editLeft)
            conversion(right, nodes, lb, le, left, out);
        if ((left.type == SqlType::Date && right.type == SqlType::Number) ||
            (left.type == SqlType::Number && right.type == SqlType::Date))
            throw oracleError(932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                       .arg(QLatin1String(oracleTypeName(left.type)),
                                            QLatin1String(oracleTypeName(right.type))));
        edits.insert(edits.end(), out.begin(), out.end());
    }

    void compareWith(const Typed &left, const Nodes &nodes, std::size_t b, std::size_t e, const Scope &scope,
                     std::vector<Edit> &edits)
    {
        const Typed value = typeOf(nodes, b, e, scope);
        if ((left.type == SqlType::Date && value.type == SqlType::Number) ||
            (left.type == SqlType::Number && value.type == SqlType::Date))
            throw oracleError(932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                       .arg(QLatin1String(oracleTypeName(left.type)),
                                            QLatin1String(oracleTypeName(value.type))));
        conversion(left, nodes, b, e, value, edits);
    }

    // What the value in nodes[b, e) (of type `self`) becomes beside a value of type `other`.
    static void conversion(const Typed &other, const Nodes &nodes, std::size_t b, std::size_t e,
                           const Typed &self, std::vector<Edit> &edits)
    {
        const bool text = self.type == SqlType::Text || isBindValue(nodes, b, e);
        if (other.type == SqlType::Date && text)
            edits.push_back({b, e, QStringLiteral("TO_DATE")});
        else if (other.type == SqlType::Number && text)
            edits.push_back({b, e, QStringLiteral("TO_NUMBER")});
        else if (other.blankPadded && isTextLiteral(nodes, b, e) &&
                 nodes[b].tok.text.endsWith(QLatin1Char(' ')) && !nodes[b].tok.text.trimmed().isEmpty())
            edits.push_back({b, e, QString()});
    }

    // The type of nodes[begin, end) as far as the statement shows it.
    Typed typeOf(const Nodes &e, std::size_t begin, std::size_t end, const Scope &scope)
    {
        std::vector<Typed> operands;
        bool concatenation = false, arithmetic = false;
        std::size_t i = begin;
        while (i < end) {
            while (i < end && (e[i].isOp("+") || e[i].isOp("-")))
                ++i;
            if (i >= end)
                return {};
            std::size_t primary = i;
            Typed t;
            if ((e[i].isWord("DATE") || e[i].isWord("TIMESTAMP")) && i + 1 < end && !e[i + 1].group &&
                e[i + 1].tok.kind == Token::String) {
                t.type = SqlType::Date;
                primary = i + 2;
            } else {
                primary = std::min(primaryEnd(e, i), end);
                if (primary == i)
                    return {};
                t = primaryType(e, i, primary, scope);
            }
            operands.push_back(t);
            i = primary;
            if (i < end && isOuterJoinMark(e[i]))
                ++i;
            if (i >= end)
                break;
            if (e[i].isOp("||"))
                concatenation = true;
            else if (e[i].isOp("+") || e[i].isOp("-") || e[i].isOp("*") || e[i].isOp("/"))
                arithmetic = true;
            else
                return {}; // not one expression
            ++i;
        }
        if (operands.empty())
            return {};
        if (concatenation)
            return {SqlType::Text, false};
        if (!arithmetic)
            return operands.front();
        int dates = 0;
        for (const Typed &t : operands) {
            if (t.type == SqlType::Unknown)
                return {};
            dates += t.type == SqlType::Date ? 1 : 0;
        }
        return {dates == 1 ? SqlType::Date : SqlType::Number, false};
    }

    Typed primaryType(const Nodes &e, std::size_t begin, std::size_t end, const Scope &scope)
    {
        const Node &n = e[begin];
        if (n.group) {
            if (isSubquery(n)) {
                if (++m_depth > maxDepth) {
                    --m_depth;
                    return {};
                }
                Nodes copy = n.kids;
                const Columns columns = query(copy, scope.shared_from_this(), false, nullptr);
                --m_depth;
                return columns.size() == 1 ? columns.front().second : Typed{};
            }
            return typeOf(n.kids, 0, n.kids.size(), scope);
        }
        switch (n.tok.kind) {
        case Token::Number:
            return {SqlType::Number, false};
        case Token::String:
            return {SqlType::Text, true};
        case Token::Identifier:
        case Token::QuotedIdentifier:
            break;
        default:
            return {};
        }
        if (n.tok.kind == Token::Identifier) {
            if (n.isWord("NULL") && end == begin + 1)
                return {SqlType::Null, false};
            if (n.isWord("CASE"))
                return caseType(e, begin + 1, end, scope);
            if (end == begin + 1) {
                if (n.isWord("SYSDATE") || n.isWord("CURRENT_DATE"))
                    return {SqlType::Date, false};
                if (n.isWord("USER"))
                    return {SqlType::Text, false};
                if (n.isWord("ROWNUM") || n.isWord("LEVEL"))
                    return {SqlType::Number, false};
            }
            if (end >= begin + 2 && e[begin + 1].group)
                return callType(n.tok.text, e[begin + 1].kids, scope);
        }
        // A column: NAME, ALIAS.NAME or SCHEMA.TABLE.NAME.
        QStringList parts;
        for (std::size_t i = begin; i < end; i += 2) {
            if (!e[i].isName() || (i + 1 < end && !e[i + 1].isOp(".")))
                return {};
            parts << e[i].tok.text;
        }
        return column(parts, scope);
    }

    Typed caseType(const Nodes &e, std::size_t begin, std::size_t end, const Scope &scope)
    {
        for (std::size_t i = begin; i < end; ++i) {
            if (!(e[i].isWord("THEN") || e[i].isWord("ELSE")))
                continue;
            const std::size_t j = caseResultEnd(e, i + 1, end);
            const Typed t = typeOf(e, i + 1, j, scope);
            if (t.type != SqlType::Null)
                return {t.type, false};
            i = j - 1;
        }
        return {SqlType::Null, false};
    }

    Typed callType(const QString &name, const Nodes &args, const Scope &scope)
    {
        static const QHash<QString, SqlType> fixed = {
            {QStringLiteral("TO_NUMBER"), SqlType::Number},
            {QStringLiteral("COUNT"), SqlType::Number},
            {QStringLiteral("SUM"), SqlType::Number},
            {QStringLiteral("AVG"), SqlType::Number},
            {QStringLiteral("LENGTH"), SqlType::Number},
            {QStringLiteral("INSTR"), SqlType::Number},
            {QStringLiteral("MOD"), SqlType::Number},
            {QStringLiteral("POWER"), SqlType::Number},
            {QStringLiteral("SQRT"), SqlType::Number},
            {QStringLiteral("SIGN"), SqlType::Number},
            {QStringLiteral("ABS"), SqlType::Number},
            {QStringLiteral("CEIL"), SqlType::Number},
            {QStringLiteral("FLOOR"), SqlType::Number},
            {QStringLiteral("EXTRACT"), SqlType::Number},
            {QStringLiteral("MONTHS_BETWEEN"), SqlType::Number},
            {QStringLiteral("REMAINDER"), SqlType::Number},
            {QStringLiteral("TO_CHAR"), SqlType::Text},
            {QStringLiteral("UPPER"), SqlType::Text},
            {QStringLiteral("LOWER"), SqlType::Text},
            {QStringLiteral("INITCAP"), SqlType::Text},
            {QStringLiteral("SUBSTR"), SqlType::Text},
            {QStringLiteral("TRIM"), SqlType::Text},
            {QStringLiteral("LTRIM"), SqlType::Text},
            {QStringLiteral("RTRIM"), SqlType::Text},
            {QStringLiteral("LPAD"), SqlType::Text},
            {QStringLiteral("RPAD"), SqlType::Text},
            {QStringLiteral("REPLACE"), SqlType::Text},
            {QStringLiteral("CONCAT"), SqlType::Text},
            {QStringLiteral("TRANSLATE"), SqlType::Text},
            {QStringLiteral("LISTAGG"), SqlType::Text},
            {QStringLiteral("TO_DATE"), SqlType::Date},
            {QStringLiteral("ADD_MONTHS"), SqlType::Date},
            {QStringLiteral("LAST_DAY"), SqlType::Date},
            {QStringLiteral("NEXT_DAY"), SqlType::Date},
        };
        if (const auto it = fixed.constFind(name); it != fixed.constEnd())
            return {*it, false};
        const std::vector<Nodes> list = splitAt(args, ",");
        if (list.empty())
            return {};
        const auto argType = [&](std::size_t k) { return typeOf(list[k], 0, list[k].size(), scope); };
        if (name == QLatin1String("NVL") || name == QLatin1String("COALESCE")) {
            for (std::size_t k = 0; k < list.size(); ++k)
                if (const Typed t = argType(k); t.type != SqlType::Null)
                    return {t.type, false};
            return {SqlType::Null, false};
        }
        if (name == QLatin1String("DECODE") && list.size() >= 3)
            return {argType(2).type, false};
        if (name == QLatin1String("NVL2") && list.size() == 3)
            return {argType(1).type, false};
        if (name == QLatin1String("TRUNC") || name == QLatin1String("ROUND") ||
            name == QLatin1String("MAX") || name == QLatin1String("MIN") ||
            name == QLatin1String("GREATEST") || name == QLatin1String("LEAST")) {
            const Typed t = argType(0);
            if (t.type == SqlType::Text && (name == QLatin1String("TRUNC") || name == QLatin1String("ROUND")))
                return {};
            return {t.type, false};
        }
        if (name == QLatin1String("CAST") && !list.empty()) {
            const Nodes &c = list.front();
            for (std::size_t k = 0; k + 1 < c.size(); ++k)
                if (c[k].isWord("AS")) {
                    const Node &type = c[k + 1];
                    if (type.isWord("DATE"))
                        return {SqlType::Date, false};
                    if (type.isWord("NUMBER") || type.isWord("INTEGER"))
                        return {SqlType::Number, false};
                    if (type.isWord("VARCHAR2") || type.isWord("VARCHAR"))
                        return {SqlType::Text, false};
                    if (type.isWord("CHAR"))
                        return {SqlType::Text, true};
                }
        }
        return {};
    }

    std::optional<Typed> sourceColumn(const Source &s, const QString &name)
    {
        if (s.isTable) {
            const ColumnType t = m_types(s.schema, s.table, name);
            if (t == ColumnType::Unknown)
                return std::nullopt;
            return typedColumn(t);
        }
        for (const auto &[columnName, type] : s.columns)
            if (columnName == name)
                return type;
        if (s.star)
            return scopeColumn(*s.star, name, false);
        return std::nullopt;
    }

    std::optional<Typed> scopeColumn(const Scope &scope, const QString &name, bool outer)
    {
        std::optional<Typed> found;
        int count = 0;
        for (const Source &s : scope.sources)
            if (const auto t = sourceColumn(s, name)) {
                found = t;
                ++count;
            }
        if (count == 1)
            return found;
        if (count > 1)
            return Typed{};
        if (outer && scope.parent)
            return scopeColumn(*scope.parent, name, true);
        return std::nullopt;
    }

    Typed column(const QStringList &parts, const Scope &scope)
    {
        if (parts.size() == 1)
            return scopeColumn(scope, parts[0], true).value_or(Typed{});
        if (parts.size() == 2) {
            for (const Scope *s = &scope; s; s = s->parent.get())
                for (const Source &source : s->sources)
                    if (source.alias == parts[0])
                        return sourceColumn(source, parts[1]).value_or(Typed{});
            return {};
        }
        if (parts.size() == 3)
            return typedColumn(m_types(parts[0], parts[1], parts[2]));
        return {};
    }

    const ColumnTypes &m_types;
    int m_depth = 0;
    std::vector<Typed> m_positions; // the types of the last block's select list, by position
};

} // namespace

void applyImplicitConversions(Nodes &nodes, const ColumnTypes &columnTypes)
{
    Converter(columnTypes).statement(nodes);
}

} // namespace server::tree
