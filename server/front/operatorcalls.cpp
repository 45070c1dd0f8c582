// SPDX-License-Identifier: MIT
#include "operatorcalls.h"

#include "oraerror.h"

#include <QSet>

#include <iterator>
#include <string>

namespace server::tree {
namespace {

// Keywords that are followed by an expression but are not operands themselves.
bool isKeywordBeforeExpression(const Node &n)
{
    static const QSet<QString> words = {QStringLiteral("DEFAULT"), QStringLiteral("PRIOR"),
                                        QStringLiteral("RETURNING"), QStringLiteral("CONNECT"),
                                        QStringLiteral("START")};
    return !n.group && n.tok.kind == Token::Identifier && words.contains(n.tok.text);
}

char additiveOperator(const Node &n)
{
    return n.isOp("+") ? '+' : n.isOp("-") ? '-' : n.isOp("||") ? '|' : 0;
}

char multiplicativeOperator(const Node &n)
{
    return n.isOp("*") ? '*' : n.isOp("/") ? '/' : 0;
}

void checkRun(std::size_t operators)
{
    if (operators > maxOperatorRun)
        throw oracleError(3095, QStringLiteral("expression level is too deep, maximum %1").arg(maxDepth));
}

// Rewrites one nesting level, whose groups are already done, into a new node list.
class LevelRewriter
{
public:
    LevelRewriter(Nodes &in, int caseDepth, OperatorWriter &writer)
        : m_in(in), m_caseDepth(caseDepth), m_writer(writer)
    {
    }

    Nodes run()
    {
        Nodes out;
        out.reserve(m_in.size());
        while (m_i < m_in.size()) {
            Operand expression;
            if (parseExpression(expression))
                std::move(expression.nodes.begin(), expression.nodes.end(), std::back_inserter(out));
            else
                out.push_back(std::move(m_in[m_i++]));
        }
        return out;
    }

private:
    // Binary +, - and ||.
    bool parseExpression(Operand &out) { return parseRun(out, &LevelRewriter::parseTerm, additiveOperator); }

    // * and /.
    bool parseTerm(Operand &out)
    {
        return parseRun(out, &LevelRewriter::parseFactor, multiplicativeOperator);
    }

    bool parseRun(Operand &out, bool (LevelRewriter::*operand)(Operand &), char (*operatorOf)(const Node &))
    {
        std::vector<Operand> operands(1);
        if (!(this->*operand)(operands.front()))
            return false;
        std::string ops;
        QStringList spaces;
        while (m_i < m_in.size()) {
            const char op = operatorOf(m_in[m_i]);
            if (!op)
                break;
            const std::size_t at = m_i++;
            Operand next;
            if (!(this->*operand)(next)) {
                m_i = at; // not an operator here after all
                break;
            }
            ops += op;
            spaces.append(m_in[at].tok.space);
            checkRun(ops.size());
            operands.push_back(std::move(next));
        }
        if (ops.empty())
            out = std::move(operands.front());
        else
            out = Operand{m_writer.combine(std::move(operands), ops, spaces), true};
        return true;
    }

    // Unary signs and a primary; nothing is taken when no primary follows the signs.
    bool parseFactor(Operand &operand)
    {
        Nodes &out = operand.nodes;
        const std::size_t start = m_i;
        bool negative = false;
        while (m_i < m_in.size() && (m_in[m_i].isOp("+") || m_in[m_i].isOp("-")))
            negative ^= m_in[m_i++].isOp("-");
        const bool hasSign = m_i > start;
        const std::size_t end =
            m_i < m_in.size() && !isKeywordBeforeExpression(m_in[m_i]) ? primaryEnd(m_in, m_i) : m_i;
        if (end == m_i) {
            m_i = start;
            return false;
        }
        Nodes primary(std::make_move_iterator(m_in.begin() + qsizetype(m_i)),
                      std::make_move_iterator(m_in.begin() + qsizetype(end)));
        m_i = end;
        if (primary.front().isWord("CASE"))
            rewriteCase(primary);
        if (!hasSign) {
            out = std::move(primary);
            return true;
        }
        const QString space = m_in[start].tok.space;
        primary.front().tok.space.clear();
        if (!negative) {
            primary.front().tok.space = space;
            out = std::move(primary);
        } else if (primary.size() == 1 && primary.front().tok.kind == Token::Number) {
            out.push_back(op(QStringLiteral("-"), space));
            out.push_back(std::move(primary.front()));
        } else {
            out = m_writer.negate(std::move(primary), space);
        }
        return true;
    }

    // The conditions and results between CASE and END are expressions of their own.
    void rewriteCase(Nodes &primary)
    {
        if (m_caseDepth + 1 > maxDepth)
            throw oracleError(3095, QStringLiteral("expression level is too deep, maximum %1").arg(maxDepth));
        const bool closed = primary.size() > 1 && primary.back().isWord("END");
        Nodes inner(std::make_move_iterator(primary.begin() + 1),
                    std::make_move_iterator(closed ? primary.end() - 1 : primary.end()));
        Nodes rewritten = LevelRewriter(inner, m_caseDepth + 1, m_writer).run();
        Nodes whole;
        whole.reserve(rewritten.size() + 2);
        whole.push_back(std::move(primary.front()));
        std::move(rewritten.begin(), rewritten.end(), std::back_inserter(whole));
        if (closed)
            whole.push_back(std::move(primary.back()));
        primary = std::move(whole);
    }

    Nodes &m_in;
    std::size_t m_i = 0;
    int m_caseDepth;
    OperatorWriter &m_writer;
};

} // namespace

void writeOperators(Nodes &nodes, OperatorWriter &writer)
{
    for (Node &n : nodes)
        if (n.group)
            writeOperators(n.kids, writer);
    nodes = LevelRewriter(nodes, 0, writer).run();
}

} // namespace server::tree
