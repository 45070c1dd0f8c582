// SPDX-License-Identifier: MIT
#include "decodeascase.h"

#include <algorithm>
#include <iterator>

namespace server::tree {
namespace {

bool isColumnReference(const Nodes &e)
{
    if (e.empty() || !e.front().isName() || isClauseWord(e.front()) || e.front().isWord("NULL"))
        return false;
    for (std::size_t k = 1; k < e.size(); k += 2)
        if (!(e[k].isOp(".") && k + 1 < e.size() && e[k + 1].isName()))
            return false;
    return e.size() % 2 == 1;
}

bool isLiteral(const Nodes &e, Token::Kind kind)
{
    return e.size() == 1 && !e.front().group && e.front().tok.kind == kind;
}

bool isNullWord(const Nodes &e)
{
    return e.size() == 1 && e.front().isWord("NULL");
}

bool isKey(const Nodes &e)
{
    if (e.size() == 1 && e.front().group)
        return isKey(e.front().kids);
    return isColumnReference(e) || isLiteral(e, Token::Parameter);
}

bool isNumberLiteral(const Nodes &e)
{
    return isLiteral(e, Token::Number) || (e.size() == 2 && (e[0].isOp("-") || e[0].isOp("+")) &&
                                           !e[1].group && e[1].tok.kind == Token::Number);
}

// DECODE(key, s1, r1, ..., d), the key a column or a bind value, becomes
//   CASE WHEN key IS s1 THEN r1 ... ELSE d END
// which SQLite evaluates without a call, where that gives Oracle's answer whatever the key's
// type: the searches are text without digits (no number or date written as text equals them)
// or numbers (a key that holds text goes to the server's DECODE, which converts it:
// WHEN typeof(key) = 'text' THEN DECODE(...)), NULL among them; the results are all
// expressions or all literals of one kind, so that no conversion to the first result's type
// can fail or change them. Otherwise the server's DECODE does Oracle's conversions.
bool rewriteDecode(Nodes &nodes, std::size_t i)
{
    std::vector<Nodes> args = splitAt(nodes[i + 1].kids, ",");
    if (args.size() < 3 || !isKey(args[0]) ||
        std::any_of(args.begin(), args.end(), [](const Nodes &a) { return a.empty(); }))
        return false; // a missing argument is the server's DECODE's to refuse
    const std::size_t pairs = (args.size() - 1) / 2;
    const bool hasDefault = args.size() % 2 == 0;
    bool textSearch = false, numberSearch = false;
    for (std::size_t k = 0; k < pairs; ++k) {
        const Nodes &search = args[1 + 2 * k];
        if (isLiteral(search, Token::String) &&
            std::none_of(search.front().tok.text.begin(), search.front().tok.text.end(),
                         [](QChar c) { return c.isDigit(); }))
            textSearch = true;
        else if (isNumberLiteral(search))
            numberSearch = true;
        else if (!isNullWord(search))
            return false;
    }
    bool anyText = false, anyNumber = false, anyExpression = false;
    for (std::size_t k = 0; k < pairs + (hasDefault ? 1 : 0); ++k) {
        const Nodes &result = k < pairs ? args[2 + 2 * k] : args.back();
        if (isLiteral(result, Token::String))
            anyText = true;
        else if (isNumberLiteral(result))
            anyNumber = true;
        else if (!isNullWord(result))
            anyExpression = true;
    }
    if ((textSearch && numberSearch) || int(anyText) + int(anyNumber) + int(anyExpression) > 1)
        return false;
    const QString space = nodes[i].tok.space;
    const auto spaced = [](Nodes part) {
        part.front().tok.space = QStringLiteral(" ");
        return part;
    };
    const auto append = [](Nodes &to, Nodes part) {
        std::move(part.begin(), part.end(), std::back_inserter(to));
    };
    Nodes expression{word(QStringLiteral("CASE"), QString())};
    if (numberSearch) {
        Nodes decode{nodes[i], nodes[i + 1]};
        expression.push_back(word(QStringLiteral("WHEN")));
        expression.push_back(word(QStringLiteral("TYPEOF")));
        expression.push_back(groupOf(args[0], QString()));
        expression.push_back(op(QStringLiteral("=")));
        expression.push_back(
            Node{Token{Token::String, QStringLiteral("text"), QStringLiteral(" ")}, {}, {}, false});
        expression.push_back(word(QStringLiteral("THEN")));
        append(expression, spaced(std::move(decode)));
    }
    for (std::size_t k = 0; k < pairs; ++k) {
        expression.push_back(word(QStringLiteral("WHEN")));
        append(expression, spaced(args[0]));
        expression.push_back(word(QStringLiteral("IS")));
        append(expression, spaced(args[1 + 2 * k]));
        expression.push_back(word(QStringLiteral("THEN")));
        append(expression, spaced(std::move(args[2 + 2 * k])));
    }
    if (hasDefault) {
        expression.push_back(word(QStringLiteral("ELSE")));
        append(expression, spaced(std::move(args.back())));
    }
    expression.push_back(word(QStringLiteral("END")));
    nodes.erase(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(i) + 2);
    nodes.insert(nodes.begin() + qsizetype(i), groupOf(std::move(expression), space));
    return true;
}

} // namespace

void rewriteDecodeAsCase(Nodes &nodes)
{
    for (Node &n : nodes)
        if (n.group)
            rewriteDecodeAsCase(n.kids);
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i)
        if (nodes[i].isWord("DECODE") && nodes[i + 1].group && !(i > 0 && nodes[i - 1].isOp(".")))
            rewriteDecode(nodes, i);
}

} // namespace server::tree
