// SPDX-License-Identifier: MIT
#include "functioncalls.h"

#include "expressiontypes.h"
#include "oraerror.h"

#include <algorithm>
#include <iterator>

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

// TRIM([LEADING | TRAILING | BOTH] [c] FROM s) becomes ORA_TRIM(s, c, 'L' | 'T' | 'B').
void rewriteTrim(Node &name, Node &args)
{
    std::size_t from = 0;
    while (from < args.kids.size() && !args.kids[from].isWord("FROM"))
        ++from;
    if (from == args.kids.size())
        return; // TRIM(s)
    Nodes before(args.kids.begin(), args.kids.begin() + qsizetype(from));
    Nodes source(args.kids.begin() + qsizetype(from) + 1, args.kids.end());
    if (source.empty())
        throw oracleError(936, "missing expression");
    QString where = QStringLiteral("B");
    if (!before.empty() && (before.front().isWord("LEADING") || before.front().isWord("TRAILING") ||
                            before.front().isWord("BOTH"))) {
        where = before.front().tok.text.left(1);
        before.erase(before.begin());
    }
    if (before.empty())
        before.push_back(Node{Token{Token::String, QStringLiteral(" "), {}}, {}, {}, false});
    if (before.size() == 1 && !before.front().group && before.front().tok.kind == Token::String &&
        before.front().tok.text.size() != 1)
        throw oracleError(30001, "trim set should have only one character");
    source.front().tok.space.clear();
    before.front().tok.space = QStringLiteral(" ");
    Nodes kids = std::move(source);
    kids.push_back(op(QStringLiteral(","), QString()));
    std::move(before.begin(), before.end(), std::back_inserter(kids));
    kids.push_back(op(QStringLiteral(","), QString()));
    kids.push_back(Node{Token{Token::String, where, QStringLiteral(" ")}, {}, {}, false});
    name.tok.text = QStringLiteral("ORA_TRIM");
    args.kids = std::move(kids);
}

// A size as written: "2", "-2".
QString partText(const Nodes &part)
{
    QString text;
    for (const Node &n : part)
        text += n.group ? QString() : n.tok.text;
    return text;
}

Node numberNode(const QString &text)
{
    return Node{Token{Token::Number, text, QStringLiteral(" ")}, {}, {}, false};
}

// CAST(x AS type) with Oracle's conversions for NUMBER, DATE and text types; other types stay
// SQLite's CAST.
void rewriteCast(Node &name, Node &args)
{
    std::size_t as = args.kids.size();
    for (std::size_t k = 0; k < args.kids.size(); ++k)
        if (args.kids[k].isWord("AS"))
            as = k;
    if (as == 0 || as + 1 >= args.kids.size() || args.kids[as + 1].group)
        return;
    const QString type = args.kids[as + 1].tok.text;
    std::vector<Nodes> sizes;
    if (as + 2 < args.kids.size() && args.kids[as + 2].group)
        sizes = splitAt(args.kids[as + 2].kids, ",");
    const auto size = [&](std::size_t k) {
        // NUMBER(*, 2), VARCHAR2(10 BYTE): the number alone
        const Nodes &part = sizes[k];
        return !part.empty() && !part.front().group && part.front().tok.kind == Token::Number
                   ? part.front().tok.text
                   : QStringLiteral("38");
    };
    Nodes value(args.kids.begin(), args.kids.begin() + qsizetype(as));
    value.front().tok.space.clear();
    Nodes extra;
    if (type == QLatin1String("NUMBER") || type == QLatin1String("DECIMAL") ||
        type == QLatin1String("NUMERIC")) {
        name.tok.text = QStringLiteral("ORA_CAST_NUMBER");
        for (std::size_t k = 0; k < sizes.size() && k < 2; ++k)
            extra.push_back(numberNode(k == 1 ? partText(sizes[k]) : size(k)));
    } else if (type == QLatin1String("INTEGER") || type == QLatin1String("INT") ||
               type == QLatin1String("SMALLINT")) {
        name.tok.text = QStringLiteral("ORA_CAST_NUMBER");
        extra = {numberNode(QStringLiteral("38")), numberNode(QStringLiteral("0"))};
    } else if (type == QLatin1String("DATE")) {
        name.tok.text = QStringLiteral("TO_DATE");
    } else if ((type == QLatin1String("VARCHAR2") || type == QLatin1String("VARCHAR") ||
                type == QLatin1String("CHAR")) &&
               sizes.size() == 1) {
        name.tok.text = QStringLiteral("ORA_CAST_TEXT");
        extra = {numberNode(size(0)),
                 numberNode(type == QLatin1String("CHAR") ? QStringLiteral("1") : QStringLiteral("0"))};
    } else {
        return;
    }
    Nodes kids = std::move(value);
    for (Node &n : extra) {
        kids.push_back(op(QStringLiteral(","), QString()));
        kids.push_back(std::move(n));
    }
    args.kids = std::move(kids);
}

} // namespace

void rewriteFunctionCalls(Nodes &nodes)
{
    // Arguments first, so that a call moved into a new form is already done.
    for (Node &n : nodes)
        if (n.group)
            rewriteFunctionCalls(n.kids);
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        Node &n = nodes[i];
        const bool call = !n.group && nodes[i + 1].group && !(i > 0 && nodes[i - 1].isOp("."));
        if (!call)
            continue;
        if (n.isWord("NVL"))
            rewriteNvl(n, nodes[i + 1]);
        else if (n.isWord("TRIM"))
            rewriteTrim(n, nodes[i + 1]);
        else if (n.isWord("CAST"))
            rewriteCast(n, nodes[i + 1]);
    }
}

} // namespace server::tree
