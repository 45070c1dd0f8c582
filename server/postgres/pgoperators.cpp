// SPDX-License-Identifier: MIT
#include "pgoperators.h"

#include "front/oraerror.h"

namespace server::postgres {
namespace {

using namespace tree;

// A primary with its unary signs.
std::size_t signedPrimaryEnd(const Nodes &nodes, std::size_t i)
{
    std::size_t j = i;
    while (j < nodes.size() && (nodes[j].isOp("+") || nodes[j].isOp("-")))
        ++j;
    const std::size_t end = primaryEnd(nodes, j);
    return end == j ? i : end;
}

// A concatenation operand: primaries joined by arithmetic operators.
std::size_t operandEnd(const Nodes &nodes, std::size_t i)
{
    std::size_t j = signedPrimaryEnd(nodes, i);
    if (j == i)
        return i;
    while (j < nodes.size() &&
           (nodes[j].isOp("+") || nodes[j].isOp("-") || nodes[j].isOp("*") || nodes[j].isOp("/"))) {
        const std::size_t next = signedPrimaryEnd(nodes, j + 1);
        if (next == j + 1)
            break;
        j = next;
    }
    return j;
}

Nodes asText(Nodes operand)
{
    if (operand.size() == 1 && !operand.front().group && operand.front().tok.kind == Token::String)
        return operand;
    const QString space = operand.front().tok.space;
    operand.front().tok.space.clear();
    return {word(QStringLiteral("ora.text"), space), groupOf(std::move(operand), QString())};
}

} // namespace

void rewriteConcatenation(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            rewriteConcatenation(n.kids);
    for (std::size_t i = 0; i < nodes.size();) {
        const std::size_t end = operandEnd(nodes, i);
        if (end == i) {
            ++i;
            continue;
        }
        if (end >= nodes.size() || !nodes[end].isOp("||")) {
            i = end;
            continue;
        }
        std::vector<Nodes> operands{Nodes(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(end))};
        std::size_t j = end;
        while (j < nodes.size() && nodes[j].isOp("||")) {
            const std::size_t next = operandEnd(nodes, j + 1);
            if (next == j + 1)
                throw oracleError(936, "missing expression");
            operands.emplace_back(nodes.begin() + qsizetype(j) + 1, nodes.begin() + qsizetype(next));
            j = next;
        }
        const QString space = operands.front().front().tok.space;
        for (Nodes &o : operands) {
            o.front().tok.space = QStringLiteral(" ");
            o = asText(std::move(o));
        }
        operands.front().front().tok.space.clear();
        const Nodes call{word(QStringLiteral("ora.concat"), space),
                         groupOf(joinWith(operands, op(QStringLiteral(","), QString())), QString())};
        nodes.erase(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(j));
        nodes.insert(nodes.begin() + qsizetype(i), call.begin(), call.end());
        i += call.size();
    }
}

void rewriteDivision(Nodes &nodes)
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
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

} // namespace server::postgres
