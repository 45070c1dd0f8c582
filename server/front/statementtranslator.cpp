// SPDX-License-Identifier: MIT
#include "statementtranslator.h"

#include "columnheadings.h"
#include "dialect.h"
#include "functioncalls.h"
#include "groupbykeys.h"
#include "implicitconversions.h"
#include "lexer.h"
#include "operatorcalls.h"
#include "oraclechecks.h"
#include "oraerror.h"
#include "rownum.h"
#include "statementtree.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace server {
namespace {

using namespace tree;

// The dialect of the statement being translated (translate() sets it for its duration).
thread_local const Dialect *currentDialect = nullptr;

const Dialect &dialect()
{
    return *currentDialect;
}

bool isSchemaName(const QString &name)
{
    return dialect().catalog().isSchemaName(name);
}

Nodes substitute(const Nodes &templ, const std::vector<Nodes> &args)
{
    Nodes out;
    for (const Node &n : templ) {
        if (n.group) {
            Node g = n;
            g.kids = substitute(n.kids, args);
            out.push_back(std::move(g));
        } else if (n.tok.kind == Token::Substitution) {
            const int index = n.tok.text.toInt() - 1;
            if (index < 0 || index >= int(args.size()))
                throw oracleError(600, "internal error: template argument out of range");
            out.push_back(groupOf(args[size_t(index)], n.tok.space));
        } else {
            out.push_back(n);
        }
    }
    return out;
}

const CatalogEntry *checkedEntry(const QStringList &parts, size_t argCount)
{
    const QString name = parts.join(QLatin1Char('.'));
    const CatalogEntry *entry = dialect().catalog().findEntry(name);
    if (!entry)
        return nullptr;
    if (int(argCount) < entry->minArgs || int(argCount) > entry->maxArgs)
        throw oracleError(
            6553,
            QStringLiteral("PLS-306: wrong number or types of arguments in call to '%1'").arg(parts.last()));
    return entry;
}

// Replaces table(pkg.function(args)) and calls of functions written as templates by the
// template's text with the arguments put in, before anything else looks at the names.
void expandTemplates(Nodes &nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node &n = nodes[i];
        if (n.group) {
            expandTemplates(n.kids);
            continue;
        }
        if (n.isWord("TABLE") && i + 1 < nodes.size() && nodes[i + 1].group) {
            Nodes &inner = nodes[i + 1].kids;
            size_t end = 0;
            if (inner.empty() || !inner[0].isName())
                continue;
            const QStringList parts = dottedName(inner, 0, end);
            if (end + 1 != inner.size() || !inner[end].group)
                continue;
            const auto args = splitAt(inner[end].kids, ",");
            const CatalogEntry *entry = checkedEntry(parts, args.size());
            if (!entry || entry->kind != CatalogEntry::TableFunction)
                throw oracleError(904, QStringLiteral("%1: invalid identifier").arg(quotedName(parts)));
            Nodes body = buildTree(tokenize(QString::fromUtf8(entry->target)));
            Node replacement = groupOf(substitute(body, args), n.tok.space);
            nodes.erase(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(i) + 2);
            nodes.insert(nodes.begin() + qsizetype(i), std::move(replacement));
            --i; // expand what the template itself holds
            continue;
        }
        if (n.tok.kind == Token::Identifier && isSchemaName(n.tok.text)) {
            size_t end = 0;
            const QStringList parts = dottedName(nodes, i, end);
            if (end >= nodes.size() || !nodes[end].group)
                continue;
            const auto args = splitAt(nodes[end].kids, ",");
            const CatalogEntry *entry = checkedEntry(parts, args.size());
            if (!entry || entry->kind != CatalogEntry::Macro)
                continue;
            Nodes body = buildTree(tokenize(QString::fromUtf8(entry->target)));
            Nodes expanded = substitute(body, args);
            if (!expanded.empty())
                expanded.front().tok.space = n.tok.space;
            nodes.erase(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(end) + 1);
            nodes.insert(nodes.begin() + qsizetype(i), expanded.begin(), expanded.end());
            --i;
        }
    }
}

// Schema-qualified names, package functions, pseudo-columns and literals that SQL spells
// otherwise.
void resolveNames(Nodes &nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node &n = nodes[i];
        if (n.group) {
            if (!(n.kids.size() == 1 && n.kids[0].isOp("+"))) // keep "(+)" for the joins
                resolveNames(n.kids);
            continue;
        }
        const bool afterDot = i > 0 && nodes[i - 1].isOp(".");
        const bool beforeDot = i + 1 < nodes.size() && nodes[i + 1].isOp(".");
        const bool beforeGroup = i + 1 < nodes.size() && nodes[i + 1].group;

        if (n.tok.kind == Token::String && n.tok.text.isEmpty()) {
            n = word(QStringLiteral("NULL"), n.tok.space); // Oracle's '' is NULL
        } else if (n.tok.kind == Token::Identifier && !afterDot && isSchemaName(n.tok.text) && beforeDot) {
            size_t end = 0;
            const QStringList parts = dottedName(nodes, i, end);
            const bool call = end < nodes.size() && nodes[end].group;
            const auto args = call ? splitAt(nodes[end].kids, ",") : std::vector<Nodes>{};
            const CatalogEntry *entry = checkedEntry(parts, args.size());
            Nodes replacement;
            if (entry && entry->kind == CatalogEntry::Function) {
                replacement.push_back(word(QString::fromLatin1(entry->target), n.tok.space));
                if (!call)
                    replacement.push_back(groupOf({}, QString()));
            } else if (entry) {
                throw oracleError(904, QStringLiteral("%1: invalid identifier").arg(quotedName(parts)));
            } else if (parts.size() == 2 || parts.size() == 3) {
                // schema.table, or schema.table.column
                replacement = dialect().tableName(parts[0], parts[1], n.tok.space);
                if (parts.size() == 3) {
                    replacement.push_back(op(QStringLiteral("."), QString()));
                    replacement.push_back(word(parts[2], QString()));
                }
            } else {
                throw oracleError(904, QStringLiteral("%1: invalid identifier").arg(quotedName(parts)));
            }
            nodes.erase(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(end));
            nodes.insert(nodes.begin() + qsizetype(i), replacement.begin(), replacement.end());
            i += replacement.size() - 1;
        } else if (n.tok.kind == Token::Identifier && !afterDot && beforeDot) {
            // ALIAS.NAME(...) or NAME.NAME(...): a call of a function the ERP's schemas do not hold
            // (quoted names are the backends' own, in the templates of their functions).
            size_t end = 0;
            const QStringList parts = dottedName(nodes, i, end);
            if (end < nodes.size() && nodes[end].group &&
                !(nodes[end].kids.size() == 1 && nodes[end].kids.front().isOp("+")))
                throw oracleError(904, QStringLiteral("%1: invalid identifier").arg(quotedName(parts)));
            i = end - 1;
        } else if (n.tok.kind == Token::Identifier && !afterDot && !beforeDot && !beforeGroup &&
                   (n.tok.text == QLatin1String("SYSDATE") || n.tok.text == QLatin1String("USER"))) {
            const QString space = n.tok.space;
            n = word(n.tok.text == QLatin1String("USER") ? QStringLiteral("ORA_USER")
                                                         : QStringLiteral("ORA_SYSDATE"),
                     space);
            nodes.insert(nodes.begin() + qsizetype(i) + 1, groupOf({}, QString()));
            ++i;
        } else if (n.isWord("DATE") && !afterDot && i + 1 < nodes.size() &&
                   nodes[i + 1].tok.kind == Token::String && !nodes[i + 1].group) {
            // ANSI date literal DATE 'YYYY-MM-DD'
            Nodes args{
                nodes[i + 1], op(QStringLiteral(","), QString()),
                Node{Token{Token::String, QStringLiteral("YYYY-MM-DD"), QStringLiteral(" ")}, {}, {}, false}};
            args.front().tok.space.clear();
            n = word(QStringLiteral("TO_DATE"), n.tok.space);
            nodes[i + 1] = groupOf(std::move(args), QString());
            ++i;
        } else if (n.isWord("MINUS")) {
            n.tok.text = QStringLiteral("EXCEPT");
        }
    }
}

bool isOuterJoinMark(const Node &n)
{
    return n.group && n.kids.size() == 1 && n.kids[0].isOp("+");
}

bool containsOuterJoinMark(const Nodes &nodes)
{
    for (const Node &n : nodes)
        if (isOuterJoinMark(n))
            return true;
    return false;
}

QString itemAlias(const Nodes &item)
{
    if (item.empty() || !item.back().isName())
        return {};
    QString name = item.back().tok.text;
    if (item.size() == 1 && item.back().tok.kind == Token::QuotedIdentifier)
        name = name.section(QLatin1Char('.'), -1); // "KAVRA_RH.FUNCIONARIO" is FUNCIONARIO
    return name.toUpper();
}

// The table aliases a condition names: the X of every X.column.
void collectQualifiers(const Nodes &nodes, QSet<QString> &out)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].group)
            collectQualifiers(nodes[i].kids, out);
        else if (nodes[i].isName() && i + 2 < nodes.size() && nodes[i + 1].isOp(".") &&
                 nodes[i + 2].isName() && (i == 0 || !nodes[i - 1].isOp(".")))
            out.insert(nodes[i].tok.text.toUpper());
    }
}

void appendLeftJoin(Nodes &out, Nodes item, const std::vector<Nodes> &conditions)
{
    out.push_back(word(QStringLiteral("LEFT")));
    out.push_back(word(QStringLiteral("JOIN")));
    item.front().tok.space = QStringLiteral(" ");
    out.insert(out.end(), item.begin(), item.end());
    out.push_back(word(QStringLiteral("ON")));
    const Nodes on = joinWith(conditions, word(QStringLiteral("AND")));
    out.insert(out.end(), on.begin(), on.end());
}

// The FROM list with each outer-joined table beside the item holding every table its
// condition names ("rp LEFT JOIN f ON rp.x = f.x", the other items still comma-separated), so
// that the planner keeps ordering the list freely. Empty when a condition names tables of
// several items, or none.
Nodes outerJoinsBesidePartners(std::vector<Nodes> inner, const QHash<QString, Nodes> &outer,
                               const QStringList &outerAliases,
                               const QHash<QString, std::vector<Nodes>> &conditions)
{
    std::vector<QSet<QString>> aliasesOf;
    for (const Nodes &item : inner)
        aliasesOf.push_back({itemAlias(item)});
    for (const QString &alias : outerAliases) {
        QSet<QString> partners;
        for (const Nodes &c : conditions.value(alias))
            collectQualifiers(c, partners);
        partners.remove(alias);
        if (partners.isEmpty())
            return {};
        size_t home = inner.size();
        for (size_t k = 0; k < inner.size(); ++k)
            if (aliasesOf[k].contains(partners))
                home = k;
        if (home == inner.size())
            return {};
        appendLeftJoin(inner[home], outer.value(alias), conditions.value(alias));
        aliasesOf[home].insert(alias);
    }
    return joinWith(inner, op(QStringLiteral(","), QString()));
}

// Where the FROM and WHERE clauses of the block at `select` begin, and where WHERE ends; 0
// for a clause the block does not have.
struct BlockClauses
{
    size_t from = 0, where = 0, whereEnd = 0;
};

BlockClauses fromAndWhere(const Nodes &nodes, size_t select, size_t end)
{
    static const QSet<QString> whereEnders = {QStringLiteral("GROUP"), QStringLiteral("ORDER"),
                                              QStringLiteral("HAVING"), QStringLiteral("CONNECT"),
                                              QStringLiteral("START")};
    BlockClauses c;
    c.whereEnd = end;
    for (size_t i = select + 1; i < end; ++i) {
        if (nodes[i].isWord("FROM") && !c.from)
            c.from = i;
        else if (nodes[i].isWord("WHERE") && c.from && !c.where)
            c.where = i;
        else if (c.where && nodes[i].tok.kind == Token::Identifier && !nodes[i].group &&
                 whereEnders.contains(nodes[i].tok.text)) {
            c.whereEnd = i;
            break;
        }
    }
    return c;
}

// The conjuncts of a WHERE clause sorted out: those marked with (+), without the mark, by
// the alias of the table they outer-join, and the rest.
struct OuterJoinConditions
{
    QStringList aliases; // in the order they first appear
    QHash<QString, std::vector<Nodes>> byAlias;
    std::vector<Nodes> remaining;
};

OuterJoinConditions outerJoinConditions(std::vector<Nodes> conjuncts)
{
    OuterJoinConditions result;
    for (Nodes &c : conjuncts) {
        QString alias;
        Nodes stripped;
        for (size_t i = 0; i < c.size(); ++i) {
            if (!isOuterJoinMark(c[i])) {
                stripped.push_back(c[i]);
                continue;
            }
            if (i < 3 || !c[i - 1].isName() || !c[i - 2].isOp(".") || !c[i - 3].isName())
                throw oracleError(1416, "two tables cannot be outer-joined to each other");
            alias = c[i - 3].tok.text.toUpper();
        }
        if (alias.isEmpty()) {
            result.remaining.push_back(std::move(c));
            continue;
        }
        if (!result.aliases.contains(alias))
            result.aliases << alias;
        if (!stripped.empty())
            stripped.front().tok.space = QStringLiteral(" ");
        result.byAlias[alias].push_back(std::move(stripped));
    }
    return result;
}

// The FROM list with the outer-joined tables as LEFT JOINs: beside their partner where the
// dialect asks and can, else after the inner tables.
Nodes fromListWithJoins(std::vector<Nodes> inner, const QHash<QString, Nodes> &outer,
                        const OuterJoinConditions &joins)
{
    const bool beside = dialect().outerJoinBesidePartner();
    Nodes rebuilt = beside ? outerJoinsBesidePartners(inner, outer, joins.aliases, joins.byAlias) : Nodes{};
    if (!rebuilt.empty())
        return rebuilt;
    // Where JOIN binds tighter than a comma, the ON condition sees only the table before it:
    // the list becomes CROSS JOINs so that it sees them all.
    for (size_t i = 0; i < inner.size(); ++i) {
        if (i > 0 && beside) {
            rebuilt.push_back(word(QStringLiteral("CROSS")));
            rebuilt.push_back(word(QStringLiteral("JOIN")));
            inner[i].front().tok.space = QStringLiteral(" ");
        } else if (i > 0) {
            rebuilt.push_back(op(QStringLiteral(","), QString()));
        }
        rebuilt.insert(rebuilt.end(), inner[i].begin(), inner[i].end());
    }
    for (const QString &alias : joins.aliases)
        appendLeftJoin(rebuilt, outer.value(alias), joins.byAlias.value(alias));
    return rebuilt;
}

// Oracle's old outer join, "a.x = b.y (+)", becomes "LEFT JOIN b ON a.x = b.y": the table
// marked with (+) moves from the comma list to a LEFT JOIN at the end of the FROM clause (or,
// where the dialect asks, beside the table it joins), and its marked conditions become the
// join's condition. Conditions on that table without the mark stay in WHERE and apply after
// the join, as in Oracle.
void rewriteOuterJoinsOfBlock(Nodes &nodes, size_t select, size_t end)
{
    const BlockClauses clauses = fromAndWhere(nodes, select, end);
    if (!clauses.from || !clauses.where)
        return;
    const Nodes condition(nodes.begin() + qsizetype(clauses.where) + 1,
                          nodes.begin() + qsizetype(clauses.whereEnd));
    if (!containsOuterJoinMark(condition))
        return;
    const OuterJoinConditions joins = outerJoinConditions(conjunctsOf(condition));

    const Nodes fromList(nodes.begin() + qsizetype(clauses.from) + 1,
                         nodes.begin() + qsizetype(clauses.where));
    std::vector<Nodes> inner;
    QHash<QString, Nodes> outer;
    for (Nodes &item : splitAt(fromList, ",")) {
        if (item.empty()) // "from a,,b"
            throw oracleError(903, "invalid table name");
        const QString alias = itemAlias(item);
        if (joins.aliases.contains(alias))
            outer.insert(alias, std::move(item));
        else
            inner.push_back(std::move(item));
    }
    for (const QString &alias : joins.aliases)
        if (!outer.contains(alias))
            throw oracleError(904, QStringLiteral("%1: invalid identifier").arg(quotedName({alias})));

    Nodes rebuilt = fromListWithJoins(std::move(inner), outer, joins);
    if (!joins.remaining.empty()) {
        rebuilt.push_back(word(QStringLiteral("WHERE"), QStringLiteral("\n")));
        const Nodes rest = joinWith(joins.remaining, word(QStringLiteral("AND")));
        rebuilt.insert(rebuilt.end(), rest.begin(), rest.end());
    }
    nodes.erase(nodes.begin() + qsizetype(clauses.from) + 1, nodes.begin() + qsizetype(clauses.whereEnd));
    nodes.insert(nodes.begin() + qsizetype(clauses.from) + 1, rebuilt.begin(), rebuilt.end());
}

void rewriteOuterJoins(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            rewriteOuterJoins(n.kids);
    if (!containsOuterJoinMark(nodes))
        return;
    // Each SELECT of this level runs up to the next set operator or the end.
    std::vector<size_t> selects;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].isWord("SELECT"))
            selects.push_back(i);
    for (auto it = selects.rbegin(); it != selects.rend(); ++it) {
        size_t end = nodes.size();
        for (size_t i = *it + 1; i < nodes.size(); ++i)
            if (nodes[i].isWord("UNION") || nodes[i].isWord("INTERSECT") || nodes[i].isWord("EXCEPT")) {
                end = i;
                break;
            }
        rewriteOuterJoinsOfBlock(nodes, *it, end);
    }
    if (containsOuterJoinMark(nodes))
        throw oracleError(933, "SQL command not properly ended");
}

// Oracle sorts nulls as the largest values (last when ascending, first when descending);
// SQLite does the opposite, so every ORDER BY item without NULLS FIRST/LAST gets Oracle's.
void rewriteOrderBy(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            rewriteOrderBy(n.kids);
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!nodes[i].isWord("ORDER") || !nodes[i + 1].isWord("BY"))
            continue;
        size_t end = i + 2;
        // An analytic function's ORDER BY ends where its window frame begins.
        while (end < nodes.size() && !nodes[end].isWord("FOR") && !nodes[end].isOp(";") &&
               !nodes[end].isWord("ROWS") && !nodes[end].isWord("RANGE"))
            ++end;
        Nodes items(nodes.begin() + qsizetype(i) + 2, nodes.begin() + qsizetype(end));
        std::vector<Nodes> parts = splitAt(items, ",");
        for (Nodes &item : parts) {
            if (item.empty() ||
                std::any_of(item.begin(), item.end(), [](const Node &n) { return n.isWord("NULLS"); }))
                continue;
            const bool descending = item.back().isWord("DESC");
            item.push_back(word(QStringLiteral("NULLS")));
            item.push_back(word(descending ? QStringLiteral("FIRST") : QStringLiteral("LAST")));
        }
        const Nodes rewritten = joinWith(parts, op(QStringLiteral(","), QString()));
        nodes.erase(nodes.begin() + qsizetype(i) + 2, nodes.begin() + qsizetype(end));
        nodes.insert(nodes.begin() + qsizetype(i) + 2, rewritten.begin(), rewritten.end());
        i += 1 + rewritten.size();
    }
}

// LISTAGG(x [, delimiter]) WITHIN GROUP (ORDER BY k [ASC | DESC], ...) as the aggregate
// ORA_LISTAGG(x, delimiter, k, 'A' or 'D', ...), one call that each backend runs as its own
// ordered aggregate.
void rewriteListagg(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            rewriteListagg(n.kids);
    for (size_t i = 0; i + 4 < nodes.size(); ++i) {
        if (!nodes[i].isWord("LISTAGG") || !nodes[i + 1].group || !nodes[i + 2].isWord("WITHIN") ||
            !nodes[i + 3].isWord("GROUP") || !nodes[i + 4].group)
            continue;
        if (i + 5 < nodes.size() && nodes[i + 5].isWord("OVER"))
            throw oracleError(3001, "unimplemented feature"); // LISTAGG as an analytic function
        std::vector<Nodes> args = splitAt(nodes[i + 1].kids, ",");
        if (args.empty() || args.size() > 2)
            throw oracleError(909, "invalid number of arguments");
        if (args.size() == 1)
            args.push_back({word(QStringLiteral("NULL"))});
        const Nodes &order = nodes[i + 4].kids;
        if (order.size() < 3 || !order[0].isWord("ORDER") || !order[1].isWord("BY"))
            throw oracleError(30491, "missing ORDER BY clause");
        for (Nodes key : splitAt(Nodes(order.begin() + 2, order.end()), ",")) {
            bool descending = false;
            if (!key.empty() && (key.back().isWord("ASC") || key.back().isWord("DESC"))) {
                descending = key.back().isWord("DESC");
                key.pop_back();
            }
            if (key.empty())
                throw oracleError(936, "missing expression");
            args.push_back(std::move(key));
            args.push_back({Node{Token{Token::String, descending ? QStringLiteral("D") : QStringLiteral("A"),
                                       QStringLiteral(" ")},
                                 {},
                                 {},
                                 false}});
        }
        for (Nodes &a : args)
            if (!a.empty() && a.front().tok.space.isEmpty())
                a.front().tok.space = QStringLiteral(" ");
        args.front().front().tok.space.clear();
        nodes[i].tok.text = QStringLiteral("ORA_LISTAGG");
        nodes[i + 1].kids = joinWith(args, op(QStringLiteral(","), QString()));
        nodes.erase(nodes.begin() + qsizetype(i) + 2, nodes.begin() + qsizetype(i) + 5);
    }
}

// EXTRACT(YEAR | MONTH | DAY FROM date) as the number TO_CHAR writes for the field; a DATE has
// no HOUR, MINUTE or SECOND for EXTRACT (ORA-30076), which only a TIMESTAMP has.
void rewriteExtract(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            rewriteExtract(n.kids);
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!nodes[i].isWord("EXTRACT") || !nodes[i + 1].group || (i > 0 && nodes[i - 1].isOp(".")))
            continue;
        Nodes &args = nodes[i + 1].kids;
        if (args.size() < 3 || !args[1].isWord("FROM"))
            continue;
        const Node &field = args[0];
        const char *model = field.isWord("YEAR")    ? "YYYY"
                            : field.isWord("MONTH") ? "MM"
                            : field.isWord("DAY")   ? "DD"
                                                    : nullptr;
        if (!model) {
            const bool timestamp = std::any_of(args.begin() + 2, args.end(), [](const Node &a) {
                return a.isWord("TIMESTAMP") || a.isWord("SYSTIMESTAMP") || a.isWord("CURRENT_TIMESTAMP") ||
                       a.isWord("LOCALTIMESTAMP");
            });
            const bool time = field.isWord("HOUR") || field.isWord("MINUTE") || field.isWord("SECOND");
            if (!time && !field.tok.text.startsWith(QLatin1String("TIMEZONE_")))
                throw oracleError(907, "missing right parenthesis"); // a field EXTRACT does not know
            if (!timestamp)
                throw oracleError(30076, "invalid extract field for extract source");
            continue;
        }
        Nodes source(args.begin() + 2, args.end());
        source.front().tok.space.clear();
        Nodes toChar{
            word(QStringLiteral("TO_CHAR"), QString()),
            groupOf(
                {groupOf(std::move(source), QString()), op(QStringLiteral(","), QString()),
                 Node{Token{Token::String, QString::fromLatin1(model), QStringLiteral(" ")}, {}, {}, false}},
                QString())};
        nodes[i].tok.text = QStringLiteral("TO_NUMBER");
        nodes[i + 1].kids = std::move(toChar);
    }
}

// `written`: the text is a statement as a caller wrote it, which Oracle's rules apply to (not
// the argument list the server makes for a procedure call).
// `headings`: the first select list's texts as written, which the columns keep as their names
// (given back as aliases before the backend's rewrites, so that a backend that names columns
// itself names them from the written text, and again after them).
void translateNodes(Nodes &nodes, bool written = true, const ColumnHeadings *headings = nullptr)
{
    if (written && groupByOnKeys())
        rewriteGroupByOnKeys(nodes, dialect());
    expandTemplates(nodes);
    rewriteExtract(nodes);
    rewriteListagg(nodes);
    if (written)
        applyImplicitConversions(nodes,
                                 [](const QString &schema, const QString &table, const QString &column) {
                                     return dialect().catalog().columnType(schema, table, column);
                                 });
    resolveNames(nodes);
    if (written)
        checkOracleRules(nodes);
    rewriteRownum(nodes, [](Nodes count) { return dialect().rowLimit(std::move(count)); });
    rewriteOuterJoins(nodes);
    rewriteFunctionCalls(nodes);
    if (headings)
        keepColumnHeadings(nodes, *headings);
    dialect().rewrite(nodes); // the backend's own
    rewriteOrderBy(nodes);
}

QString render(const Nodes &nodes, QStringList &params)
{
    return dialect().render(nodes, params);
}

Translation::Step blockStep(Nodes statement)
{
    Translation::Step step;
    if (statement.empty())
        return step;
    const Node &first = statement.front();
    if (first.isWord("NULL") && statement.size() == 1)
        return step;
    if (first.isWord("INSERT") || first.isWord("UPDATE") || first.isWord("DELETE")) {
        if (first.isWord("DELETE") && statement.size() > 1 && !statement[1].isWord("FROM"))
            statement.insert(statement.begin() + 1, word(QStringLiteral("FROM")));
        translateNodes(statement);
        step.sql = render(statement, step.paramNames);
        return step;
    }
    if (first.isWord("COMMIT") || first.isWord("ROLLBACK"))
        return step;
    if (first.isWord("RAISE") && statement.size() == 1) {
        step.kind = Translation::Step::Reraise;
        return step;
    }
    if (first.isWord("RAISE_APPLICATION_ERROR") && statement.size() == 2 && statement[1].group) {
        step.kind = Translation::Step::ApplicationError;
        Nodes select{word(QStringLiteral("SELECT"), QString())};
        select.insert(select.end(), statement[1].kids.begin(), statement[1].kids.end());
        translateNodes(select, false);
        step.sql = render(select, step.paramNames);
        return step;
    }
    if (!first.isName())
        throw oracleError(6550, "PLS-00103: Encountered an unexpected symbol");
    size_t end = 0;
    const QStringList parts = dottedName(statement, 0, end);
    const bool call = end < statement.size() && statement[end].group;
    if (end + (call ? 1 : 0) != statement.size())
        throw oracleError(6550, "PLS-00103: Encountered an unexpected symbol");
    auto args = call ? splitAt(statement[end].kids, ",") : std::vector<Nodes>{};
    const CatalogEntry *entry = checkedEntry(parts, args.size());
    if (!entry || entry->kind != CatalogEntry::Procedure)
        throw oracleError(
            6550,
            QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(parts.join(QLatin1Char('.'))));
    for (Nodes &a : args)
        a.front().tok.space = QStringLiteral(" ");
    if (!entry->procedure) {
        // The backend holds the procedure itself: the block calls it.
        Nodes select{word(QStringLiteral("SELECT"), QString()), word(QString::fromUtf8(entry->target)),
                     groupOf(joinWith(args, op(QStringLiteral(","), QString())), QString())};
        translateNodes(select, false);
        step.sql = render(select, step.paramNames);
        return step;
    }
    step.procedure = entry;
    step.argCount = int(args.size());
    if (!args.empty()) {
        Nodes select{word(QStringLiteral("SELECT"), QString())};
        const Nodes list = joinWith(args, op(QStringLiteral(","), QString()));
        select.insert(select.end(), list.begin(), list.end());
        translateNodes(select, false);
        step.sql = render(select, step.paramNames);
    }
    return step;
}

// The exceptions a handler names, by their Oracle codes.
void addException(Translation::Handler &handler, const Node &name)
{
    static const QHash<QString, QList<int>> codes = {
        {QStringLiteral("NO_DATA_FOUND"), {1403, 100}}, {QStringLiteral("TOO_MANY_ROWS"), {1422}},
        {QStringLiteral("ZERO_DIVIDE"), {1476}},        {QStringLiteral("DUP_VAL_ON_INDEX"), {1}},
        {QStringLiteral("INVALID_NUMBER"), {1722}},     {QStringLiteral("VALUE_ERROR"), {6502}},
    };
    if (name.isWord("OTHERS")) {
        handler.others = true;
        return;
    }
    const auto it = codes.constFind(name.tok.text);
    if (!name.isName() || it == codes.constEnd())
        throw oracleError(6550,
                          QStringLiteral("PLS-00201: identifier '%1' must be declared").arg(name.tok.text));
    handler.codes += *it;
}

// BEGIN statements [EXCEPTION WHEN name [OR name] THEN statements ...] END, blocks nesting, read
// from the nodes of one level (a block's keywords are not parenthesised).
class BlockReader
{
public:
    explicit BlockReader(const Nodes &nodes) : m_nodes(nodes) {}

    Translation read()
    {
        Translation t;
        t.kind = Translation::Block;
        readBlock(t.steps, t.handlers);
        if (at(";"))
            ++m_i;
        if (m_i != m_nodes.size())
            throw oracleError(6550, "PLS-00103: Encountered the symbol after \"END\"");
        return t;
    }

private:
    bool at(const char *op) const { return m_i < m_nodes.size() && m_nodes[m_i].isOp(op); }
    bool atWord(const char *w) const { return m_i < m_nodes.size() && m_nodes[m_i].isWord(w); }

    void readBlock(std::vector<Translation::Step> &body, std::vector<Translation::Handler> &handlers)
    {
        if (++m_depth > maxDepth)
            throw oracleError(6550, "PLS-00123: program too large (Diana nodes)");
        ++m_i; // BEGIN
        readStatements(body);
        if (atWord("EXCEPTION")) {
            ++m_i;
            while (atWord("WHEN")) {
                Translation::Handler handler;
                ++m_i;
                while (m_i < m_nodes.size() && !atWord("THEN")) {
                    addException(handler, m_nodes[m_i++]);
                    if (atWord("OR"))
                        ++m_i;
                }
                if (!atWord("THEN"))
                    throw oracleError(6550, "PLS-00103: Encountered the symbol \"end-of-file\"");
                ++m_i;
                readStatements(handler.steps);
                handlers.push_back(std::move(handler));
            }
        }
        if (!atWord("END"))
            throw oracleError(6550, "PLS-00103: Encountered the symbol \"end-of-file\"");
        ++m_i;
        --m_depth;
    }

    // Statements up to EXCEPTION, WHEN or END of the block; each ends with a semicolon.
    void readStatements(std::vector<Translation::Step> &out)
    {
        while (m_i < m_nodes.size() && !atWord("EXCEPTION") && !atWord("WHEN") && !atWord("END")) {
            if (atWord("BEGIN")) {
                Translation::Step block;
                block.kind = Translation::Step::Block;
                readBlock(block.body, block.handlers);
                if (!at(";"))
                    throw oracleError(6550, "PLS-00103: Encountered the symbol \"end-of-file\"");
                ++m_i;
                out.push_back(std::move(block));
                continue;
            }
            const std::size_t start = m_i;
            int cases = 0; // CASE ... END inside the statement
            while (m_i < m_nodes.size() && !(cases == 0 && (at(";") || atWord("END")))) {
                cases += m_nodes[m_i].isWord("CASE") ? 1 : m_nodes[m_i].isWord("END") ? -1 : 0;
                ++m_i;
            }
            if (!at(";"))
                throw oracleError(6550, "PLS-00103: Encountered the symbol \"END\" when expecting \";\"");
            Translation::Step step =
                blockStep(Nodes(m_nodes.begin() + qsizetype(start), m_nodes.begin() + qsizetype(m_i)));
            ++m_i;
            if (step.kind != Translation::Step::Statement || step.procedure || !step.sql.isEmpty())
                out.push_back(std::move(step));
        }
    }

    const Nodes &m_nodes;
    std::size_t m_i = 0;
    int m_depth = 0;
};

} // namespace

Translation translate(QStringView oracleSql, const Dialect &backend)
{
    struct Current
    {
        const Dialect *saved = currentDialect;
        explicit Current(const Dialect &d) { currentDialect = &d; }
        ~Current() { currentDialect = saved; }
    } current(backend);

    Nodes nodes = buildTree(tokenize(oracleSql));
    if (nodes.empty())
        throw oracleError(900, "invalid SQL statement");
    const Node &first = nodes.front();

    if (first.isWord("BEGIN"))
        return BlockReader(nodes).read();
    if (first.isWord("DECLARE"))
        throw oracleError(6550, "PLS-00103: declarations are not supported in anonymous blocks");

    // A trailing semicolon is accepted, as SQL tools strip it before sending.
    if (nodes.back().isOp(";"))
        nodes.pop_back();

    Translation t;
    if (first.isWord("SET") && nodes.size() >= 2 && nodes[1].isWord("ROLE")) {
        // SET ROLE role [IDENTIFIED BY password]
        t.kind = Translation::SetRole;
        if (nodes.size() < 3 || !nodes[2].isName())
            throw oracleError(1919, "role does not exist");
        t.role = nodes[2].tok.text;
        if (nodes.size() == 6 && nodes[3].isWord("IDENTIFIED") && nodes[4].isWord("BY")) {
            const Token &pw = nodes[5].tok;
            t.password = pw.kind == Token::Identifier ? pw.raw : pw.text; // as typed
        } else if (nodes.size() != 3) {
            throw oracleError(933, "SQL command not properly ended");
        }
        return t;
    }
    if (first.isWord("COMMIT") || first.isWord("ROLLBACK")) {
        t.kind = Translation::Transaction;
        return t;
    }
    if (first.isWord("SELECT") || first.isWord("WITH") || first.group) {
        t.kind = Translation::Query;
    } else if (first.isWord("INSERT") || first.isWord("UPDATE") || first.isWord("DELETE") ||
               first.isWord("CREATE") || first.isWord("DROP") || first.isWord("ALTER")) {
        t.kind = Translation::Dml;
        if (first.isWord("DELETE") && nodes.size() > 1 && !nodes[1].isWord("FROM"))
            nodes.insert(nodes.begin() + 1, word(QStringLiteral("FROM")));
    } else {
        throw oracleError(900, "invalid SQL statement");
    }
    const ColumnHeadings headings = t.kind == Translation::Query ? columnHeadings(nodes) : ColumnHeadings{};
    translateNodes(nodes, true, &headings);
    keepColumnHeadings(nodes, headings);
    t.sql = render(nodes, t.paramNames);
    return t;
}

} // namespace server
