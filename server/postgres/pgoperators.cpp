// SPDX-License-Identifier: MIT
#include "pgoperators.h"

#include "front/operatorcalls.h"

#include <iterator>

namespace server::postgres {
namespace {

using namespace tree;

// OPERATOR(ora.+) and the like, as one token of the dialect (lower case: no name to quote).
Node oraOperator(char symbol)
{
    return word(QStringLiteral("operator(ora.%1)").arg(QLatin1Char(symbol)));
}

void append(Nodes &to, Nodes &&more)
{
    std::move(more.begin(), more.end(), std::back_inserter(to));
}

Nodes withSpace(Nodes nodes, const QString &space)
{
    if (!nodes.empty())
        nodes.front().tok.space = space;
    return nodes;
}

// ora.text(x): Oracle's implicit conversion of a value to text. A text literal needs none.
Nodes asText(Nodes operand)
{
    if (operand.size() == 1 && !operand.front().group &&
        (operand.front().tok.kind == Token::String || operand.front().isWord("NULL")))
        return operand;
    // The blank before the operand moves to the function name, so the statement keeps its spacing.
    // The operand must not be empty; parseFactor() succeeds only with at least one node.
    const QString space = operand.front().tok.space;
    operand.front().tok.space.clear();
    return {word(QStringLiteral("ora.text"), space), groupOf(std::move(operand), QString())};
}

// ora.concat(ora.text(a), ora.text(b), ...), in the place of the first operand.
Nodes concatenation(std::vector<Nodes> operands)
{
    // Saved first, because the loop below overwrites the space of each operand's first token.
    const QString space = operands.front().front().tok.space;
    for (Nodes &o : operands)
        o = asText(withSpace(std::move(o), QStringLiteral(" ")));
    operands.front().front().tok.space.clear();
    return {word(QStringLiteral("ora.concat"), space),
            groupOf(joinWith(operands, op(QStringLiteral(","), QString())), QString())};
}

// Oracle reads text in arithmetic as a number ("date + '1'" adds a day): a text literal
// operand becomes ora.to_number('1'), which PostgreSQL would otherwise take for whatever type
// the other operand has.
Nodes numericOperand(Nodes operand)
{
    // The left side of a run passes through here again for each operator. Once converted it is two
    // nodes, the name and its group, so it is not wrapped twice.
    if (operand.size() != 1 || operand.front().group || operand.front().tok.kind != Token::String)
        return operand;
    const QString space = operand.front().tok.space;
    operand.front().tok.space.clear();
    return {word(QStringLiteral("ora.to_number"), space), groupOf(std::move(operand), QString())};
}

Node oraSign(char symbol, const QString &space)
{
    Node sign = oraOperator(symbol);
    sign.tok.space = space.isEmpty() ? QStringLiteral(" ") : space;
    return sign;
}

// Every binary operator OPERATOR(ora.x) between its operands, || a call of ora.concat.
class PgOperatorWriter : public OperatorWriter
{
public:
    Nodes combine(std::vector<Operand> operands, const std::string &symbols,
                  const QStringList &spaces) override
    {
        return symbols.front() == '*' || symbols.front() == '/'
                   ? product(std::move(operands), symbols, spaces)
                   : sum(std::move(operands), symbols, spaces);
    }

    Nodes negate(Nodes primary, const QString &space) override
    {
        Nodes out;
        out.push_back(op(QStringLiteral("-"), space));
        append(out, std::move(primary));
        return out;
    }

private:
    // * and /, from the left.
    static Nodes product(std::vector<Operand> operands, const std::string &symbols, const QStringList &spaces)
    {
        Nodes out = numericOperand(std::move(operands.front().nodes));
        for (std::size_t k = 0; k < symbols.size(); ++k) {
            out.push_back(oraSign(symbols[k], spaces[qsizetype(k)]));
            append(out, withSpace(numericOperand(std::move(operands[k + 1].nodes)), QStringLiteral(" ")));
        }
        return out;
    }

    // Binary +, - and || on one level, from the left.
    static Nodes sum(std::vector<Operand> operands, const std::string &symbols, const QStringList &spaces)
    {
        Nodes acc = std::move(operands.front().nodes);
        std::vector<Nodes> pending; // the operands of a concatenation not yet closed
        for (std::size_t k = 0; k < symbols.size(); ++k) {
            Operand &next = operands[k + 1];
            if (symbols[k] == '|') {
                if (pending.empty())
                    pending.push_back(std::move(acc));
                pending.push_back(std::move(next.nodes));
                continue;
            }
            if (!pending.empty()) {
                acc = concatenation(std::move(pending));
                pending.clear();
            }
            acc = numericOperand(std::move(acc));
            Nodes right = numericOperand(std::move(next.nodes));
            acc.push_back(oraSign(symbols[k], spaces[qsizetype(k)]));
            if (next.combined) {
                const QString nextSpace = right.front().tok.space;
                right.front().tok.space.clear();
                acc.push_back(
                    groupOf(std::move(right), nextSpace.isEmpty() ? QStringLiteral(" ") : nextSpace));
            } else {
                append(acc, withSpace(std::move(right), QStringLiteral(" ")));
            }
        }
        if (!pending.empty())
            return concatenation(std::move(pending));
        return acc;
    }
};

} // namespace

void rewriteOperators(Nodes &nodes)
{
    PgOperatorWriter writer;
    writeOperators(nodes, writer);
}

} // namespace server::postgres
