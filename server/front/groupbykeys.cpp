// SPDX-License-Identifier: MIT
#include "groupbykeys.h"

#include "catalog.h"
#include "dialect.h"
#include "lexer.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <optional>

namespace server {
namespace {

using namespace tree;

std::atomic<bool> enabled{true};

// How deep the proof follows derived tables and function templates.
constexpr int maxProofDepth = 8;

// Where a column's value comes from: TABLE.COLUMN of the row found by the primary key.
struct Source
{
    QString table;
    QString column;
    friend bool operator==(const Source &, const Source &) = default;
};

QString nameOf(const Node &n)
{
    return n.tok.text; // identifiers are upper case already; quoted ones exact
}

// Whether two expressions are the same text, blanks aside.
bool sameNodes(const Nodes &a, const Nodes &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].group != b[i].group || a[i].tok.kind != b[i].tok.kind || a[i].tok.text != b[i].tok.text)
            return false;
        if (a[i].group && !sameNodes(a[i].kids, b[i].kids))
            return false;
    }
    return true;
}

bool isQuery(const Node &n)
{
    return n.group && !n.kids.empty() && n.kids.front().isWord("SELECT");
}

// One SELECT block: its select list, FROM clause, WHERE condition and what follows.
struct Block
{
    bool distinct = false;
    std::vector<Nodes> items;
    Nodes from;
    Nodes where;
    Nodes groupBy;
    bool hasWhere = false, hasGroupBy = false, hasRest = false; // rest: HAVING, ORDER BY, CONNECT BY...
};

std::optional<Block> parseBlock(const Nodes &nodes)
{
    if (nodes.empty() || !nodes.front().isWord("SELECT"))
        return std::nullopt;
    Block b;
    size_t i = 1;
    if (i < nodes.size() && (nodes[i].isWord("DISTINCT") || nodes[i].isWord("UNIQUE"))) {
        b.distinct = true;
        ++i;
    } else if (i < nodes.size() && nodes[i].isWord("ALL")) {
        ++i;
    }
    enum Part { List, From, Where, GroupBy } part = List;
    Nodes list;
    for (; i < nodes.size(); ++i) {
        const Node &n = nodes[i];
        if (n.isWord("FROM") && part == List) {
            part = From;
        } else if (n.isWord("WHERE") && part == From) {
            part = Where;
            b.hasWhere = true;
        } else if (n.isWord("GROUP") && i + 1 < nodes.size() && nodes[i + 1].isWord("BY") &&
                   (part == From || part == Where)) {
            part = GroupBy;
            b.hasGroupBy = true;
            ++i;
        } else if (part != List && (n.isWord("HAVING") || n.isWord("ORDER") || n.isWord("CONNECT") ||
                                    n.isWord("START") || n.isWord("FOR") || n.isWord("MODEL") ||
                                    n.isWord("WINDOW") || n.isWord("FETCH") || n.isWord("OFFSET"))) {
            b.hasRest = true;
            break;
        } else {
            Nodes &target = part == List ? list : part == From ? b.from : part == Where ? b.where : b.groupBy;
            target.push_back(n);
        }
    }
    if (part == List || list.empty())
        return std::nullopt;
    b.items = splitAt(list, ",");
    return b;
}

// The branches of a query: SELECT blocks joined by UNION or UNION ALL (whose rows are rows of
// the branches); nothing for any other shape.
std::vector<Nodes> unionBranches(const Nodes &query)
{
    std::vector<Nodes> branches(1);
    for (size_t i = 0; i < query.size(); ++i) {
        const Node &n = query[i];
        if (n.isWord("UNION")) {
            if (i + 1 < query.size() && query[i + 1].isWord("ALL"))
                ++i;
            branches.emplace_back();
            continue;
        }
        if (n.isWord("INTERSECT") || n.isWord("MINUS") || n.isWord("EXCEPT") || n.isWord("WITH"))
            return {};
        branches.back().push_back(n);
    }
    for (const Nodes &b : branches)
        if (b.empty() || !b.front().isWord("SELECT"))
            return {};
    return branches;
}

// An item's column name (its alias, or the column it names) and its expression; an empty name
// for an expression without an alias.
struct Item
{
    QString name;
    Nodes expr;
    Node nameNode;
};

Item parseItem(const Nodes &item)
{
    Item out;
    out.expr = item;
    if (item.empty())
        return out;
    const size_t n = item.size();
    if (n >= 2 && item[n - 1].isName() && !item[n - 2].isOp(".")) {
        out.name = nameOf(item[n - 1]);
        out.nameNode = item[n - 1];
        out.expr.assign(item.begin(), item.end() - (n >= 3 && item[n - 2].isWord("AS") ? 2 : 1));
    } else if (item[n - 1].isName() && (n == 1 || (n == 3 && item[1].isOp(".") && item[0].isName()))) {
        out.name = nameOf(item[n - 1]);
        out.nameNode = item[n - 1];
    }
    return out;
}

// The column a plain reference names ("a.c" or "c"), with the alias it is qualified with.
bool columnReference(const Nodes &expr, QString &qualifier, QString &column)
{
    if (expr.size() == 1 && expr[0].isName()) {
        qualifier.clear();
        column = nameOf(expr[0]);
        return true;
    }
    if (expr.size() == 3 && expr[0].isName() && expr[1].isOp(".") && expr[2].isName()) {
        qualifier = nameOf(expr[0]);
        column = nameOf(expr[2]);
        return true;
    }
    return false;
}

// A key expression the proof accepts: columns, and NVL/COALESCE of columns. Anything that
// might give another value when evaluated again (ROWNUM, SYSDATE, a subquery, a sequence) is
// out.
bool plainKeyExpression(const Nodes &expr)
{
    if (expr.empty())
        return false;
    for (size_t i = 0; i < expr.size(); ++i) {
        const Node &n = expr[i];
        if (n.group) {
            if (i == 0 || !(expr[i - 1].isWord("NVL") || expr[i - 1].isWord("COALESCE")))
                return false;
            for (const Nodes &arg : splitAt(n.kids, ","))
                if (!plainKeyExpression(arg))
                    return false;
        } else if (n.isWord("NVL") || n.isWord("COALESCE")) {
            if (i + 1 >= expr.size() || !expr[i + 1].group)
                return false;
        } else if (n.isOp(".")) {
            if (i == 0 || i + 1 >= expr.size())
                return false;
        } else if (!n.isName() || n.isWord("ROWNUM") || n.isWord("SYSDATE") || n.isWord("LEVEL") ||
                   n.isWord("USER") || n.isWord("NEXTVAL") || n.isWord("CURRVAL") || n.isWord("NULL")) {
            return false;
        }
    }
    return true;
}

// A table of a FROM clause: a table of the ERP's schemas, a derived table or a pipelined
// function, by the alias the block names it with.
struct FromSource
{
    enum Kind { Table, Derived, Function } kind = Table;
    QString schema, table;
    Nodes derived;
    const CatalogEntry *entry = nullptr;
    bool outer = false; // outer-joined: its columns may be Null-extended
};

struct FromClause
{
    QHash<QString, FromSource> sources;
    std::vector<Nodes> conditions; // conjuncts that hold on every row of the block
};

bool isOuterJoinMark(const Node &n)
{
    return n.group && n.kids.size() == 1 && n.kids[0].isOp("+");
}

// The aliases a condition marks with (+); false when the condition holds a mark the proof
// does not read.
bool outerJoinedAliases(const Nodes &condition, QSet<QString> &aliases)
{
    for (size_t i = 0; i < condition.size(); ++i) {
        if (!isOuterJoinMark(condition[i]))
            continue;
        if (i < 3 || !condition[i - 1].isName() || !condition[i - 2].isOp(".") || !condition[i - 3].isName())
            return false;
        aliases.insert(nameOf(condition[i - 3]));
    }
    return true;
}

bool containsOuterJoinMark(const Nodes &nodes)
{
    return std::any_of(nodes.begin(), nodes.end(), isOuterJoinMark);
}

// One table reference of a FROM clause, "schema.table [alias]", "(query) alias" or
// "table(pkg.function(...)) alias"; false for anything else (a parenthesised join, a
// table the front does not know, a database link).
bool readSource(const Nodes &ref, const Dialect &dialect, QString &alias, FromSource &source)
{
    if (ref.empty())
        return false;
    size_t end = 0;
    if (isQuery(ref[0])) {
        source.kind = FromSource::Derived;
        source.derived = ref[0].kids;
        end = 1;
    } else if (ref[0].isWord("TABLE") && ref.size() >= 2 && ref[1].group) {
        const Nodes &inner = ref[1].kids;
        if (inner.empty() || !inner[0].isName())
            return false;
        size_t nameEnd = 0;
        const QStringList parts = dottedName(inner, 0, nameEnd);
        if (nameEnd + 1 != inner.size() || !inner[nameEnd].group)
            return false;
        source.kind = FromSource::Function;
        source.entry = dialect.catalog().findEntry(parts.join(QLatin1Char('.')));
        if (!source.entry || source.entry->kind != CatalogEntry::TableFunction)
            return false;
        end = 2;
    } else if (ref[0].tok.kind == Token::Identifier && dialect.catalog().isSchemaName(ref[0].tok.text)) {
        const QStringList parts = dottedName(ref, 0, end);
        if (parts.size() != 2)
            return false;
        source.kind = FromSource::Table;
        source.schema = parts[0];
        source.table = parts[1].toUpper();
        alias = source.table;
    } else {
        return false;
    }
    if (end + 1 == ref.size() && ref[end].isName())
        alias = nameOf(ref[end]);
    else if (end != ref.size())
        return false;
    return !alias.isEmpty();
}

bool isJoinWord(const Node &n)
{
    return n.isWord("JOIN") || n.isWord("INNER") || n.isWord("LEFT") || n.isWord("RIGHT") ||
           n.isWord("FULL") || n.isWord("CROSS") || n.isWord("NATURAL");
}

// The tables of a block and the conditions that hold on each of its rows: the conjuncts of
// WHERE without (+) and of the ON of each inner join. A LEFT JOIN, and a table that a (+)
// marks, may be Null-extended: they count as outer. RIGHT and FULL joins, USING and NATURAL
// joins are not read (nothing is proven for the block).
std::optional<FromClause> readFromClause(const Block &block, const Dialect &dialect)
{
    FromClause out;
    const Nodes &from = block.from;
    size_t i = 0;
    bool first = true;
    while (i < from.size()) {
        bool outer = false;
        bool inner = first;
        if (!first) {
            if (from[i].isOp(",")) {
                inner = true;
                ++i;
            } else if (from[i].isWord("JOIN") || from[i].isWord("INNER") || from[i].isWord("CROSS")) {
                inner = true;
                i += from[i].isWord("JOIN") ? 1 : 2;
                if (i > from.size() || !from[i - 1].isWord("JOIN"))
                    return std::nullopt;
            } else if (from[i].isWord("LEFT")) {
                outer = true;
                ++i;
                if (i < from.size() && from[i].isWord("OUTER"))
                    ++i;
                if (i >= from.size() || !from[i].isWord("JOIN"))
                    return std::nullopt;
                ++i;
            } else {
                return std::nullopt; // RIGHT, FULL, NATURAL, or what the proof does not read
            }
        }
        first = false;
        // The table reference runs to ON, the next join or comma.
        size_t end = i;
        while (end < from.size() && !from[end].isWord("ON") && !from[end].isOp(",") &&
               !isJoinWord(from[end]) && !from[end].isWord("USING"))
            ++end;
        QString alias;
        FromSource source;
        if (!readSource(Nodes(from.begin() + qsizetype(i), from.begin() + qsizetype(end)), dialect, alias,
                        source))
            return std::nullopt;
        if (out.sources.contains(alias))
            return std::nullopt;
        source.outer = outer;
        i = end;
        if (i < from.size() && from[i].isWord("USING"))
            return std::nullopt;
        if (i < from.size() && from[i].isWord("ON")) {
            if (!inner && !outer)
                return std::nullopt;
            size_t condEnd = i + 1;
            while (condEnd < from.size() && !from[condEnd].isOp(",") && !isJoinWord(from[condEnd]))
                ++condEnd;
            const Nodes condition(from.begin() + qsizetype(i) + 1, from.begin() + qsizetype(condEnd));
            if (containsOuterJoinMark(condition))
                return std::nullopt;
            if (!outer)
                for (Nodes &c : conjunctsOf(condition))
                    out.conditions.push_back(std::move(c));
            i = condEnd;
        } else if (outer) {
            return std::nullopt;
        }
        out.sources.insert(alias, std::move(source));
    }
    if (out.sources.isEmpty())
        return std::nullopt;
    if (block.hasWhere) {
        for (Nodes &c : conjunctsOf(block.where)) {
            QSet<QString> marked;
            if (!outerJoinedAliases(c, marked))
                return std::nullopt;
            for (const QString &alias : marked) {
                const auto it = out.sources.find(alias);
                if (it != out.sources.end())
                    it->outer = true;
            }
            if (marked.isEmpty())
                out.conditions.push_back(std::move(c));
        }
    }
    return out;
}

// One select block of a query as the proof reads it, parsed once.
struct ParsedBranch
{
    std::vector<Item> items;
    std::optional<FromClause> from; // none: a FROM clause the proof does not read
};

// A query as its branches, each parsed once however many columns the proof tries.
struct ParsedQuery
{
    bool readable = false; // SELECT blocks joined by UNION [ALL], no "*" in their lists
    std::vector<ParsedBranch> branches;
};

// The proof of keyed columns for the statement being rewritten: keeps what it parsed (the
// queries by the address of their nodes, which stay put while it runs, and the templates of
// pipelined functions), so that trying every pair of grouped columns reads each block once.
class Prover
{
public:
    explicit Prover(const Dialect &dialect) : m_dialect(dialect) {}

    // In every row of the query, the column `name` is TABLE.COLUMN of the row whose primary
    // key is the column `key`: in each branch of a union alike. The query's columns are named
    // by its first branch.
    std::optional<Source> proveQuery(const Nodes &query, const QString &name, const QString &key,
                                     int depth = 0)
    {
        if (depth > maxProofDepth || name == key)
            return std::nullopt;
        const ParsedQuery &parsed = parse(query);
        if (!parsed.readable)
            return std::nullopt;
        int namePos = -1, keyPos = -1;
        const std::vector<Item> &columns = parsed.branches.front().items;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i].name == name && namePos < 0)
                namePos = int(i);
            if (columns[i].name == key && keyPos < 0)
                keyPos = int(i);
        }
        if (namePos < 0 || keyPos < 0)
            return std::nullopt;
        std::optional<Source> proven;
        for (const ParsedBranch &branch : parsed.branches) {
            if (size_t(std::max(namePos, keyPos)) >= branch.items.size() || !branch.from)
                return std::nullopt;
            const auto source = proveInBlock(*branch.from, branch.items[size_t(namePos)].expr,
                                             branch.items[size_t(keyPos)].expr, depth);
            if (!source || (proven && !(*proven == *source)))
                return std::nullopt;
            proven = source;
        }
        return proven;
    }

    // The template of a pipelined function as a tree, or nullptr when it cannot be read.
    const Nodes *templateOf(const CatalogEntry &entry)
    {
        auto it = m_templates.find(&entry);
        if (it == m_templates.end()) {
            std::unique_ptr<Nodes> body;
            if (entry.target) {
                try {
                    body = std::make_unique<Nodes>(buildTree(tokenize(QString::fromUtf8(entry.target))));
                } catch (...) {
                    // a template the proof cannot read proves nothing
                }
            }
            it = m_templates.emplace(&entry, std::move(body)).first;
        }
        return it->second.get();
    }

private:
    const ParsedQuery &parse(const Nodes &query)
    {
        auto it = m_queries.find(&query);
        if (it != m_queries.end())
            return *it->second;
        auto parsed = std::make_unique<ParsedQuery>();
        const std::vector<Nodes> branches = unionBranches(query);
        parsed->readable = !branches.empty();
        for (const Nodes &branch : branches) {
            const auto block = parseBlock(branch);
            if (!block || block->from.empty()) {
                parsed->readable = false;
                break;
            }
            ParsedBranch b;
            for (const Nodes &item : block->items) {
                if (std::any_of(item.begin(), item.end(), [](const Node &n) { return n.isOp("*"); }))
                    parsed->readable = false;
                b.items.push_back(parseItem(item));
            }
            b.from = readFromClause(*block, m_dialect);
            parsed->branches.push_back(std::move(b));
        }
        return *m_queries.emplace(&query, std::move(parsed)).first->second;
    }

    // The column at `name` of a pipelined function's rows, as TABLE.COLUMN keyed by `key`:
    // from its template when the front can read it there, else from what its entry declares.
    std::optional<Source> proveFunction(const CatalogEntry &entry, const QString &name, const QString &key,
                                        int depth)
    {
        if (const Nodes *body = templateOf(entry))
            if (auto source = proveQuery(*body, name, key, depth + 1))
                return source;
        for (const KeyedColumn &k : declaredKeyedColumns(entry))
            if (k.column == name && k.key == key)
                return Source{k.table, k.tableColumn};
        return std::nullopt;
    }

    // In one block: `nameExpr` is TABLE.COLUMN of the row whose one-column primary key equals
    // `keyExpr`, on every row of the block.
    std::optional<Source> proveInBlock(const FromClause &from, const Nodes &nameExpr, const Nodes &keyExpr,
                                       int depth)
    {
        QString alias, column;
        if (!columnReference(nameExpr, alias, column) || alias.isEmpty())
            return std::nullopt;
        const auto it = from.sources.constFind(alias);
        if (it == from.sources.constEnd() || it->outer)
            return std::nullopt;
        const FromSource &source = *it;
        if (source.kind != FromSource::Table) {
            // The derived table's own column, keyed by another of its columns.
            QString keyAlias, keyColumn;
            if (!columnReference(keyExpr, keyAlias, keyColumn) || keyAlias != alias)
                return std::nullopt;
            if (source.kind == FromSource::Derived)
                return proveQuery(source.derived, column, keyColumn, depth + 1);
            return proveFunction(*source.entry, column, keyColumn, depth);
        }
        if (!plainKeyExpression(keyExpr))
            return std::nullopt;
        const QStringList primaryKey = m_dialect.catalog().primaryKey(source.schema, source.table);
        if (primaryKey.size() != 1)
            return std::nullopt;
        const Nodes keyColumn{Node{Token{Token::Identifier, alias, QString()}, {}, {}, false},
                              Node{Token{Token::Operator, QStringLiteral("."), QString()}, {}, {}, false},
                              Node{Token{Token::Identifier, primaryKey.front(), QString()}, {}, {}, false}};
        const Source found{source.schema + QLatin1Char('.') + source.table, column};
        // The key is the table's own key column, or equal to it in every row.
        if (sameNodes(keyExpr, keyColumn))
            return found;
        for (const Nodes &c : from.conditions) {
            const std::vector<Nodes> sides = splitAt(c, "=");
            if (sides.size() != 2)
                continue;
            if ((sameNodes(sides[0], keyColumn) && sameNodes(sides[1], keyExpr)) ||
                (sameNodes(sides[1], keyColumn) && sameNodes(sides[0], keyExpr)))
                return found;
        }
        return std::nullopt;
    }

    const Dialect &m_dialect;
    std::map<const Nodes *, std::unique_ptr<ParsedQuery>> m_queries;
    std::map<const CatalogEntry *, std::unique_ptr<Nodes>> m_templates;
};

bool containsWord(const Nodes &nodes, const char *word)
{
    for (const Node &n : nodes)
        if (n.isWord(word) || (n.group && containsWord(n.kids, word)))
            return true;
    return false;
}

bool isAggregateCall(const Nodes &expr)
{
    static const QSet<QString> aggregates = {QStringLiteral("SUM"), QStringLiteral("COUNT"),
                                             QStringLiteral("MIN"), QStringLiteral("MAX"),
                                             QStringLiteral("AVG")};
    return expr.size() == 2 && expr[0].tok.kind == Token::Identifier && !expr[0].group &&
           aggregates.contains(expr[0].tok.text) && expr[1].group;
}

Node name(const QString &text, const QString &space = QStringLiteral(" "))
{
    return Node{Token{Token::Identifier, text, space}, {}, {}, false};
}

Nodes qualified(const QString &alias, const Node &column)
{
    Node c = column;
    c.tok.space.clear();
    return {name(alias), op(QStringLiteral("."), QString()), c};
}

// The grouping block of one level, rewritten when the proof holds; false when it is left.
bool rewriteBlock(Nodes &nodes, const Dialect &dialect)
{
    const auto block = parseBlock(nodes);
    if (!block || !block->hasGroupBy || block->distinct || block->hasRest || block->groupBy.empty())
        return false;
    // FROM (query) alias, alone.
    if (block->from.size() != 2 || !isQuery(block->from[0]) || !block->from[1].isName())
        return false;
    const Nodes &query = block->from[0].kids;
    const QString alias = nameOf(block->from[1]);
    if (unionBranches(query).empty())
        return false;

    // The grouped columns, as plain references to the derived table's columns.
    std::vector<Nodes> groupItems = splitAt(block->groupBy, ",");
    QStringList grouped;
    for (const Nodes &g : groupItems) {
        QString qualifier, column;
        if (!columnReference(g, qualifier, column) || (!qualifier.isEmpty() && qualifier != alias) ||
            grouped.contains(column))
            return false;
        grouped << column;
    }
    // Every selected item is a grouped column or an aggregate (with a name of its own), and
    // no analytic function runs over the groups.
    std::vector<Item> items;
    for (const Nodes &raw : block->items) {
        Item item = parseItem(raw);
        QString qualifier, column;
        if (item.name.isEmpty() || containsWord(item.expr, "OVER"))
            return false;
        if (columnReference(item.expr, qualifier, column)) {
            if ((!qualifier.isEmpty() && qualifier != alias) || !grouped.contains(column))
                return false;
        } else if (!isAggregateCall(item.expr)) {
            return false;
        }
        items.push_back(std::move(item));
    }

    // The grouped columns keyed by another grouped column that is not itself keyed.
    Prover prover(dialect);
    QHash<QString, std::pair<QString, Source>> keyed; // column -> (key, source)
    for (const QString &column : grouped) {
        for (const QString &key : grouped) {
            if (key == column || keyed.contains(key))
                continue;
            if (const auto source = prover.proveQuery(query, column, key)) {
                keyed.insert(column, {key, *source});
                break;
            }
        }
    }
    // A key that turned out keyed itself stays grouped, and so does what it keys.
    for (auto it = keyed.begin(); it != keyed.end();)
        it = keyed.contains(it.value().first) ? keyed.erase(it) : std::next(it);
    if (keyed.isEmpty())
        return false;

    const QString groupsAlias = QStringLiteral("GBK_G");
    // Inner block: the other grouped columns and the aggregates.
    Nodes inner{word(QStringLiteral("SELECT"), QString())};
    QHash<QString, QString> keyAlias; // grouped column -> its name in the inner block
    Nodes innerGroupBy;
    for (size_t g = 0; g < groupItems.size(); ++g) {
        if (keyed.contains(grouped[qsizetype(g)]))
            continue;
        const QString as = QStringLiteral("GBK_K%1").arg(keyAlias.size() + 1);
        keyAlias.insert(grouped[qsizetype(g)], as);
        if (inner.size() > 1)
            inner.push_back(op(QStringLiteral(","), QString()));
        Nodes ref = groupItems[g];
        ref.front().tok.space = QStringLiteral(" ");
        inner.insert(inner.end(), ref.begin(), ref.end());
        inner.push_back(name(as));
        if (!innerGroupBy.empty())
            innerGroupBy.push_back(op(QStringLiteral(","), QString()));
        innerGroupBy.insert(innerGroupBy.end(), ref.begin(), ref.end());
    }
    QStringList aggregateAliases;
    for (const Item &item : items) {
        if (!isAggregateCall(item.expr))
            continue;
        const QString as = QStringLiteral("GBK_A%1").arg(aggregateAliases.size() + 1);
        aggregateAliases << as;
        inner.push_back(op(QStringLiteral(","), QString()));
        Nodes expr = item.expr;
        expr.front().tok.space = QStringLiteral(" ");
        inner.insert(inner.end(), expr.begin(), expr.end());
        inner.push_back(name(as));
    }
    inner.push_back(word(QStringLiteral("FROM")));
    inner.insert(inner.end(), block->from.begin(), block->from.end());
    if (block->hasWhere) {
        inner.push_back(word(QStringLiteral("WHERE")));
        inner.insert(inner.end(), block->where.begin(), block->where.end());
    }
    inner.push_back(word(QStringLiteral("GROUP")));
    inner.push_back(word(QStringLiteral("BY")));
    inner.insert(inner.end(), innerGroupBy.begin(), innerGroupBy.end());

    // One join per table and key: the names' rows, by their primary keys.
    struct Lookup
    {
        QString table, key, alias;
    };
    std::vector<Lookup> lookups;
    const auto lookupOf = [&](const QString &column) -> const Lookup & {
        const auto &[key, source] = keyed.value(column);
        for (const Lookup &l : lookups)
            if (l.table == source.table && l.key == key)
                return l;
        lookups.push_back({source.table, key, QStringLiteral("GBK_N%1").arg(lookups.size() + 1)});
        return lookups.back();
    };

    Nodes outer{word(QStringLiteral("SELECT"), nodes.front().tok.space)};
    size_t aggregate = 0;
    for (const Item &item : items) {
        if (outer.size() > 1)
            outer.push_back(op(QStringLiteral(","), QString()));
        QString qualifier, column;
        Nodes value;
        if (isAggregateCall(item.expr)) {
            value = qualified(groupsAlias, name(aggregateAliases[qsizetype(aggregate++)]));
        } else {
            columnReference(item.expr, qualifier, column);
            if (keyed.contains(column)) {
                const Lookup &l = lookupOf(column);
                value = qualified(l.alias, name(keyed.value(column).second.column));
            } else {
                value = qualified(groupsAlias, name(keyAlias.value(column)));
            }
        }
        value.front().tok.space = QStringLiteral(" ");
        outer.insert(outer.end(), value.begin(), value.end());
        Node as = item.nameNode;
        as.tok.space = QStringLiteral(" ");
        outer.push_back(as);
    }
    outer.push_back(word(QStringLiteral("FROM")));
    outer.push_back(groupOf(std::move(inner)));
    outer.push_back(name(groupsAlias));
    for (const Lookup &l : lookups) {
        outer.push_back(op(QStringLiteral(","), QString()));
        const qsizetype dot = l.table.indexOf(QLatin1Char('.'));
        outer.push_back(name(l.table.left(dot)));
        outer.push_back(op(QStringLiteral("."), QString()));
        outer.push_back(name(l.table.mid(dot + 1), QString()));
        outer.push_back(name(l.alias));
    }
    for (size_t k = 0; k < lookups.size(); ++k) {
        const Lookup &l = lookups[k];
        const qsizetype dot = l.table.indexOf(QLatin1Char('.'));
        const QStringList primaryKey = dialect.catalog().primaryKey(l.table.left(dot), l.table.mid(dot + 1));
        outer.push_back(word(k == 0 ? QStringLiteral("WHERE") : QStringLiteral("AND")));
        const Nodes left = qualified(l.alias, name(primaryKey.front()));
        outer.insert(outer.end(), left.begin(), left.end());
        outer.push_back(op(QStringLiteral("=")));
        const Nodes right = qualified(groupsAlias, name(keyAlias.value(l.key)));
        outer.insert(outer.end(), right.begin(), right.end());
    }
    nodes = std::move(outer);
    return true;
}

} // namespace

void rewriteGroupByOnKeys(Nodes &nodes, const Dialect &dialect)
{
    for (Node &n : nodes)
        if (n.group)
            rewriteGroupByOnKeys(n.kids, dialect);
    rewriteBlock(nodes, dialect);
}

void setGroupByOnKeys(bool on)
{
    enabled = on;
}

bool groupByOnKeys()
{
    return enabled;
}

std::vector<KeyedColumn> provenKeyedColumns(const CatalogEntry &entry, const Dialect &dialect)
{
    std::vector<KeyedColumn> out;
    if (entry.kind != CatalogEntry::TableFunction)
        return out;
    Prover prover(dialect);
    const Nodes *body = prover.templateOf(entry);
    const std::vector<Nodes> branches = body ? unionBranches(*body) : std::vector<Nodes>{};
    const auto first = branches.empty() ? std::nullopt : parseBlock(branches.front());
    if (!first)
        return out;
    QStringList columns;
    for (const Nodes &item : first->items)
        columns << parseItem(item).name;
    for (const QString &column : columns)
        for (const QString &key : columns)
            if (!column.isEmpty() && !key.isEmpty() && column != key)
                if (const auto source = prover.proveQuery(*body, column, key, 1))
                    out.push_back({column, source->table, source->column, key});
    return out;
}

std::vector<KeyedColumn> declaredKeyedColumns(const CatalogEntry &entry)
{
    std::vector<KeyedColumn> out;
    if (!entry.keyedColumns)
        return out;
    static const QRegularExpression re(QStringLiteral(R"((\w+)=(\w+\.\w+)\.(\w+)\((\w+)\))"));
    auto it = re.globalMatch(QString::fromUtf8(entry.keyedColumns));
    while (it.hasNext()) {
        const auto m = it.next();
        out.push_back({m.captured(1), m.captured(2), m.captured(3), m.captured(4)});
    }
    return out;
}

} // namespace server
