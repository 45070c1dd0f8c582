// SPDX-License-Identifier: MIT
#pragma once

#include "statementtree.h"

#include <QStringList>

#include <string>

namespace server::tree {

// An operand of an operator run: a primary with its signs, or a run of the tighter level
// already written (`combined`).
struct Operand
{
    Nodes nodes;
    bool combined = false;
};

// How a dialect writes Oracle's operators once the precedence walker has found them.
class OperatorWriter
{
public:
    virtual ~OperatorWriter() = default;
    // `operands` joined from the left by the operators `symbols` (one fewer than operands),
    // all of one precedence level: '*' and '/', or '+', '-' and '|' (for ||). `spaces` holds
    // the space written before each operator.
    virtual Nodes combine(std::vector<Operand> operands, const std::string &symbols,
                          const QStringList &spaces) = 0;
    // `primary` (its first token without its space) after signs that make it negative, the
    // first of which had `space` before it. A numeric literal never comes here: it keeps its
    // sign.
    virtual Nodes negate(Nodes primary, const QString &space) = 0;
};

// Oracle's precedence over one statement, each nesting level and CASE expression on its own:
// unary + and - first, then * and /, then binary +, - and || on one level, each level from
// the left ('a' || 1 + 2 is ('a' || 1) + 2). Each run of operators of one level is written by
// `writer`; unary + goes, a numeric literal keeps its sign, other negations are the writer's.
// A run of more than maxOperatorRun operators is ORA-03095. Linear in the length of the text.
void writeOperators(Nodes &nodes, OperatorWriter &writer);

// The longest run of operators of one precedence level the walker takes: a dialect that writes
// a run as calls nests calls of at most 100 arguments, at most maxDepth deep. A longer run is
// ORA-03095 on every backend, so that all answer the same texts.
inline constexpr std::size_t maxArgumentsPerCall = 100;
inline constexpr std::size_t maxOperatorRun = (maxArgumentsPerCall - 1) * std::size_t(maxDepth);

} // namespace server::tree
