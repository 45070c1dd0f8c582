// SPDX-License-Identifier: MIT
#include "pgsessionstate.h"

#include <QRegularExpression>

namespace server::postgres {

using tree::Node;
using tree::Nodes;

namespace {

const std::vector<SessionTableDefinition> definitions = {
    {"KAVRA_SESSION", R"("NAME" varchar(100), "N_VALUE" numeric, "C_VALUE" varchar(4000))"},
    {"CLAUSULA_IN", R"("CHAVE" numeric, "NUMERO" numeric, "DATA" timestamp(0), "CARACTER" varchar(4000))"},
    {"INCONSISTENCIA_CONTABILIZACAO",
     R"("CODIGO_EMPRESA" numeric, "DATA" timestamp(0), "CHAVE" varchar(60), "ESPECIE" varchar(60),
        "DOCUMENTO" varchar(60), "DESCRICAO_ERRO" varchar(4000))"},
};

const SessionTableDefinition *definition(const QString &table)
{
    for (const SessionTableDefinition &d : definitions)
        if (table == QLatin1String(d.table))
            return &d;
    return nullptr;
}

// The setting that holds the table's rows: "kavra.clausula_in".
QString settingName(const QString &table)
{
    return QStringLiteral("kavra.") + table.toLower();
}

QStringList columnNames(const SessionTableDefinition &d)
{
    static const QRegularExpression nameRe(QStringLiteral(R"re("(\w+)" )re"));
    QStringList names;
    auto it = nameRe.globalMatch(QString::fromUtf8(d.columns));
    while (it.hasNext())
        names << it.next().captured(1);
    return names;
}

QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// Text the renderer passes through as it is.
Node text(const QString &sql, const QString &space = QStringLiteral(" "))
{
    return tree::word(sql, space);
}

// pg_temp."TABLE" at i (as the dialect names a session table): the table, else empty.
QString sessionTableAt(const Nodes &nodes, size_t i)
{
    if (i + 2 >= nodes.size() || nodes[i].group || nodes[i].tok.kind != Token::Identifier ||
        nodes[i].tok.text != QLatin1String("pg_temp") || !nodes[i + 1].isOp(".") ||
        nodes[i + 2].tok.kind != Token::QuotedIdentifier || !definition(nodes[i + 2].tok.text))
        return {};
    return nodes[i + 2].tok.text;
}

// Every read of a session table becomes its read function, at every level.
void replaceReads(Nodes &nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].group) {
            replaceReads(nodes[i].kids);
            continue;
        }
        const QString table = sessionTableAt(nodes, i);
        if (table.isEmpty())
            continue;
        const QString space = nodes[i].tok.space;
        nodes.erase(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(i) + 3);
        nodes.insert(nodes.begin() + qsizetype(i),
                     text(QStringLiteral("ora.%1()").arg(quotedName(table)), space));
    }
}

Nodes slice(const Nodes &nodes, size_t from, size_t to)
{
    return Nodes(nodes.begin() + qsizetype(from), nodes.begin() + qsizetype(std::min(to, nodes.size())));
}

void append(Nodes &out, Nodes more)
{
    out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

// The statement's head and tail around the computed rows: the store function's call.
Nodes storing(const QString &table, Nodes rows)
{
    Nodes out{text(QStringLiteral("select ora.%1(ora_s.linhas, ora_s.n) as %2 from")
                       .arg(quotedName(table + QStringLiteral(".GRAVA")), QLatin1String(sessionRowsColumn)),
                   QString())};
    out.push_back(tree::groupOf(std::move(rows)));
    out.push_back(text(QStringLiteral("ora_s")));
    return out;
}

// The alias the statement gives the table after its name at `at`, or the table's own name;
// `at` moves past the alias.
QString aliasAt(const Nodes &nodes, size_t &at, const QString &table)
{
    if (at < nodes.size() && nodes[at].isWord("AS"))
        ++at;
    if (at < nodes.size() && nodes[at].isName() && !nodes[at].isWord("WHERE") && !nodes[at].isWord("SET") &&
        !nodes[at].isWord("RETURNING")) {
        const Node &alias = nodes[at++];
        return alias.tok.kind == Token::QuotedIdentifier ? quotedName(alias.tok.text) : alias.tok.text;
    }
    return quotedName(table);
}

// The condition after WHERE (from `at`), as a group that is never null: false when absent.
Nodes condition(const Nodes &nodes, size_t at)
{
    size_t where = at;
    while (where < nodes.size() && !nodes[where].isWord("WHERE"))
        ++where;
    if (where >= nodes.size())
        return {text(QStringLiteral("true"))};
    Nodes cond = slice(nodes, where + 1, nodes.size());
    if (!cond.empty())
        cond.front().tok.space = QStringLiteral(" ");
    return {text(QStringLiteral("coalesce")), tree::groupOf({tree::groupOf(std::move(cond), QString()),
                                                             text(QStringLiteral(", false"), QString())},
                                                            QString())};
}

Nodes rewriteInsert(const Nodes &nodes, const QString &table)
{
    size_t at = 5;
    QStringList columns;
    if (at < nodes.size() && nodes[at].group) {
        for (const Nodes &c : tree::splitAt(nodes[at].kids, ","))
            if (!c.empty())
                columns << quotedName(c.front().tok.text);
        ++at;
    } else {
        for (const QString &c : columnNames(*definition(table)))
            columns << quotedName(c);
    }
    Nodes source = slice(nodes, at, nodes.size());
    if (!source.empty())
        source.front().tok.space.clear();
    Nodes rows{text(QStringLiteral("select ora.session_rows('%1') || coalesce(jsonb_agg(to_jsonb(ora_v)), "
                                   "'[]'::jsonb) as linhas, count(*) as n from")
                        .arg(settingName(table)),
                    QString())};
    rows.push_back(tree::groupOf(std::move(source)));
    rows.push_back(text(QStringLiteral("as ora_v(%1)").arg(columns.join(QLatin1String(", ")))));
    return storing(table, std::move(rows));
}

Nodes rewriteDelete(const Nodes &nodes, const QString &table)
{
    size_t at = 5;
    const QString alias = aliasAt(nodes, at, table);
    Nodes inner{text(QStringLiteral("select to_jsonb(%1) as linha,").arg(alias), QString())};
    append(inner, condition(nodes, at));
    inner.push_back(text(QStringLiteral("as sai from ora.%1() %2").arg(quotedName(table), alias)));
    Nodes rows{text(QStringLiteral("select coalesce(jsonb_agg(ora_x.linha) filter (where not ora_x.sai), "
                                   "'[]'::jsonb) as linhas, count(*) filter (where ora_x.sai) as n from"),
                    QString())};
    rows.push_back(tree::groupOf(std::move(inner)));
    rows.push_back(text(QStringLiteral("ora_x")));
    return storing(table, std::move(rows));
}

Nodes rewriteUpdate(const Nodes &nodes, const QString &table)
{
    size_t at = 4;
    const QString alias = aliasAt(nodes, at, table);
    if (at >= nodes.size() || !nodes[at].isWord("SET"))
        return nodes;
    size_t stop = at + 1;
    while (stop < nodes.size() && !nodes[stop].isWord("WHERE"))
        ++stop;
    Nodes pairs;
    for (const Nodes &a : tree::splitAt(slice(nodes, at + 1, stop), ",")) {
        if (a.size() < 3 || !a[0].isName() || !a[1].isOp("="))
            return nodes; // a form the session tables do not take: PostgreSQL says why
        if (!pairs.empty())
            pairs.push_back(text(QStringLiteral(","), QString()));
        pairs.push_back(text(QStringLiteral("'%1',").arg(a[0].tok.text),
                             pairs.empty() ? QString() : QStringLiteral(" ")));
        Nodes value = slice(a, 2, a.size());
        value.front().tok.space = QStringLiteral(" ");
        pairs.push_back(tree::groupOf(std::move(value)));
    }
    Nodes inner{text(QStringLiteral("select to_jsonb(%1) as linha, ora_w.sai, case when ora_w.sai then "
                                    "jsonb_build_object")
                         .arg(alias),
                     QString())};
    inner.push_back(tree::groupOf(std::move(pairs), QString()));
    inner.push_back(
        text(QStringLiteral("end as novo from ora.%1() %2, lateral (select").arg(quotedName(table), alias)));
    append(inner, condition(nodes, stop));
    inner.push_back(text(QStringLiteral("as sai) ora_w")));
    Nodes rows{
        text(QStringLiteral("select coalesce(jsonb_agg(case when ora_x.sai then ora_x.linha || ora_x.novo "
                            "else ora_x.linha end), '[]'::jsonb) as linhas, count(*) filter (where "
                            "ora_x.sai) as n from"),
             QString())};
    rows.push_back(tree::groupOf(std::move(inner)));
    rows.push_back(text(QStringLiteral("ora_x")));
    return storing(table, std::move(rows));
}

} // namespace

const std::vector<SessionTableDefinition> &sessionTableDefinitions()
{
    return definitions;
}

QStringList sessionStateStatements()
{
    QStringList out;
    // The rows of a session table, an empty array before the session has any.
    out << QStringLiteral(R"(CREATE FUNCTION ora.session_rows(setting text) RETURNS jsonb
       LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT coalesce(nullif(current_setting(setting, true), ''), '[]')::jsonb $$)");
    for (const SessionTableDefinition &d : definitions) {
        const QString table = QString::fromLatin1(d.table);
        const QString rowType = QStringLiteral("ora.%1").arg(quotedName(table + QStringLiteral("_ROW")));
        out << QStringLiteral("CREATE TYPE %1 AS (%2)").arg(rowType, QString::fromUtf8(d.columns));
        out << QStringLiteral(R"(CREATE FUNCTION ora.%1() RETURNS SETOF %2 LANGUAGE sql STABLE PARALLEL SAFE
       AS $$ SELECT * FROM jsonb_populate_recordset(NULL::%2, ora.session_rows('%3')) $$)")
                   .arg(quotedName(table), rowType, settingName(table));
        // The rows are read through the columns' types before they are kept, so a value that
        // does not fit its column is refused here, as a table refuses it, and what is kept
        // is what the column holds (numbers as numbers, dates to the second).
        out << QStringLiteral(R"(CREATE FUNCTION ora.%1(linhas jsonb, afetadas bigint) RETURNS bigint
       LANGUAGE plpgsql VOLATILE AS $$
       BEGIN
           PERFORM set_config('%3', (SELECT coalesce(jsonb_agg(to_jsonb(r)), '[]'::jsonb)::text
                                       FROM jsonb_populate_recordset(NULL::%2, linhas) r), false);
           RETURN afetadas;
       END $$)")
                   .arg(quotedName(table + QStringLiteral(".GRAVA")), rowType, settingName(table));
    }
    return out;
}

void rewriteSessionTables(Nodes &nodes)
{
    QString table;
    if (nodes.size() > 4 && nodes[0].isWord("INSERT") && nodes[1].isWord("INTO") &&
        !(table = sessionTableAt(nodes, 2)).isEmpty())
        nodes = rewriteInsert(nodes, table);
    else if (nodes.size() > 4 && nodes[0].isWord("DELETE") && nodes[1].isWord("FROM") &&
             !(table = sessionTableAt(nodes, 2)).isEmpty())
        nodes = rewriteDelete(nodes, table);
    else if (nodes.size() > 3 && nodes[0].isWord("UPDATE") && !(table = sessionTableAt(nodes, 1)).isEmpty())
        nodes = rewriteUpdate(nodes, table);
    replaceReads(nodes);
}

} // namespace server::postgres
