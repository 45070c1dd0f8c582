// SPDX-License-Identifier: MIT
#include "columnheadings.h"

#include "oraclechecks.h"

namespace server::tree {
namespace {

std::size_t firstSelect(const Nodes &nodes)
{
    for (std::size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].isWord("SELECT"))
            return i;
    return nodes.size();
}

// The items of the select list as written, aliases included.
std::vector<Nodes> items(const Nodes &nodes, std::size_t select)
{
    const SelectList list = selectList(nodes, select);
    std::size_t begin = select + 1;
    while (begin < list.from &&
           (nodes[begin].isWord("DISTINCT") || nodes[begin].isWord("ALL") || nodes[begin].isWord("UNIQUE")))
        ++begin;
    return splitAt(Nodes(nodes.begin() + qsizetype(begin), nodes.begin() + qsizetype(list.from)), ",");
}

// The text of nodes as typed (names as the lexer folded them), without the leading blanks.
QString typedText(const Nodes &nodes)
{
    QString out;
    for (const Node &n : nodes) {
        out += n.tok.space;
        out += n.group ? QLatin1Char('(') + typedText(n.kids) + n.closeSpace + QLatin1Char(')')
                       : tokenText(n.tok);
    }
    return out;
}

bool isStar(const Nodes &item)
{
    return !item.empty() && item.back().isOp("*");
}

// A column written as NAME, T.NAME or S.T.NAME: every backend names it after the column.
// USER and SYSDATE look like columns but are calls the backend names otherwise.
bool isColumnReference(const Nodes &item)
{
    if (item.size() == 1 && (item.front().isWord("USER") || item.front().isWord("SYSDATE")))
        return false;
    for (std::size_t k = 0; k < item.size(); ++k)
        if (k % 2 == 0 ? !item[k].isName() : !item[k].isOp("."))
            return false;
    return item.size() % 2 == 1;
}

} // namespace

ColumnHeadings columnHeadings(const Nodes &statement)
{
    ColumnHeadings h;
    const std::size_t select = firstSelect(statement);
    if (select == statement.size())
        return h;
    for (const Nodes &item : items(statement, select)) {
        const bool aliased = withoutAlias(item).size() != item.size();
        h.texts.push_back(aliased || isStar(item) ? QString() : typedText(item).trimmed());
    }
    return h;
}

void keepColumnHeadings(Nodes &statement, const ColumnHeadings &headings)
{
    const std::size_t select = firstSelect(statement);
    if (headings.texts.empty() || select == statement.size())
        return;
    const std::vector<Nodes> now = items(statement, select);
    if (now.size() != headings.texts.size())
        return; // the query was restructured (ROWNUM): its columns are named by the inner one
    // Positions of the items' ends, from the last, so that inserting keeps the others valid.
    const SelectList list = selectList(statement, select);
    std::vector<std::size_t> ends;
    for (std::size_t i = select + 1; i < list.from; ++i)
        if (statement[i].isOp(","))
            ends.push_back(i);
    ends.push_back(list.from);
    for (std::size_t k = now.size(); k-- > 0;) {
        if (headings.texts[k].isEmpty() || isStar(now[k]) || isColumnReference(now[k]) ||
            withoutAlias(now[k]).size() != now[k].size() || typedText(now[k]).trimmed() == headings.texts[k])
            continue;
        statement.insert(
            statement.begin() + qsizetype(ends[k]),
            Node{Token{Token::QuotedIdentifier, headings.texts[k], QStringLiteral(" ")}, {}, {}, false});
    }
}

} // namespace server::tree
