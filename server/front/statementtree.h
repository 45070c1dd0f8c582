// SPDX-License-Identifier: MIT
#pragma once

#include "lexer.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace server {

// A statement as a tree of tokens: a parenthesised group is one node holding its content,
// so that every rewrite works on one nesting level at a time and moves whole sub-expressions.
// The shared rewrites of the Oracle front and each backend's own work on it.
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

Node word(const QString &text, const QString &space = QStringLiteral(" "));
Node op(const QString &text, const QString &space = QStringLiteral(" "));
Node groupOf(Nodes kids, const QString &space = QStringLiteral(" "));

// Raises ORA-00933 or ORA-00907 for unbalanced parentheses.
Nodes buildTree(const std::vector<Token> &tokens);

// Splits a node list at the separator of its own level (a comma, a semicolon).
std::vector<Nodes> splitAt(const Nodes &nodes, const char *separator);
Nodes joinWith(const std::vector<Nodes> &parts, const Node &separator);

// A dotted name starting at i ("KAVRA" "." "PKG" "." "F"): its parts and the index after it.
QStringList dottedName(const Nodes &nodes, size_t i, size_t &end);

} // namespace server
