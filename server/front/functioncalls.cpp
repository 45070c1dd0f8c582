// SPDX-License-Identifier: MIT
#include "functioncalls.h"

#include "expressiontypes.h"
#include "oraerror.h"

namespace server::tree {
namespace {

bool isTextThatIsNotANumber(const Nodes &e)
{
    return e.size() == 1 && !e.front().group && e.front().tok.kind == Token::String &&
           !isNumericText(e.front().tok.text);
}

void rewriteNvl(Node &name, const Node &args)
{
    const std::vector<Nodes> parts = splitAt(args.kids, ",");
    if (parts.size() != 2)
        return; // the server's NVL reports the wrong number of arguments
    if (isTextThatIsNotANumber(parts[1])) {
        if (staticType(parts[0]) == SqlType::Number)
            throw oracleError(1722, "invalid number");
        return;
    }
    name.tok.text = QStringLiteral("COALESCE");
}

} // namespace

void rewriteFunctionCalls(Nodes &nodes)
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Node &n = nodes[i];
        if (n.group) {
            rewriteFunctionCalls(n.kids);
            continue;
        }
        const bool call = i + 1 < nodes.size() && nodes[i + 1].group && !(i > 0 && nodes[i - 1].isOp("."));
        if (call && n.isWord("NVL"))
            rewriteNvl(n, nodes[i + 1]);
    }
}

} // namespace server::tree
