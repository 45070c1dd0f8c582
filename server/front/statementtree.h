// SPDX-License-Identifier: MIT
#pragma once

// The statement tree the translator's rewrites work on, and what they share to walk it.

#include "lexer.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

namespace server::tree {

// The statement as a tree of tokens: a parenthesised group is one node holding its content,
// so that every rewrite works on one nesting level at a time and moves whole sub-expressions.
struct Node
{
    Token tok;
    std::vector<Node> kids; // content of a group
    QString closeSpace;     // blanks before the group's ")"
    bool group = false;

    bool isOp(const char *t) const { return !group && tok.isOp(QLatin1String(t)); }
    bool isWord(const char *t) const { return !group && tok.isWord(QLatin1String(t)); }
    bool isName() const
    {
        return !group && (tok.kind == Token::Identifier || tok.kind == Token::QuotedIdentifier);
    }
};
using Nodes = std::vector<Node>;

// How deep groups and CASE expressions may nest. Every rewrite walks the tree recursively, so
// the depth is bounded before any of them runs: deeper text is refused with ORA-03095, as
// Oracle refuses expressions nested beyond its own limit.
inline constexpr int maxDepth = 255;

Node word(const QString &text, const QString &space = QStringLiteral(" "));
Node op(const QString &text, const QString &space = QStringLiteral(" "));
Node groupOf(Nodes kids, const QString &space = QStringLiteral(" "));

// The tree of a token list; ORA-00907/ORA-00933 for unbalanced parentheses, ORA-03095 when
// they and CASE nest deeper than maxDepth.
Nodes buildTree(const std::vector<Token> &tokens);

// SQL text of the tree; each ":name" becomes "?" and its name (upper case) is appended to
// `params`. A quoted name is written in double quotes, a double quote in it doubled, after
// `spellQuoted` (when given) has spelled it for the backend.
void emitNodes(const Nodes &nodes, QString &out, QStringList &params,
               QString (*spellQuoted)(const QString &name) = nullptr);

// Oracle's way of naming an object in a message: each part quoted, "KAVRA"."PKG"."F".
QString quotedName(const QStringList &parts);

// Splits a node list at top-level separators (",", ";").
std::vector<Nodes> splitAt(const Nodes &nodes, const char *separator);
// The parts joined again with `separator` between them.
Nodes joinWith(const std::vector<Nodes> &parts, const Node &separator);
// The top-level conjuncts of a condition; the AND of a BETWEEN belongs to it.
std::vector<Nodes> conjunctsOf(const Nodes &condition);

// A dotted name starting at i ("KAVRA" "." "PKG" "." "F"): its parts and the index after it.
QStringList dottedName(const Nodes &nodes, std::size_t i, std::size_t &end);

// A keyword that starts or separates clauses and conditions, never an operand.
bool isClauseWord(const Node &n);

// End (exclusive) of the primary expression starting at i (a literal, a parameter, a dotted
// name, a call with its OVER clause, a group, CASE ... END), or i when none starts there.
// Unary signs are not part of it.
std::size_t primaryEnd(const Nodes &nodes, std::size_t i);

} // namespace server::tree
