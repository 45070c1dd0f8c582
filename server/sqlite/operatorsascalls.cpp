// SPDX-License-Identifier: MIT
#include "operatorsascalls.h"

#include "front/operatorcalls.h"

#include <iterator>
#include <string>

namespace server::tree {
namespace {

// Arguments per call; a longer run of operators nests calls of this many.
constexpr std::size_t maxArguments = maxArgumentsPerCall;

QString functionFor(char op)
{
    switch (op) {
    case '+':
        return QStringLiteral("ORA_ADD");
    case '-':
        return QStringLiteral("ORA_SUB");
    case '*':
        return QStringLiteral("ORA_MUL");
    case '/':
        return QStringLiteral("ORA_DIV");
    default:
        return QStringLiteral("ORA_CONCAT");
    }
}

Nodes call(const QString &name, const QString &space, std::vector<Nodes> args, const std::string &ops = {})
{
    Nodes kids;
    if (!ops.empty()) {
        kids.push_back(Node{
            Token{Token::String, QString::fromLatin1(ops.data(), qsizetype(ops.size())), {}}, {}, {}, false});
        kids.push_back(op(QStringLiteral(","), QString()));
    }
    for (std::size_t k = 0; k < args.size(); ++k) {
        if (k > 0)
            kids.push_back(op(QStringLiteral(","), QString()));
        std::move(args[k].begin(), args[k].end(), std::back_inserter(kids));
    }
    Nodes out;
    out.push_back(word(name, space));
    out.push_back(groupOf(std::move(kids), QString()));
    return out;
}

// The calls for operands joined by `ops`, from the left: one call for a run of one operator,
// ORA_ARITH for a mixed run, nested calls for a run longer than maxArguments (the walker
// bounds the run, so that they nest at most maxDepth deep).
Nodes combine(std::vector<Operand> operands, const std::string &ops)
{
    Nodes acc = std::move(operands.front().nodes);
    std::size_t done = 0;
    while (done < ops.size()) {
        const std::size_t take = std::min(ops.size() - done, maxArguments - 1);
        const std::string run = ops.substr(done, take);
        std::vector<Nodes> args;
        args.push_back(std::move(acc));
        for (std::size_t k = 1; k <= take; ++k)
            args.push_back(std::move(operands[done + k].nodes));
        const QString space = args.front().front().tok.space;
        args.front().front().tok.space.clear();
        const bool mixed = run.find_first_not_of(run.front()) != std::string::npos;
        acc = mixed ? call(QStringLiteral("ORA_ARITH"), space, std::move(args), run)
                    : call(functionFor(run.front()), space, std::move(args));
        done += take;
    }
    return acc;
}

// The embedded server's writer: every operator a call of its SQL functions.
class CallWriter : public OperatorWriter
{
public:
    Nodes combine(std::vector<Operand> operands, const std::string &symbols, const QStringList &) override
    {
        return tree::combine(std::move(operands), symbols);
    }

    Nodes negate(Nodes primary, const QString &space) override
    {
        std::vector<Nodes> args;
        args.push_back(std::move(primary));
        return call(QStringLiteral("ORA_NEG"), space, std::move(args));
    }
};

} // namespace

void rewriteOperatorsAsCalls(Nodes &nodes)
{
    CallWriter writer;
    writeOperators(nodes, writer);
}

} // namespace server::tree
