// SPDX-License-Identifier: MIT
#include "pgoperators.h"

#include "front/operatorcalls.h"
#include "front/oraerror.h"

#include <QSet>

#include <iterator>

namespace server::postgres {
namespace {

using namespace tree;

// Keywords that are followed by an expression but are not operands themselves.
bool isKeywordBeforeExpression(const Node &n)
{
    // In DEFAULT - 1, taking DEFAULT as a primary would make the minus binary and give DEFAULT
    // OPERATOR(ora.-) 1; refused here, the word is copied as it is and the minus stays a sign.
    static const QSet<QString> words = {QStringLiteral("DEFAULT"), QStringLiteral("PRIOR"),
                                        QStringLiteral("RETURNING"), QStringLiteral("CONNECT"),
                                        QStringLiteral("START")};
    return !n.group && n.tok.kind == Token::Identifier && words.contains(n.tok.text);
}

// 0 ends the caller's loop. '|' stands for || and goes to concatenation(), so oraOperator() gets
// only the four arithmetic symbols.
char additiveOperator(const Node &n)
{
    return n.isOp("+") ? '+' : n.isOp("-") ? '-' : n.isOp("||") ? '|' : 0;
}

char multiplicativeOperator(const Node &n)
{
    return n.isOp("*") ? '*' : n.isOp("/") ? '/' : 0;
}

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

// The limit itself is still allowed. Each sum and each product keeps its own count: a * b + c * d
// counts one in either product and one in the sum.
void checkRun(std::size_t operators)
{
    if (operators > maxOperatorRun)
        throw oracleError(3095, QStringLiteral("expression level is too deep, maximum %1").arg(maxDepth));
}

// Rewrites one nesting level, whose groups are already done, into a new node list.
class LevelRewriter
{
public:
    // Nodes are moved out of the list, not copied, so the caller must not use its old contents
    // after run().
    LevelRewriter(Nodes &in, int caseDepth) : m_in(in), m_caseDepth(caseDepth) {}

    Nodes run()
    {
        Nodes out;
        out.reserve(m_in.size());
        // Each round advances: parseExpression() takes at least one node or leaves m_i where it
        // was, and then the node there, such as a comma, passes through unchanged.
        while (m_i < m_in.size()) {
            Nodes expression;
            bool compound = false;
            if (parseExpression(expression, compound))
                append(out, std::move(expression));
            else
                out.push_back(std::move(m_in[m_i++]));
        }
        return out;
    }

private:
    // Binary +, - and || on one level, from the left.
    bool parseExpression(Nodes &out, bool &compound)
    {
        Nodes acc;
        if (!parseTerm(acc, compound))
            return false;
        // While this holds operands, acc has been moved into it and is empty. For a || b || c - 1
        // it collects a, b and c; the minus closes them into one ora.concat call, which becomes
        // the left operand.
        std::vector<Nodes> pending; // the operands of a concatenation not yet closed
        std::size_t operators = 0;
        while (m_i < m_in.size()) {
            const char symbol = additiveOperator(m_in[m_i]);
            if (!symbol)
                break;
            const std::size_t at = m_i++;
            const QString space = m_in[at].tok.space;
            Nodes next;
            bool nextCompound = false;
            if (!parseTerm(next, nextCompound)) {
                m_i = at; // not an operator here after all
                break;
            }
            checkRun(++operators);
            compound = true;
            if (symbol == '|') {
                if (pending.empty())
                    pending.push_back(std::move(acc));
                pending.push_back(std::move(next));
                continue;
            }
            if (!pending.empty()) {
                acc = concatenation(std::move(pending));
                pending.clear();
            }
            acc = numericOperand(std::move(acc));
            next = numericOperand(std::move(next));
            Node sign = oraOperator(symbol);
            // The operator is written as a word, so a+b without a blank would otherwise run
            // together as aoperator(ora.+)b.
            sign.tok.space = space.isEmpty() ? QStringLiteral(" ") : space;
            acc.push_back(std::move(sign));
            // Without the group PostgreSQL would work from the left: 2 + 3 * 4 would be (2 + 3) *
            // 4 = 20 instead of 14. A product on the left needs no parentheses for the same
            // reason.
            if (nextCompound) {
                const QString nextSpace = next.front().tok.space;
                next.front().tok.space.clear();
                acc.push_back(
                    groupOf(std::move(next), nextSpace.isEmpty() ? QStringLiteral(" ") : nextSpace));
            } else {
                append(acc, withSpace(std::move(next), QStringLiteral(" ")));
            }
        }
        out = pending.empty() ? std::move(acc) : concatenation(std::move(pending));
        return true;
    }

    // * and /, from the left.
    bool parseTerm(Nodes &out, bool &compound)
    {
        // Becomes true once a * or / has been taken, which tells parseExpression() to parenthesize
        // this term when it is a right operand.
        compound = false;
        if (!parseFactor(out))
            return false;
        std::size_t operators = 0;
        while (m_i < m_in.size()) {
            const char symbol = multiplicativeOperator(m_in[m_i]);
            if (!symbol)
                break;
            const std::size_t at = m_i++;
            Nodes next;
            if (!parseFactor(next)) {
                // Gives the operator back, so that run() copies it unchanged.
                m_i = at;
                break;
            }
            checkRun(++operators);
            compound = true;
            out = numericOperand(std::move(out));
            Node sign = oraOperator(symbol);
            sign.tok.space = m_in[at].tok.space.isEmpty() ? QStringLiteral(" ") : m_in[at].tok.space;
            out.push_back(std::move(sign));
            append(out, withSpace(numericOperand(std::move(next)), QStringLiteral(" ")));
        }
        return true;
    }

    // Unary signs and a primary; nothing is taken when no primary follows the signs.
    bool parseFactor(Nodes &out)
    {
        const std::size_t start = m_i;
        bool negative = false;
        // Only a minus flips the flag: - + - x ends as plain x, - + x as -x.
        while (m_i < m_in.size() && (m_in[m_i].isOp("+") || m_in[m_i].isOp("-")))
            negative ^= m_in[m_i++].isOp("-");
        const bool hasSign = m_i > start;
        const std::size_t end =
            m_i < m_in.size() && !isKeywordBeforeExpression(m_in[m_i]) ? primaryEnd(m_in, m_i) : m_i;
        // Also reached by a group that holds nothing but +, as in Oracle's outer join mark (+):
        // the sign is given back and copied as it stands.
        if (end == m_i) {
            m_i = start;
            return false;
        }
        // From here the nodes are gone from m_in and m_i can no longer be set back, so every
        // reason to refuse is tested above.
        Nodes primary(std::make_move_iterator(m_in.begin() + qsizetype(m_i)),
                      std::make_move_iterator(m_in.begin() + qsizetype(end)));
        m_i = end;
        if (primary.front().isWord("CASE"))
            rewriteCase(primary);
        if (!hasSign) {
            out = std::move(primary);
            return true;
        }
        // The folded sign takes the blank before the first sign. When the signs cancel out or are
        // all plus, no sign is written and the primary takes that blank itself.
        const QString space = m_in[start].tok.space;
        primary.front().tok.space.clear();
        if (negative)
            out.push_back(op(QStringLiteral("-"), space));
        else
            primary.front().tok.space = space;
        append(out, std::move(primary));
        return true;
    }

    // The conditions and results between CASE and END are expressions of their own.
    void rewriteCase(Nodes &primary)
    {
        // CASE ... END is a flat run of nodes, not a group, so nested CASEs recurse through here
        // and need a limit of their own. The count starts at 0 again inside each group.
        if (m_caseDepth + 1 > maxDepth)
            throw oracleError(3095, QStringLiteral("expression level is too deep, maximum %1").arg(maxDepth));
        // Without a closing END everything after CASE is rewritten, and no END is added.
        const bool closed = primary.size() > 1 && primary.back().isWord("END");
        Nodes inner(std::make_move_iterator(primary.begin() + 1),
                    std::make_move_iterator(closed ? primary.end() - 1 : primary.end()));
        Nodes rewritten = LevelRewriter(inner, m_caseDepth + 1).run();
        Nodes whole;
        whole.reserve(rewritten.size() + 2);
        // CASE and END were left out of the move into inner, so they are still intact in primary.
        whole.push_back(std::move(primary.front()));
        append(whole, std::move(rewritten));
        if (closed)
            whole.push_back(std::move(primary.back()));
        primary = std::move(whole);
    }

    Nodes &m_in;
    // The next node not yet taken; those before it have already been moved out.
    std::size_t m_i = 0;
    int m_caseDepth;
};

} // namespace

void rewriteOperators(Nodes &nodes)
{
    // Groups go first because LevelRewriter moves them as finished units and does not look inside,
    // except for the flat contents of a CASE.
    for (Node &n : nodes)
        if (n.group)
            rewriteOperators(n.kids);
    nodes = LevelRewriter(nodes, 0).run();
}

} // namespace server::postgres
