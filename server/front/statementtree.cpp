// SPDX-License-Identifier: MIT
#include "statementtree.h"

#include "oraerror.h"

#include <QSet>

namespace server::tree {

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
    // CASE ... END nests without parentheses; the rewrites walk it recursively too.
    std::vector<int> cases(1, 0);
    int depth = 0;
    const auto deeper = [&depth] {
        if (++depth > maxDepth)
            throw oracleError(3095, QStringLiteral("expression level is too deep, maximum %1").arg(maxDepth));
    };
    for (const Token &t : tokens) {
        if (t.isOp(QLatin1String("("))) {
            deeper();
            opens.push_back(t);
            stack.emplace_back();
            cases.push_back(0);
        } else if (t.isOp(QLatin1String(")"))) {
            if (opens.empty())
                throw oracleError(933, "SQL command not properly ended");
            Node g;
            g.group = true;
            g.tok = opens.back();
            g.kids = std::move(stack.back());
            g.closeSpace = t.space;
            depth -= 1 + cases.back();
            opens.pop_back();
            stack.pop_back();
            cases.pop_back();
            stack.back().push_back(std::move(g));
        } else {
            if (t.isWord(QLatin1String("CASE"))) {
                deeper();
                ++cases.back();
            } else if (t.isWord(QLatin1String("END")) && cases.back() > 0) {
                --depth;
                --cases.back();
            }
            stack.back().push_back(Node{t, {}, {}, false});
        }
    }
    if (!opens.empty())
        throw oracleError(907, "missing right parenthesis");
    return std::move(stack.front());
}

QString quotedName(const QStringList &parts)
{
    QStringList quoted;
    for (const QString &part : parts)
        quoted << QLatin1Char('"') + part + QLatin1Char('"');
    return quoted.join(QLatin1Char('.'));
}

void emitNodes(const Nodes &nodes, QString &out, QStringList &params, QString (*spellQuoted)(const QString &))
{
    for (const Node &n : nodes) {
        out += n.tok.space;
        // Two signs that Oracle read apart ("2 - > 3" written "2->3") stay apart: SQL reads "--"
        // and "/*" as a comment, and SQLite and PostgreSQL read "->" as an operator of theirs.
        if (n.tok.space.isEmpty() && !n.group && n.tok.kind == Token::Operator && !out.isEmpty() &&
            ((out.back() == QLatin1Char('-') &&
              (n.tok.text.startsWith(QLatin1Char('-')) || n.tok.text.startsWith(QLatin1Char('>')))) ||
             (out.back() == QLatin1Char('/') && n.tok.text.startsWith(QLatin1Char('*')))))
            out += QLatin1Char(' ');
        if (n.group) {
            out += QLatin1Char('(');
            emitNodes(n.kids, out, params, spellQuoted);
            out += n.closeSpace;
            out += QLatin1Char(')');
        } else if (n.tok.kind == Token::Parameter) {
            out += QLatin1Char('?');
            params << n.tok.text.toUpper();
        } else if (n.tok.kind == Token::QuotedIdentifier) {
            QString name = spellQuoted ? spellQuoted(n.tok.text) : n.tok.text;
            out +=
                QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        } else if (n.tok.kind == Token::Substitution) {
            // "&1" is a substitution variable of SQL*Plus, which sends the server no such text:
            // the server reads '&' as a character no SQL has.
            throw oracleError(911, "invalid character");
        } else {
            out += tokenText(n.tok);
        }
    }
}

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

QStringList dottedName(const Nodes &nodes, std::size_t i, std::size_t &end)
{
    QStringList parts{nodes[i].tok.text};
    std::size_t j = i + 1;
    while (j + 1 < nodes.size() && nodes[j].isOp(".") && nodes[j + 1].isName()) {
        parts << nodes[j + 1].tok.text;
        j += 2;
    }
    end = j;
    return parts;
}

Nodes joinWith(const std::vector<Nodes> &parts, const Node &separator)
{
    Nodes out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out.push_back(separator);
        out.insert(out.end(), parts[i].begin(), parts[i].end());
    }
    return out;
}

// Oracle's old outer join, "a.x = b.y (+)", becomes "LEFT JOIN b ON a.x = b.y": the table
// marked with (+) moves from the comma list to a LEFT JOIN at the end of the FROM clause, and
// its marked conditions become the join's condition. Conditions on that table without the mark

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

std::vector<Nodes> conjunctsOf(const Nodes &condition)
{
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
    return conjuncts;
}

std::size_t primaryEnd(const Nodes &nodes, std::size_t i)
{
    if (i >= nodes.size())
        return i;
    const Node &n = nodes[i];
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
            for (std::size_t j = i; j < nodes.size(); ++j) {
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
        std::size_t j = i + 1;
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

} // namespace server::tree
