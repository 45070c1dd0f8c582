// SPDX-License-Identifier: MIT
#include "pgschema.h"

#include "pgsessionstate.h"

#include <QHash>
#include <QRegularExpression>

namespace server::postgres {
namespace {

// Both schemaStatements() and grantStatements() walk this list, so a schema added here is created
// and opened to the application role together.
const char *const schemas[] = {"KAVRA", "KAVRA_VEN", "KAVRA_FIN", "KAVRA_FIS", "KAVRA_MAT", "KAVRA_RH"};

// Shared tables, the same as the embedded server's: every column beyond the keys and the ones
// the ERP's statements name is nullable, so a row can be inserted naming only those.
// Administration tables first; "KAVRA"."SENHA_PAPEL" keeps the role password's salted hash
// and no session may read it.
const char *const adminTables[] = {
    R"(CREATE TABLE "KAVRA"."PARAMETRO_SERVIDOR" (
        "NOME" varchar(60) PRIMARY KEY, "VALOR" varchar(400)))",
    R"(CREATE TABLE "KAVRA"."USUARIO" (
        "USERNAME" varchar(30) PRIMARY KEY, "NOME" varchar(100)))",
    R"(CREATE TABLE "KAVRA"."USUARIO_EMPRESA" (
        "USERNAME" varchar(30) NOT NULL, "CODIGO_EMPRESA" numeric NOT NULL,
        PRIMARY KEY ("USERNAME", "CODIGO_EMPRESA")))",
    R"(CREATE TABLE "KAVRA"."ERRO_MENSAGEM" (
        "ID" numeric PRIMARY KEY, "PADRAO" varchar(200) NOT NULL, "MENSAGEM" varchar(2000) NOT NULL))",
    R"(CREATE TABLE "KAVRA_VEN"."EQUIPE_VENDA_USUARIO" (
        "ID_EQUIPE_VENDA" numeric NOT NULL, "USERNAME" varchar(30) NOT NULL,
        "VISUALIZA_PEDIDO_EQUIPE" numeric DEFAULT 0, PRIMARY KEY ("ID_EQUIPE_VENDA", "USERNAME")))",
    // The role password's salt, PBKDF2 iterations and SCRAM stored key (see pgroleproof.h).
    R"(CREATE TABLE "KAVRA"."SENHA_PAPEL" (
        "PAPEL" varchar(30) PRIMARY KEY, "SAL" varchar(64) NOT NULL, "ITERACOES" numeric NOT NULL,
        "CHAVE" varchar(64) NOT NULL))",
};

// The list a table stands in decides its rights: grantStatements() lets the application role read
// and write these, but at most read those of adminTables. The text is also parsed by
// createdTable() and columns(), so keep the form TABLE "SCHEMA"."NAME" and "COLUMN" type with
// single spaces; a column type that columns() does not list would be reported as Unknown.
const char *const businessTables[] = {
    R"(CREATE TABLE "KAVRA_FIS"."EMPRESA" (
        "CODIGO_EMPRESA" numeric PRIMARY KEY, "RAZAO_SOCIAL" varchar(100), "UF" varchar(2),
        "CIDADE" varchar(60), "LOGOTIPO" bytea))",
    R"(CREATE TABLE "KAVRA_VEN"."PARAMETROS" (
        "CODIGO_EMPRESA" numeric PRIMARY KEY, "FILTRO_DIGITACAO_PEDIDO" numeric DEFAULT 0))",
    R"(CREATE TABLE "KAVRA_VEN"."V_ENTIDADE" (
        "ID_ENTIDADE" numeric PRIMARY KEY, "NOME" varchar(100)))",
    R"(CREATE TABLE "KAVRA_RH"."FUNCIONARIO" (
        "CODIGO_FUNCIONARIO" numeric PRIMARY KEY, "NOME" varchar(100), "USERNAME" varchar(30),
        "ID_ENTIDADE" numeric))",
    R"(CREATE TABLE "KAVRA_FIN"."REPRESENTANTE" (
        "CODIGO_REPRESENTANTE" numeric PRIMARY KEY, "RAZAO_SOCIAL" varchar(100),
        "NOME_FANTASIA" varchar(100), "ID_ENTIDADE" numeric))",
    R"(CREATE TABLE "KAVRA_VEN"."EQUIPE_VENDA" (
        "ID_EQUIPE_VENDA" numeric PRIMARY KEY, "CODIGO_EQUIPE_VENDA" varchar(10) NOT NULL,
        "DESCRICAO" varchar(100), "CODIGO_EMPRESA" numeric))",
    R"(CREATE TABLE "KAVRA_VEN"."EQUIPE_VENDA_MEMBRO" (
        "ID_EQUIPE_VENDA" numeric NOT NULL, "CODIGO_REPRESENTANTE" numeric NOT NULL,
        PRIMARY KEY ("ID_EQUIPE_VENDA", "CODIGO_REPRESENTANTE")))",
    R"(CREATE TABLE "KAVRA_FIN"."CLIENTE" (
        "CODIGO_CLIENTE" numeric PRIMARY KEY, "RAZAO_SOCIAL" varchar(100)))",
    R"(CREATE TABLE "KAVRA_FIN"."REGIAO_VENDA" (
        "SEQUENCIAL_REGIAO_VENDA" numeric PRIMARY KEY, "DESCRICAO" varchar(100)))",
    R"(CREATE TABLE "KAVRA_VEN"."PRODUTO" (
        "SEQUENCIAL_PRODUTO" numeric PRIMARY KEY, "DESCRICAO" varchar(100),
        "TIPO_UNIDADE_MEDIDA" varchar(2)))",
    R"(CREATE TABLE "KAVRA_VEN"."TABELA_PRECO" (
        "SEQUENCIAL_TABELA_PRECO" numeric PRIMARY KEY, "NUMERO_TABELA" numeric, "DESCRICAO" varchar(100),
        "CODIGO_EMPRESA" numeric))",
    R"(CREATE TABLE "KAVRA_VEN"."PEDIDO" (
        "SEQUENCIAL_PEDIDO" numeric PRIMARY KEY, "CODIGO_EMPRESA" numeric, "CODIGO_REPRESENTANTE" numeric,
        "CODIGO_CLIENTE" numeric, "SEQUENCIAL_REGIAO_VENDA" numeric, "SEQUENCIAL_TABELA_PRECO" numeric,
        "ID_EQUIPE_VENDA" numeric, "USUARIO_DIGITACAO" varchar(30), "DATA_PEDIDO" timestamp(0),
        "DATA_FATURAMENTO" timestamp(0), "SEQUENCIAL_ROMANEIO" numeric))",
    R"(CREATE TABLE "KAVRA_VEN"."ITEM_PEDIDO" (
        "SEQUENCIAL_PEDIDO" numeric NOT NULL, "SEQUENCIAL_PRODUTO" numeric NOT NULL, "COMISSAO" numeric,
        "SEQUENCIAL_TABELA_PRECO" numeric, "QUANTIDADE" numeric, "VALOR_UNITARIO" numeric,
        PRIMARY KEY ("SEQUENCIAL_PEDIDO", "SEQUENCIAL_PRODUTO")))",
    R"(CREATE TABLE "KAVRA_MAT"."NOTA_SAIDA" (
        "SEQUENCIAL_NOTA_SAIDA" numeric PRIMARY KEY, "CODIGO_EMPRESA" numeric, "SEQUENCIAL_PEDIDO" numeric,
        "CODIGO_CLIENTE" numeric, "SITUACAO" char(1) DEFAULT 'N', "NUMERO_NOTA" numeric,
        "DATA_EMISSAO" timestamp(0)))",
    R"(CREATE TABLE "KAVRA_VEN"."ITEM_SAIDA_PRODUTO" (
        "SEQUENCIAL_NOTA_SAIDA" numeric NOT NULL, "SEQUENCIAL_PRODUTO" numeric NOT NULL, "QUANTIDADE" numeric,
        "PESO" numeric, "VALOR_UNITARIO" numeric, "TIPO_UNIDADE_MEDIDA" varchar(2),
        PRIMARY KEY ("SEQUENCIAL_NOTA_SAIDA", "SEQUENCIAL_PRODUTO")))",
    R"(CREATE TABLE "KAVRA_FIN"."CONTA_CORRENTE_AGENTE" (
        "ID" numeric PRIMARY KEY, "CODIGO_EMPRESA" numeric, "CODIGO_REPRESENTANTE" numeric,
        "SEQUENCIAL_PEDIDO" numeric, "SEQUENCIAL_PRODUTO" numeric, "DATA_LIQUIDACAO" timestamp(0),
        "QUANTIDADE_RECEBIDO" numeric, "PESO_RECEBIDO" numeric, "VALOR_RECEBIDO" numeric,
        "ALIQUOTA_COMISSAO" numeric, "VALOR_COMISSAO" numeric))",
    // Accounting inconsistencies waiting for a session to record them (see the package
    // KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL): one row per problem of a failed posting.
    R"(CREATE TABLE "KAVRA_FIS"."INCONSISTENCIA_PENDENTE" (
        "ID" numeric PRIMARY KEY, "USERNAME" varchar(30), "CODIGO_EMPRESA" numeric, "DATA" timestamp(0),
        "CHAVE" varchar(60), "ESPECIE" varchar(60), "DOCUMENTO" varchar(60),
        "DESCRICAO_ERRO" varchar(4000)))",
};

// The indexes the report's joins and filters need: orders by company and invoicing date,
// invoices by order, receipts by order, and the user's teams and employee record. Keys have
// the parameters' type (numeric, timestamp), so the planner uses them. As on the embedded
// server, the ones on invoices and receipts also carry (INCLUDE) every other column the report
// and the row-level policies read from those rows, so that a vacuumed table is read by
// index-only scans. The orders' index does not: with the order's columns included the planner
// walks the month's orders by index-only scan in a plan that measured 1.17x slower at scale
// 100; order items have their primary key, and a covering copy of it measured no faster.
const char *const indexes[] = {
    R"(CREATE INDEX "IX_PEDIDO_EMPRESA_FATURAMENTO" ON "KAVRA_VEN"."PEDIDO"
        ("CODIGO_EMPRESA", "DATA_FATURAMENTO"))",
    R"(CREATE INDEX "IX_PEDIDO_REPRESENTANTE" ON "KAVRA_VEN"."PEDIDO" ("CODIGO_REPRESENTANTE"))",
    R"(CREATE INDEX "IX_NOTA_SAIDA_PEDIDO" ON "KAVRA_MAT"."NOTA_SAIDA" ("SEQUENCIAL_PEDIDO")
        INCLUDE ("SEQUENCIAL_NOTA_SAIDA", "SITUACAO", "CODIGO_EMPRESA", "CODIGO_CLIENTE"))",
    R"(CREATE INDEX "IX_CCA_PEDIDO" ON "KAVRA_FIN"."CONTA_CORRENTE_AGENTE"
        ("SEQUENCIAL_PEDIDO", "SEQUENCIAL_PRODUTO")
        INCLUDE ("CODIGO_EMPRESA", "ALIQUOTA_COMISSAO", "QUANTIDADE_RECEBIDO", "PESO_RECEBIDO",
                 "VALOR_RECEBIDO", "VALOR_COMISSAO"))",
    R"(CREATE INDEX "IX_FUNCIONARIO_USERNAME" ON "KAVRA_RH"."FUNCIONARIO" ("USERNAME"))",
    R"(CREATE INDEX "IX_FUNCIONARIO_ENTIDADE" ON "KAVRA_RH"."FUNCIONARIO" ("ID_ENTIDADE"))",
    R"(CREATE INDEX "IX_EVU_USERNAME" ON "KAVRA_VEN"."EQUIPE_VENDA_USUARIO" ("USERNAME"))",
    R"(CREATE INDEX "IX_EVM_REPRESENTANTE" ON "KAVRA_VEN"."EQUIPE_VENDA_MEMBRO" ("CODIGO_REPRESENTANTE"))",
    R"(CREATE INDEX "IX_EQUIPE_CODIGO" ON "KAVRA_VEN"."EQUIPE_VENDA" ("CODIGO_EQUIPE_VENDA"))",
    R"(CREATE INDEX "IX_PENDENTE_USERNAME" ON "KAVRA_FIS"."INCONSISTENCIA_PENDENTE" ("USERNAME"))",
};

// Temporary tables live in pg_temp, so the schema the ERP knows them by has to be recorded apart
// from their definition.
struct SessionTable
{
    const char *schema;
    const char *table;
};
// Each table of sessionTables needs a row here. Without one sessionTableSchema() returns an empty
// string, and columns() would file the table's columns under a key that begins with a dot.
const SessionTable sessionTableSchemas[] = {
    {"KAVRA", "KAVRA_SESSION"},
    {"KAVRA", "CLAUSULA_IN"},
    {"KAVRA_FIS", "INCONSISTENCIA_CONTABILIZACAO"},
};

// Quotes keep the upper case, which PostgreSQL would otherwise fold to lower case. A quote inside
// the name is not doubled, so pass plain identifiers only, as the callers here do.
QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// "SCHEMA.TABLE" of a CREATE TABLE statement.
QString createdTable(const QString &ddl)
{
    // CREATE TABLE "KAVRA_VEN"."PEDIDO" (... gives KAVRA_VEN.PEDIDO. Neither part can contain a
    // dot, since \w does not match one, so callers may split the result at the dot. Text that does
    // not match gives just ".".
    static const QRegularExpression re(QStringLiteral(R"re(TABLE "(\w+)"\."(\w+)")re"));
    const auto m = re.match(ddl);
    return m.captured(1) + QLatin1Char('.') + m.captured(2);
}

} // namespace

// Run the statements in list order: schemas before the tables in them, tables before their
// indexes. No table refers to another by a foreign key, so the order among the tables is free.
QStringList schemaStatements()
{
    QStringList statements;
    for (const char *schema : schemas)
        statements << QStringLiteral("CREATE SCHEMA %1").arg(quoted(QString::fromLatin1(schema)));
    // These are not all in KAVRA: EQUIPE_VENDA_USUARIO belongs to KAVRA_VEN, which is why all
    // schemas are created first.
    for (const char *ddl : adminTables)
        statements << QString::fromUtf8(ddl);
    for (const char *ddl : businessTables)
        statements << QString::fromUtf8(ddl);
    // Needs both table lists done: IX_EVU_USERNAME is on an administration table, the others on
    // business tables.
    for (const char *ddl : indexes)
        statements << QString::fromUtf8(ddl);
    return statements;
}

namespace {

// Which rows of a business table a login sees through the application role: those of the
// companies KAVRA.USUARIO_EMPRESA gives it (rows without a company belong to all), or those
// of a visible parent row. Tables missing here have no company of their own (clients,
// products, agents, staff, regions, entities) and are the same for every company.
struct CompanyRule
{
    const char *table;
    const char *visible;
};
const char companyColumnVisible[] =
    R"("CODIGO_EMPRESA" IS NULL OR "CODIGO_EMPRESA" IN (SELECT ue."CODIGO_EMPRESA" FROM "KAVRA"."USUARIO_EMPRESA" ue WHERE ue."USERNAME" = upper(session_user::text)))";
const CompanyRule companyRules[] = {
    {"KAVRA_FIS.EMPRESA", companyColumnVisible},
    {"KAVRA_VEN.PARAMETROS", companyColumnVisible},
    {"KAVRA_VEN.EQUIPE_VENDA", companyColumnVisible},
    {"KAVRA_VEN.TABELA_PRECO", companyColumnVisible},
    {"KAVRA_VEN.PEDIDO", companyColumnVisible},
    {"KAVRA_MAT.NOTA_SAIDA", companyColumnVisible},
    {"KAVRA_FIN.CONTA_CORRENTE_AGENTE", companyColumnVisible},
    {"KAVRA_FIS.INCONSISTENCIA_PENDENTE", companyColumnVisible},
    {"KAVRA_VEN.EQUIPE_VENDA_MEMBRO",
     R"(EXISTS (SELECT 1 FROM "KAVRA_VEN"."EQUIPE_VENDA" e WHERE e."ID_EQUIPE_VENDA" = "EQUIPE_VENDA_MEMBRO"."ID_EQUIPE_VENDA"))"},
    {"KAVRA_VEN.ITEM_PEDIDO",
     R"(EXISTS (SELECT 1 FROM "KAVRA_VEN"."PEDIDO" p WHERE p."SEQUENCIAL_PEDIDO" = "ITEM_PEDIDO"."SEQUENCIAL_PEDIDO"))"},
    {"KAVRA_VEN.ITEM_SAIDA_PRODUTO",
     R"(EXISTS (SELECT 1 FROM "KAVRA_MAT"."NOTA_SAIDA" n WHERE n."SEQUENCIAL_NOTA_SAIDA" = "ITEM_SAIDA_PRODUTO"."SEQUENCIAL_NOTA_SAIDA"))"},
};

// Administration tables no session reads: the role password's key.
bool isPrivateTable(const QString &table)
{
    return table == QLatin1String("KAVRA.SENHA_PAPEL");
}

QString quotedTable(const QString &table)
{
    const QStringList name = table.split(QLatin1Char('.'));
    return quoted(name[0]) + QLatin1Char('.') + quoted(name[1]);
}

} // namespace

QStringList grantStatements()
{
    const QString role = quoted(QString::fromLatin1(applicationRole));
    const QString writer = quoted(QString::fromLatin1(writerRole));
    QStringList statements;
    for (const char *schema : schemas)
        statements << QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2")
                          .arg(quoted(QString::fromLatin1(schema)), role);
    // The role is enabled through a function of KAVRA's, before the session has the role.
    statements << QStringLiteral("GRANT USAGE ON SCHEMA \"KAVRA\" TO PUBLIC");
    // The application role reads; the ERP's writers have its rights and write the business
    // tables too. The packages that write run with their owner's rights.
    statements << QStringLiteral("GRANT %1 TO %2").arg(role, writer);
    // Functions that run with their owner's rights are for the application role alone, or, a
    // helper of the role password's check, for the functions that check it: not for every login.
    const struct
    {
        const char *function;
        bool forTheRole;
    } ownersRights[] = {
        {R"("KAVRA_FIS"."PKG_INCONSISTENCIA_CONTABIL.RETIRA_PENDENTES"())", true},
        {R"("KAVRA_FIS"."PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA"())", true},
        {R"("KAVRA"."PAPEL_PARAMETRO"(text, numeric))", false},
    };
    for (const auto &f : ownersRights) {
        const QString function = QString::fromLatin1(f.function);
        statements << QStringLiteral("REVOKE EXECUTE ON FUNCTION %1 FROM PUBLIC").arg(function);
        if (f.forTheRole)
            statements << QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(function, role);
    }
    for (const char *ddl : businessTables) {
        const QString table = quotedTable(createdTable(QString::fromUtf8(ddl)));
        statements << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(table, role)
                   << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1 TO %2").arg(table, writer);
    }
    for (const char *ddl : adminTables) {
        const QString table = createdTable(QString::fromUtf8(ddl));
        if (!isPrivateTable(table))
            statements << QStringLiteral("GRANT SELECT ON %1 TO %2").arg(quotedTable(table), role);
    }
    // Row-level security: through the application role a login sees its companies' rows,
    // whatever statement it sends; the writers see and write every company's.
    for (const CompanyRule &rule : companyRules) {
        const QString table = quotedTable(QString::fromLatin1(rule.table));
        statements << QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(table)
                   << QStringLiteral(
                          "CREATE POLICY \"EMPRESAS_DO_USUARIO\" ON %1 FOR SELECT TO %2 USING (%3)")
                          .arg(table, role, QString::fromUtf8(rule.visible))
                   << QStringLiteral("CREATE POLICY \"ESCRITA_DO_ERP\" ON %1 FOR ALL TO %2 USING (true) "
                                     "WITH CHECK (true)")
                          .arg(table, writer);
    }
    return statements;
}

// The comparison is exact, including case. An empty result means that the table is not one of the
// session's.
QString sessionTableSchema(const QString &table)
{
    for (const SessionTable &t : sessionTableSchemas)
        if (table == QLatin1String(t.table))
            return QString::fromLatin1(t.schema);
    return {};
}

namespace {

struct ColumnInfo
{
    ColumnKind kind = ColumnKind::Unknown;
    int size = 0;             // varchar(n) and char(n): n
    bool blankPadded = false; // char(n)
};

// The columns of every ERP table by "SCHEMA.TABLE.COLUMN", read from the statements that
// create them.
const QHash<QString, ColumnInfo> &columns()
{
    static const QHash<QString, ColumnInfo> map = [] {
        QHash<QString, ColumnInfo> out;
        static const QRegularExpression columnRe(
            QStringLiteral(R"re("(\w+)" (numeric|timestamp|varchar|char|bytea)(?:\((\d+)\))?)re"));
        const auto add = [&](const QString &table, const QString &ddl) {
            auto it = columnRe.globalMatch(ddl);
            while (it.hasNext()) {
                const auto m = it.next();
                const QString type = m.captured(2);
                ColumnInfo info;
                info.kind = type == QLatin1String("numeric")     ? ColumnKind::Number
                            : type == QLatin1String("timestamp") ? ColumnKind::Date
                                                                 : ColumnKind::Text;
                info.size = m.captured(3).toInt();
                info.blankPadded = type == QLatin1String("char");
                out.insert(table + QLatin1Char('.') + m.captured(1), info);
            }
        };
        for (const char *ddl : adminTables)
            add(createdTable(QString::fromUtf8(ddl)), QString::fromUtf8(ddl));
        for (const char *ddl : businessTables)
            add(createdTable(QString::fromUtf8(ddl)), QString::fromUtf8(ddl));
        // The session tables, which live in the session itself (pgsessionstate.h).
        for (const SessionTableDefinition &d : sessionTableDefinitions())
            add(sessionTableSchema(QString::fromLatin1(d.table)) + QLatin1Char('.') +
                    QString::fromLatin1(d.table),
                QString::fromUtf8(d.columns));
        return out;
    }();
    return map;
}

// The three names must be spelled as in the definitions, in upper case and without quotes.
ColumnInfo columnInfo(const QString &schema, const QString &table, const QString &column)
{
    return columns().value(schema + QLatin1Char('.') + table + QLatin1Char('.') + column);
}

} // namespace

ColumnKind columnKind(const QString &schema, const QString &table, const QString &column)
{
    return columnInfo(schema, table, column).kind;
}

ColumnType declaredColumnType(const QString &schema, const QString &table, const QString &column)
{
    const ColumnInfo info = columnInfo(schema, table, column);
    switch (info.kind) {
    case ColumnKind::Number:
        return ColumnType::Number;
    case ColumnKind::Date:
        return ColumnType::Date;
    case ColumnKind::Text:
        return info.blankPadded ? ColumnType::Char : ColumnType::Varchar2;
    default:
        return ColumnType::Unknown;
    }
}

// 30 for KAVRA_VEN.PEDIDO.USUARIO_DIGITACAO and 1 for the char(1) column SITUACAO of NOTA_SAIDA. 0
// means that no length is known, because the column is missing, is not text or has none declared;
// do not take it as a limit of zero characters.
int textColumnSize(const QString &schema, const QString &table, const QString &column)
{
    const ColumnInfo info = columnInfo(schema, table, column);
    // Checks the kind so that a precision, should a numeric column ever be declared with one, is
    // not taken for a text length.
    return info.kind == ColumnKind::Text ? info.size : 0;
}

QStringList sharedTableNames()
{
    QStringList names;
    for (const char *ddl : adminTables)
        names << createdTable(QString::fromUtf8(ddl));
    for (const char *ddl : businessTables)
        names << createdTable(QString::fromUtf8(ddl));
    names.removeIf([](const QString &table) { return isPrivateTable(table); });
    return names;
}

QStringList primaryKeyColumns(const QString &schema, const QString &table)
{
    // "SCHEMA.TABLE" -> key columns, read from the statements that create the shared tables:
    // "COLUMN" type PRIMARY KEY, or PRIMARY KEY ("A", "B").
    static const QHash<QString, QStringList> keys = [] {
        QHash<QString, QStringList> out;
        static const QRegularExpression columnKeyRe(
            QStringLiteral(R"re([(,]\s*"(\w+)" [a-z0-9_() ]*?\bPRIMARY KEY\b(?!\s*\())re"));
        static const QRegularExpression tableKeyRe(QStringLiteral(R"re(PRIMARY KEY \(([^)]*)\))re"));
        const auto add = [&](const char *ddl) {
            const QString text = QString::fromUtf8(ddl);
            QStringList key;
            if (const auto m = tableKeyRe.match(text); m.hasMatch()) {
                for (QString c : m.captured(1).split(QLatin1Char(',')))
                    key << c.remove(QLatin1Char('"')).trimmed();
            } else if (const auto c = columnKeyRe.match(text); c.hasMatch()) {
                key << c.captured(1);
            }
            out.insert(createdTable(text), key);
        };
        for (const char *ddl : adminTables)
            add(ddl);
        for (const char *ddl : businessTables)
            add(ddl);
        return out;
    }();
    return keys.value(schema + QLatin1Char('.') + table);
}

} // namespace server::postgres
