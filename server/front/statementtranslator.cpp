// SPDX-License-Identifier: MIT
#include "statementtranslator.h"

#include "catalog.h"
#include "dialect.h"
#include "lexer.h"
#include "oraerror.h"
#include "statementtree.h"

#include <QSet>

#include <algorithm>

namespace server {
namespace {

// The dialect of the statement being translated (translate() sets it for its duration).
thread_local const Dialect *currentDialect = nullptr;

const Dialect &dialect()
{
    return currentDialect ? *currentDialect : Dialect::embedded();
}

} // namespace

Node word(const QString &text, const QString &space)
{
    return Node{Token{Token::Identifier, text, space}, {}, {}, false};
}

Node op(const QString &text, const QString &space)
{
    return Node{Token{Token::Operator, text, space}, {}, {}, false};
}

Node groupOf(Nodes kids, const QString &space)
{
    Node g;
    g.group = true;
    g.tok = Token{Token::Operator, QStringLiteral("("), space};
    g.kids = std::move(kids);
    return g;
}

Nodes buildTree(const std::vector<Token> &tokens)
{
    std::vector<Nodes> stack(1);
    std::vector<Token> opens;
    for (const Token &t : tokens) {
        if (t.isOp(QLatin1String("("))) {
            opens.push_back(t);
            stack.emplace_back();
        } else if (t.isOp(QLatin1String(")"))) {
            if (opens.empty())
                throw oracleError(933, "SQL command not properly ended");
            Node g;
            g.group = true;
            g.tok = opens.back();
            g.kids = std::move(stack.back());
            g.closeSpace = t.space;
            opens.pop_back();
            stack.pop_back();
            stack.back().push_back(std::move(g));
        } else {
            stack.back().push_back(Node{t, {}, {}, false});
        }
    }
    if (!opens.empty())
        throw oracleError(907, "missing right parenthesis");
    return std::move(stack.front());
}

namespace {

void emitNodes(const Nodes &nodes, QString &out, QStringList &params)
{
    for (const Node &n : nodes) {
        out += n.tok.space;
        if (n.group) {
            out += QLatin1Char('(');
            emitNodes(n.kids, out, params);
            out += n.closeSpace;
            out += QLatin1Char(')');
        } else if (n.tok.kind == Token::Parameter) {
            out += dialect().parameterMarker(n.tok.text.toUpper(), params);
        } else if (n.tok.kind == Token::Substitution) {
            throw oracleError(600, "internal error: unsubstituted template argument");
        } else {
            out += tokenText(n.tok);
        }
    }
}

} // namespace

std::vector<Nodes> splitAt(const Nodes &nodes, const char *separator)
{
    std::vector<Nodes> parts(1);
    for (const Node &n : nodes) {
        if (n.isOp(separator))
            parts.emplace_back();
        else
            parts.back().push_back(n);
    }
    if (parts.size() == 1 && parts.front().empty())
        parts.clear();
    return parts;
}

QStringList dottedName(const Nodes &nodes, size_t i, size_t &end)
{
    QStringList parts{nodes[i].tok.text};
    size_t j = i + 1;
    while (j + 1 < nodes.size() && nodes[j].isOp(".") && nodes[j + 1].isName()) {
        parts << nodes[j + 1].tok.text;
        j += 2;
    }
    end = j;
    return parts;
}

namespace {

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
    const CatalogEntry *entry = dialect().findCatalogEntry(name);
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
                throw oracleError(
                    904, QStringLiteral("\"%1\": invalid identifier").arg(parts.join(QLatin1Char('.'))));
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

// Schema-qualified names, package functions, pseudo-columns and literals that SQLite spells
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
                throw oracleError(
                    904, QStringLiteral("\"%1\": invalid identifier").arg(parts.join(QLatin1Char('.'))));
            } else if (parts.size() == 2 || parts.size() == 3) {
                // schema.table, or schema.table.column
                replacement = dialect().tableName(parts[0], parts[1], n.tok.space);
                if (parts.size() == 3) {
                    replacement.push_back(op(QStringLiteral("."), QString()));
                    replacement.push_back(word(parts[2], QString()));
                }
            } else {
                throw oracleError(
                    904, QStringLiteral("\"%1\": invalid identifier").arg(parts.join(QLatin1Char('.'))));
            }
            nodes.erase(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(end));
            nodes.insert(nodes.begin() + qsizetype(i), replacement.begin(), replacement.end());
            i += replacement.size() - 1;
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

} // namespace

Nodes joinWith(const std::vector<Nodes> &parts, const Node &separator)
{
    Nodes out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.push_back(separator);
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

namespace {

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

// Oracle's old outer join, "a.x = b.y (+)", becomes "LEFT JOIN b ON a.x = b.y": the table
// marked with (+) moves from the comma list to a LEFT JOIN at the end of the FROM clause, and
// its marked conditions become the join's condition (or, where the dialect asks, beside the
// table it joins). Conditions on that table without the mark stay in WHERE and apply after
// the join, as in Oracle.
void rewriteOuterJoinsOfBlock(Nodes &nodes, size_t select, size_t end)
{
    static const QSet<QString> whereEnders = {QStringLiteral("GROUP"), QStringLiteral("ORDER"),
                                              QStringLiteral("HAVING"), QStringLiteral("CONNECT"),
                                              QStringLiteral("START")};
    size_t from = 0, where = 0, whereEnd = end;
    for (size_t i = select + 1; i < end; ++i) {
        if (nodes[i].isWord("FROM") && !from)
            from = i;
        else if (nodes[i].isWord("WHERE") && from && !where)
            where = i;
        else if (where && nodes[i].tok.kind == Token::Identifier && !nodes[i].group &&
                 whereEnders.contains(nodes[i].tok.text)) {
            whereEnd = i;
            break;
        }
    }
    if (!from || !where)
        return;
    const Nodes condition(nodes.begin() + qsizetype(where) + 1, nodes.begin() + qsizetype(whereEnd));
    if (!containsOuterJoinMark(condition))
        return;

    // Top-level conjuncts; the AND of a BETWEEN belongs to it.
    std::vector<Nodes> conjuncts(1);
    bool inBetween = false;
    for (const Node &n : condition) {
        if (n.isWord("BETWEEN"))
            inBetween = true;
        if (n.isWord("AND") && !inBetween) {
            conjuncts.emplace_back();
            continue;
        }
        if (n.isWord("AND"))
            inBetween = false;
        conjuncts.back().push_back(n);
    }

    QStringList outerAliases;
    QHash<QString, std::vector<Nodes>> joinConditions;
    std::vector<Nodes> remaining;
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
            remaining.push_back(std::move(c));
        } else {
            if (!outerAliases.contains(alias))
                outerAliases << alias;
            if (!stripped.empty())
                stripped.front().tok.space = QStringLiteral(" ");
            joinConditions[alias].push_back(std::move(stripped));
        }
    }

    const Nodes fromList(nodes.begin() + qsizetype(from) + 1, nodes.begin() + qsizetype(where));
    std::vector<Nodes> inner;
    QHash<QString, Nodes> outer;
    for (Nodes &item : splitAt(fromList, ",")) {
        const QString alias = itemAlias(item);
        if (outerAliases.contains(alias))
            outer.insert(alias, std::move(item));
        else
            inner.push_back(std::move(item));
    }

    for (const QString &alias : outerAliases)
        if (!outer.contains(alias))
            throw oracleError(904, QStringLiteral("\"%1\": invalid identifier").arg(alias));
    const bool beside = dialect().outerJoinBesidePartner();
    Nodes rebuilt = beside ? outerJoinsBesidePartners(inner, outer, outerAliases, joinConditions) : Nodes{};
    if (rebuilt.empty()) {
        // Where JOIN binds tighter than a comma, the ON condition sees only the table before
        // it: the list becomes CROSS JOINs so that it sees them all.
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
        for (const QString &alias : outerAliases)
            appendLeftJoin(rebuilt, outer.value(alias), joinConditions.value(alias));
    }
    if (!remaining.empty()) {
        rebuilt.push_back(word(QStringLiteral("WHERE"), QStringLiteral("\n")));
        const Nodes rest = joinWith(remaining, word(QStringLiteral("AND")));
        rebuilt.insert(rebuilt.end(), rest.begin(), rest.end());
    }
    nodes.erase(nodes.begin() + qsizetype(from) + 1, nodes.begin() + qsizetype(whereEnd));
    nodes.insert(nodes.begin() + qsizetype(from) + 1, rebuilt.begin(), rebuilt.end());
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

bool isClauseWord(const Node &n)
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),    QStringLiteral("FROM"),     QStringLiteral("WHERE"),
        QStringLiteral("AND"),       QStringLiteral("OR"),       QStringLiteral("NOT"),
        QStringLiteral("THEN"),      QStringLiteral("ELSE"),     QStringLiteral("WHEN"),
        QStringLiteral("END"),       QStringLiteral("ON"),       QStringLiteral("BY"),
        QStringLiteral("AS"),        QStringLiteral("IN"),       QStringLiteral("IS"),
        QStringLiteral("LIKE"),      QStringLiteral("BETWEEN"),  QStringLiteral("UNION"),
        QStringLiteral("ALL"),       QStringLiteral("DISTINCT"), QStringLiteral("HAVING"),
        QStringLiteral("GROUP"),     QStringLiteral("ORDER"),    QStringLiteral("JOIN"),
        QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),    QStringLiteral("INNER"),
        QStringLiteral("OUTER"),     QStringLiteral("CROSS"),    QStringLiteral("SET"),
        QStringLiteral("VALUES"),    QStringLiteral("INTO"),     QStringLiteral("EXISTS"),
        QStringLiteral("ASC"),       QStringLiteral("DESC"),     QStringLiteral("WITH"),
        QStringLiteral("PARTITION"), QStringLiteral("ESCAPE"),   QStringLiteral("INTERSECT"),
        QStringLiteral("EXCEPT"),    QStringLiteral("USING"),    QStringLiteral("NULLS"),
        QStringLiteral("RETURN"),
    };
    return !n.group && n.tok.kind == Token::Identifier && words.contains(n.tok.text);
}

// End (exclusive) of the primary expression starting at i, or i when none starts there.
size_t primaryEnd(const Nodes &nodes, size_t i)
{
    if (i >= nodes.size())
        return i;
    const Node &n = nodes[i];
    if (n.isOp("+") || n.isOp("-")) {
        const size_t e = primaryEnd(nodes, i + 1);
        return e > i + 1 ? e : i;
    }
    if (n.group)
        return i + 1;
    switch (n.tok.kind) {
    case Token::String:
    case Token::Number:
    case Token::Parameter:
    case Token::Substitution:
        return i + 1;
    case Token::Identifier:
        if (n.isWord("CASE")) {
            int depth = 0;
            for (size_t j = i; j < nodes.size(); ++j) {
                if (nodes[j].isWord("CASE"))
                    ++depth;
                else if (nodes[j].isWord("END") && --depth == 0)
                    return j + 1;
            }
            return nodes.size();
        }
        if (isClauseWord(n))
            return i;
        [[fallthrough]];
    case Token::QuotedIdentifier: {
        size_t j = i + 1;
        while (j + 1 < nodes.size() && nodes[j].isOp(".") &&
               (nodes[j + 1].isName() || nodes[j + 1].isOp("*")))
            j += 2;
        if (j < nodes.size() && nodes[j].group)
            ++j;
        if (j + 1 < nodes.size() && nodes[j].isWord("OVER") && nodes[j + 1].group)
            j += 2;
        return j;
    }
    default:
        return i;
    }
}

// A concatenation operand: primaries joined by arithmetic operators, which bind at least as
// tightly as || in Oracle.
size_t operandEnd(const Nodes &nodes, size_t i)
{
    size_t j = primaryEnd(nodes, i);
    if (j == i)
        return i;
    while (j < nodes.size() &&
           (nodes[j].isOp("+") || nodes[j].isOp("-") || nodes[j].isOp("*") || nodes[j].isOp("/"))) {
        const size_t next = primaryEnd(nodes, j + 1);
        if (next == j + 1)
            break;
        j = next;
    }
    return j;
}

// "a || b || c" becomes ORA_CONCAT(a, b, c), which treats Null as empty as Oracle does.
void rewriteConcatenation(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            rewriteConcatenation(n.kids);
    for (size_t i = 0; i < nodes.size();) {
        const size_t end = operandEnd(nodes, i);
        if (end == i) {
            ++i;
            continue;
        }
        if (end >= nodes.size() || !nodes[end].isOp("||")) {
            i = end;
            continue;
        }
        std::vector<Nodes> operands{Nodes(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(end))};
        size_t j = end;
        while (j < nodes.size() && nodes[j].isOp("||")) {
            const size_t next = operandEnd(nodes, j + 1);
            if (next == j + 1)
                throw oracleError(936, "missing expression");
            operands.emplace_back(nodes.begin() + qsizetype(j) + 1, nodes.begin() + qsizetype(next));
            j = next;
        }
        const QString space = operands.front().front().tok.space;
        for (Nodes &o : operands)
            o.front().tok.space.clear();
        Nodes call{word(QStringLiteral("ORA_CONCAT"), space),
                   groupOf(joinWith(operands, op(QStringLiteral(","), QString())), QString())};
        nodes.erase(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(j));
        nodes.insert(nodes.begin() + qsizetype(i), call.begin(), call.end());
        i += call.size();
    }
}

// Oracle's division never truncates: 7 / 2 is 3.5.
void rewriteDivision(Nodes &nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].group) {
            rewriteDivision(nodes[i].kids);
        } else if (nodes[i].isOp("/")) {
            nodes.insert(
                nodes.begin() + qsizetype(i),
                {op(QStringLiteral("*")),
                 Node{Token{Token::Number, QStringLiteral("1.0"), QStringLiteral(" ")}, {}, {}, false}});
            i += 2;
        }
    }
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
        while (end < nodes.size() && !nodes[end].isWord("FOR") && !nodes[end].isOp(";"))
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

void translateNodes(Nodes &nodes)
{
    expandTemplates(nodes);
    resolveNames(nodes);
    rewriteOuterJoins(nodes);
    rewriteConcatenation(nodes);
    rewriteDivision(nodes);
    rewriteOrderBy(nodes);
    dialect().rewrite(nodes);
}

QString render(const Nodes &nodes, QStringList &params)
{
    QString out;
    emitNodes(nodes, out, params);
    return out;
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
        translateNodes(select);
        step.sql = render(select, step.paramNames);
        return step;
    }
    step.procedure = entry;
    step.argCount = int(args.size());
    if (!args.empty()) {
        Nodes select{word(QStringLiteral("SELECT"), QString())};
        const Nodes list = joinWith(args, op(QStringLiteral(","), QString()));
        select.insert(select.end(), list.begin(), list.end());
        translateNodes(select);
        step.sql = render(select, step.paramNames);
    }
    return step;
}

Translation translateBlock(Nodes nodes)
{
    // BEGIN stmt; stmt; END;  (the final semicolon is optional)
    if (!nodes.empty() && nodes.back().isOp(";"))
        nodes.pop_back();
    if (nodes.size() < 2 || !nodes.back().isWord("END"))
        throw oracleError(6550, "PLS-00103: Encountered the symbol \"end-of-file\"");
    Translation t;
    t.kind = Translation::Block;
    const Nodes body(nodes.begin() + 1, nodes.end() - 1);
    for (Nodes &statement : splitAt(body, ";")) {
        Translation::Step step = blockStep(std::move(statement));
        if (step.procedure || !step.sql.isEmpty())
            t.steps.push_back(std::move(step));
    }
    return t;
}

} // namespace

const CatalogEntry *Dialect::findCatalogEntry(const QString &qualifiedName) const
{
    return server::findCatalogEntry(qualifiedName);
}

Nodes Dialect::tableName(const QString &schema, const QString &table, const QString &space) const
{
    // One SQLite table per Oracle table, named "SCHEMA.TABLE".
    return {Node{Token{Token::QuotedIdentifier, schema + QLatin1Char('.') + table, space}, {}, {}, false}};
}

QString Dialect::parameterMarker(const QString &name, QStringList &paramNames) const
{
    paramNames << name;
    return QStringLiteral("?");
}

void Dialect::rewrite(Nodes &) const {}

const Dialect &Dialect::embedded()
{
    static const Dialect sqlite;
    return sqlite;
}

Translation translate(QStringView oracleSql)
{
    return translate(oracleSql, Dialect::embedded());
}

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
        return translateBlock(std::move(nodes));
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
    translateNodes(nodes);
    t.sql = render(nodes, t.paramNames);
    return t;
}

} // namespace server
