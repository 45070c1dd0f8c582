// SPDX-License-Identifier: MIT
#include "dialect.h"

namespace server {

using namespace tree;

Nodes Dialect::tableName(const QString &schema, const QString &table, const QString &space) const
{
    return {word(schema, space), op(QStringLiteral("."), QString()), word(table, QString())};
}

Nodes Dialect::rowLimit(Nodes count) const
{
    if (!count.empty())
        count.front().tok.space.clear();
    Nodes clause{word(QStringLiteral("LIMIT")),
                 word(QStringLiteral("CASE")),
                 word(QStringLiteral("WHEN")),
                 groupOf(count),
                 op(QStringLiteral("<")),
                 Node{Token{Token::Number, QStringLiteral("0"), QStringLiteral(" ")}, {}, {}, false},
                 word(QStringLiteral("THEN")),
                 word(QStringLiteral("NULL")),
                 word(QStringLiteral("ELSE")),
                 groupOf(std::move(count)),
                 word(QStringLiteral("END"))};
    return clause;
}

void Dialect::rewrite(Nodes &) const {}

QString Dialect::render(const Nodes &nodes, QStringList &params) const
{
    QString out;
    emitNodes(nodes, out, params);
    return out;
}

} // namespace server
