// SPDX-License-Identifier: MIT
#include "embeddeddialect.h"

#include "decodeascase.h"
#include "front/oraerror.h"
#include "operatorsascalls.h"
#include "scalarsubqueries.h"

#include <iterator>

namespace server {

using namespace tree;

const Catalog &EmbeddedDialect::catalog() const
{
    return embeddedCatalog();
}

Nodes EmbeddedDialect::tableName(const QString &schema, const QString &table, const QString &space) const
{
    // One SQLite table per Oracle table, named "SCHEMA.TABLE".
    return {Node{Token{Token::QuotedIdentifier, schema + QLatin1Char('.') + table, space}, {}, {}, false}};
}

Nodes EmbeddedDialect::rowLimit(Nodes count) const
{
    Nodes clause{word(QStringLiteral("LIMIT"))};
    std::move(count.begin(), count.end(), std::back_inserter(clause));
    return clause;
}

namespace {

// SQLite's TYPEOF reaches SQLite only as the DECODE rewrite writes it: a statement that calls
// it by name calls a function Oracle does not have.
void refuseTypeof(const Nodes &nodes)
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].group)
            refuseTypeof(nodes[i].kids);
        else if (nodes[i].isWord("TYPEOF") && i + 1 < nodes.size() && nodes[i + 1].group &&
                 !(i > 0 && nodes[i - 1].isOp(".")))
            throw oracleError(904, "\"TYPEOF\": invalid identifier");
    }
}

} // namespace

void EmbeddedDialect::rewrite(Nodes &nodes) const
{
    refuseTypeof(nodes);
    rewriteDecodeAsCase(nodes);
    rewriteScalarSubqueries(nodes);
    rewriteOperatorsAsCalls(nodes);
}

QString EmbeddedDialect::render(const Nodes &nodes, QStringList &params) const
{
    QString out;
    emitNodes(nodes, out, params, &sqliteIdentifier);
    return out;
}

const EmbeddedDialect &EmbeddedDialect::instance()
{
    static const EmbeddedDialect dialect;
    return dialect;
}

namespace tree {
namespace {

constexpr QChar lowerCaseMark(0xE000);

} // namespace

QString sqliteIdentifier(const QString &quotedName)
{
    QString out;
    out.reserve(quotedName.size() * 2);
    for (const QChar c : quotedName) {
        out += c;
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            out += lowerCaseMark;
    }
    return out;
}

QString oracleIdentifier(QString sqliteText)
{
    return sqliteText.remove(lowerCaseMark);
}

} // namespace tree

} // namespace server
