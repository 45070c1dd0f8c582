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
