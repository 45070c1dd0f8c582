// SPDX-License-Identifier: MIT
#include "schema.h"

#include "sqliteutil.h"

#include <QHash>
#include <QRegularExpression>

#include <sqlite3.h>

namespace server {
namespace {

// Shared tables. Types are written as Oracle declares them; SQLite takes NUMBER and DATE with
// numeric affinity, VARCHAR2/CHAR with text affinity, and the data layer reads the declared
// type back to type its fields. Every column beyond the keys and the ones the ERP's statements
// name is nullable, so a row can be inserted naming only those.
const char *const sharedTables[] = {
    R"(CREATE TABLE "KAVRA.PARAMETRO_SERVIDOR" (
        NOME VARCHAR2(60) NOT NULL PRIMARY KEY, VALOR VARCHAR2(400)))",
    R"(CREATE TABLE "KAVRA.USUARIO" (
        USERNAME VARCHAR2(30) NOT NULL PRIMARY KEY, NOME VARCHAR2(100)))",
    R"(CREATE TABLE "KAVRA.USUARIO_EMPRESA" (
        USERNAME VARCHAR2(30) NOT NULL, CODIGO_EMPRESA NUMBER NOT NULL,
        PRIMARY KEY (USERNAME, CODIGO_EMPRESA)))",
    R"(CREATE TABLE "KAVRA.ERRO_MENSAGEM" (
        ID NUMBER NOT NULL PRIMARY KEY, PADRAO VARCHAR2(200) NOT NULL, MENSAGEM VARCHAR2(2000) NOT NULL))",
    R"(CREATE TABLE "KAVRA_FIS.EMPRESA" (
        CODIGO_EMPRESA NUMBER NOT NULL PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(100), UF VARCHAR2(2),
        CIDADE VARCHAR2(60), LOGOTIPO BLOB))",
    R"(CREATE TABLE "KAVRA_VEN.PARAMETROS" (
        CODIGO_EMPRESA NUMBER NOT NULL PRIMARY KEY, FILTRO_DIGITACAO_PEDIDO NUMBER DEFAULT 0))",
    R"(CREATE TABLE "KAVRA_VEN.V_ENTIDADE" (
        ID_ENTIDADE NUMBER NOT NULL PRIMARY KEY, NOME VARCHAR2(100)))",
    R"(CREATE TABLE "KAVRA_RH.FUNCIONARIO" (
        CODIGO_FUNCIONARIO NUMBER NOT NULL PRIMARY KEY, NOME VARCHAR2(100), USERNAME VARCHAR2(30),
        ID_ENTIDADE NUMBER))",
    R"(CREATE TABLE "KAVRA_FIN.REPRESENTANTE" (
        CODIGO_REPRESENTANTE NUMBER NOT NULL PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(100),
        NOME_FANTASIA VARCHAR2(100), ID_ENTIDADE NUMBER))",
    R"(CREATE TABLE "KAVRA_VEN.EQUIPE_VENDA" (
        ID_EQUIPE_VENDA NUMBER NOT NULL PRIMARY KEY, CODIGO_EQUIPE_VENDA VARCHAR2(10) NOT NULL,
        DESCRICAO VARCHAR2(100), CODIGO_EMPRESA NUMBER))",
    R"(CREATE TABLE "KAVRA_VEN.EQUIPE_VENDA_USUARIO" (
        ID_EQUIPE_VENDA NUMBER NOT NULL, USERNAME VARCHAR2(30) NOT NULL,
        VISUALIZA_PEDIDO_EQUIPE NUMBER DEFAULT 0, PRIMARY KEY (ID_EQUIPE_VENDA, USERNAME)))",
    R"(CREATE TABLE "KAVRA_VEN.EQUIPE_VENDA_MEMBRO" (
        ID_EQUIPE_VENDA NUMBER NOT NULL, CODIGO_REPRESENTANTE NUMBER NOT NULL,
        PRIMARY KEY (ID_EQUIPE_VENDA, CODIGO_REPRESENTANTE)))",
    R"(CREATE TABLE "KAVRA_FIN.CLIENTE" (
        CODIGO_CLIENTE NUMBER NOT NULL PRIMARY KEY, RAZAO_SOCIAL VARCHAR2(100)))",
    R"(CREATE TABLE "KAVRA_FIN.REGIAO_VENDA" (
        SEQUENCIAL_REGIAO_VENDA NUMBER NOT NULL PRIMARY KEY, DESCRICAO VARCHAR2(100)))",
    R"(CREATE TABLE "KAVRA_VEN.PRODUTO" (
        SEQUENCIAL_PRODUTO NUMBER NOT NULL PRIMARY KEY, DESCRICAO VARCHAR2(100),
        TIPO_UNIDADE_MEDIDA VARCHAR2(2)))",
    R"(CREATE TABLE "KAVRA_VEN.TABELA_PRECO" (
        SEQUENCIAL_TABELA_PRECO NUMBER NOT NULL PRIMARY KEY, NUMERO_TABELA NUMBER, DESCRICAO VARCHAR2(100),
        CODIGO_EMPRESA NUMBER))",
    R"(CREATE TABLE "KAVRA_VEN.PEDIDO" (
        SEQUENCIAL_PEDIDO NUMBER NOT NULL PRIMARY KEY, CODIGO_EMPRESA NUMBER, CODIGO_REPRESENTANTE NUMBER,
        CODIGO_CLIENTE NUMBER, SEQUENCIAL_REGIAO_VENDA NUMBER, SEQUENCIAL_TABELA_PRECO NUMBER,
        ID_EQUIPE_VENDA NUMBER, USUARIO_DIGITACAO VARCHAR2(30), DATA_PEDIDO DATE,
        DATA_FATURAMENTO DATE, SEQUENCIAL_ROMANEIO NUMBER))",
    R"(CREATE TABLE "KAVRA_VEN.ITEM_PEDIDO" (
        SEQUENCIAL_PEDIDO NUMBER NOT NULL, SEQUENCIAL_PRODUTO NUMBER NOT NULL, COMISSAO NUMBER,
        SEQUENCIAL_TABELA_PRECO NUMBER, QUANTIDADE NUMBER, VALOR_UNITARIO NUMBER,
        PRIMARY KEY (SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO)))",
    R"(CREATE TABLE "KAVRA_MAT.NOTA_SAIDA" (
        SEQUENCIAL_NOTA_SAIDA NUMBER NOT NULL PRIMARY KEY, CODIGO_EMPRESA NUMBER, SEQUENCIAL_PEDIDO NUMBER,
        CODIGO_CLIENTE NUMBER, SITUACAO CHAR(1) DEFAULT 'N', NUMERO_NOTA NUMBER, DATA_EMISSAO DATE))",
    R"(CREATE TABLE "KAVRA_VEN.ITEM_SAIDA_PRODUTO" (
        SEQUENCIAL_NOTA_SAIDA NUMBER NOT NULL, SEQUENCIAL_PRODUTO NUMBER NOT NULL, QUANTIDADE NUMBER,
        PESO NUMBER, VALOR_UNITARIO NUMBER, TIPO_UNIDADE_MEDIDA VARCHAR2(2),
        PRIMARY KEY (SEQUENCIAL_NOTA_SAIDA, SEQUENCIAL_PRODUTO)))",
    R"(CREATE TABLE "KAVRA_FIN.CONTA_CORRENTE_AGENTE" (
        ID NUMBER NOT NULL PRIMARY KEY, CODIGO_EMPRESA NUMBER, CODIGO_REPRESENTANTE NUMBER,
        SEQUENCIAL_PEDIDO NUMBER, SEQUENCIAL_PRODUTO NUMBER, DATA_LIQUIDACAO DATE,
        QUANTIDADE_RECEBIDO NUMBER, PESO_RECEBIDO NUMBER, VALOR_RECEBIDO NUMBER,
        ALIQUOTA_COMISSAO NUMBER, VALOR_COMISSAO NUMBER))",
    // Accounting inconsistencies waiting for a session to record them (see the package
    // KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL): one row per problem of a failed posting.
    R"(CREATE TABLE "KAVRA_FIS.INCONSISTENCIA_PENDENTE" (
        ID NUMBER NOT NULL PRIMARY KEY, USERNAME VARCHAR2(30), CODIGO_EMPRESA NUMBER, DATA DATE,
        CHAVE VARCHAR2(60), ESPECIE VARCHAR2(60), DOCUMENTO VARCHAR2(60),
        DESCRICAO_ERRO VARCHAR2(4000)))",
};

// The indexes the report's joins and filters need. The ones on the large tables that the
// commission report walks for a month (orders by company and invoicing date, invoices by
// order, order items, receipts by order) also carry every column the report reads from those
// rows, so that the walk never leaves the index for the table row: a seventh less time for a
// month of a million invoice items. Keys first, in the order the filters and joins use them.
// (SQLite reaches invoice items through their primary key whatever other index there is.)
const char *const sharedIndexes[] = {
    R"(CREATE INDEX "IX_PEDIDO_EMPRESA_FATURAMENTO" ON "KAVRA_VEN.PEDIDO"
        (CODIGO_EMPRESA, DATA_FATURAMENTO, ID_EQUIPE_VENDA, CODIGO_REPRESENTANTE, SEQUENCIAL_REGIAO_VENDA,
         SEQUENCIAL_TABELA_PRECO, USUARIO_DIGITACAO, SEQUENCIAL_PEDIDO))",
    R"(CREATE INDEX "IX_PEDIDO_REPRESENTANTE" ON "KAVRA_VEN.PEDIDO" (CODIGO_REPRESENTANTE))",
    R"(CREATE INDEX "IX_NOTA_SAIDA_PEDIDO" ON "KAVRA_MAT.NOTA_SAIDA"
        (SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA, SITUACAO, CODIGO_EMPRESA, CODIGO_CLIENTE))",
    R"(CREATE INDEX "IX_ITEM_PEDIDO_COBERTO" ON "KAVRA_VEN.ITEM_PEDIDO"
        (SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, COMISSAO, SEQUENCIAL_TABELA_PRECO))",
    R"(CREATE INDEX "IX_CCA_PEDIDO" ON "KAVRA_FIN.CONTA_CORRENTE_AGENTE"
        (SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO, ALIQUOTA_COMISSAO, QUANTIDADE_RECEBIDO, PESO_RECEBIDO,
         VALOR_RECEBIDO, VALOR_COMISSAO))",
    R"(CREATE INDEX "IX_FUNCIONARIO_USERNAME" ON "KAVRA_RH.FUNCIONARIO" (USERNAME))",
    R"(CREATE INDEX "IX_FUNCIONARIO_ENTIDADE" ON "KAVRA_RH.FUNCIONARIO" (ID_ENTIDADE))",
    R"(CREATE INDEX "IX_EVU_USERNAME" ON "KAVRA_VEN.EQUIPE_VENDA_USUARIO" (USERNAME))",
    R"(CREATE INDEX "IX_EVM_REPRESENTANTE" ON "KAVRA_VEN.EQUIPE_VENDA_MEMBRO" (CODIGO_REPRESENTANTE))",
    R"(CREATE INDEX "IX_EQUIPE_CODIGO" ON "KAVRA_VEN.EQUIPE_VENDA" (CODIGO_EQUIPE_VENDA))",
};

// Tables private to a session: each connection has its own, in its temp schema.
const char *const sessionTables[] = {
    R"(CREATE TEMP TABLE IF NOT EXISTS "KAVRA.KAVRA_SESSION" (
        NAME VARCHAR2(100), N_VALUE NUMBER, C_VALUE VARCHAR2(4000)))",
    R"(CREATE TEMP TABLE IF NOT EXISTS "KAVRA.CLAUSULA_IN" (
        CHAVE NUMBER, NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(4000)))",
    R"(CREATE INDEX IF NOT EXISTS temp."IX_CLAUSULA_IN_CHAVE" ON "KAVRA.CLAUSULA_IN" (CHAVE, CARACTER))",
    R"(CREATE TEMP TABLE IF NOT EXISTS "KAVRA_FIS.INCONSISTENCIA_CONTABILIZACAO" (
        CODIGO_EMPRESA NUMBER, DATA DATE, CHAVE VARCHAR2(60), ESPECIE VARCHAR2(60),
        DOCUMENTO VARCHAR2(60), DESCRICAO_ERRO VARCHAR2(4000)))",
};

// Oracle converts a text assigned to a NUMBER or DATE column into the column's type with the
// session's NLS settings, and refuses a text it cannot convert. SQLite's numeric affinity
// already turns plain numbers ("123") into numbers; these triggers handle what is left
// ("1,5", "15/12/2026", "abc" -> ORA-01722).
QStringList conversionTriggers(sqlite3 *db, const QString &table, bool temp)
{
    QStringList triggers;
    const QString schema = temp ? QStringLiteral("temp") : QStringLiteral("main");
    const auto columns = sqliteutil::queryStrings(
        db, QStringLiteral("SELECT name, type FROM %1.pragma_table_info('%2')")
                .arg(schema, QString(table).replace(QLatin1Char('\''), QLatin1String("''"))));
    for (int i = 0; i + 1 < columns.size(); i += 2) {
        const QString &column = columns[i];
        const QString type = columns[i + 1].toUpper();
        QString convert;
        QString when = QStringLiteral("typeof(NEW.%1) = 'text'").arg(column);
        if (type.startsWith(QLatin1String("NUMBER"))) {
            convert = QStringLiteral("TO_NUMBER(NEW.%1)").arg(column);
        } else if (type == QLatin1String("DATE")) {
            convert = QStringLiteral("ORA_DATE_IN(NEW.%1)").arg(column);
            // Dates already in the storage layout need no conversion (the common case).
            when += QStringLiteral(
                        " AND NEW.%1 NOT GLOB "
                        "'[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'")
                        .arg(column);
        } else {
            continue;
        }
        for (const char *event : {"INSERT", "UPDATE"}) {
            triggers << QStringLiteral("CREATE %1TRIGGER IF NOT EXISTS \"CONV$%2$%3$%4\" AFTER %4 ON \"%2\" "
                                       "WHEN %5 BEGIN "
                                       "UPDATE \"%2\" SET %3 = %6 WHERE rowid = NEW.rowid; END")
                            .arg(temp ? QStringLiteral("TEMP ") : QString(), table, column,
                                 QLatin1String(event), when, convert);
        }
    }
    return triggers;
}

// VARCHAR2(n) and CHAR(n) hold at most n bytes: a longer value is ORA-12899 naming the column
// and both lengths, as Oracle reports it, where SQLite would store any length. Each such column
// gets a CHECK calling ORA_FITS, which raises the error.
QString withLengthChecks(const QString &ddl, const QString &table)
{
    static const QRegularExpression column(
        QStringLiteral(R"((\b[A-Z_][A-Z0-9_]*) ((?:VARCHAR2|CHAR)\((\d+)\)))"));
    QString out;
    qsizetype last = 0;
    for (auto it = column.globalMatch(ddl); it.hasNext();) {
        const auto m = it.next();
        out += ddl.mid(last, m.capturedEnd() - last);
        out += QStringLiteral(" CHECK (ORA_FITS(%1, %2, '%3.%1'))").arg(m.captured(1), m.captured(3), table);
        last = m.capturedEnd();
    }
    return out + ddl.mid(last);
}

QString tableNameOf(const char *ddl)
{
    static const QRegularExpression re(QStringLiteral("TABLE (?:IF NOT EXISTS )?\"([^\"]+)\""));
    return re.match(QString::fromUtf8(ddl)).captured(1);
}

} // namespace

void createSchema(sqlite3 *db)
{
    sqliteutil::exec(db, "BEGIN");
    try {
        for (const char *ddl : sharedTables)
            sqliteutil::exec(db, withLengthChecks(QString::fromUtf8(ddl), tableNameOf(ddl)));
        for (const char *ddl : sharedIndexes)
            sqliteutil::exec(db, ddl);
        for (const char *ddl : sharedTables)
            for (const QString &trigger : conversionTriggers(db, tableNameOf(ddl), false))
                sqliteutil::exec(db, trigger);
        sqliteutil::exec(db, "CREATE TABLE DUAL (DUMMY VARCHAR2(1))");
        sqliteutil::exec(db, "INSERT INTO DUAL VALUES ('X')");
        sqliteutil::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
        sqliteutil::exec(db, "COMMIT");
    } catch (...) {
        // A full disk or an I/O error has rolled the transaction back already, and a second
        // rollback would fail in its place: the first error is the one to tell.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void createSessionTables(sqlite3 *db)
{
    for (const char *ddl : sessionTables) {
        const QString table = tableNameOf(ddl);
        sqliteutil::exec(db, table.isEmpty() ? QString::fromUtf8(ddl)
                                             : withLengthChecks(QString::fromUtf8(ddl), table));
    }
    for (const char *ddl : sessionTables) {
        const QString table = tableNameOf(ddl);
        if (!table.isEmpty())
            for (const QString &trigger : conversionTriggers(db, table, true))
                sqliteutil::exec(db, trigger);
    }
}

bool isAdministrationTable(const char *sqliteName)
{
    static const char *const tables[] = {
        serverParameterTable,
        "KAVRA.USUARIO",
        "KAVRA.USUARIO_EMPRESA",
        "KAVRA_VEN.EQUIPE_VENDA_USUARIO",
        // the wording of every user's error messages (KAVRA.PKG_ERRO.MENSAGEM_ERRO)
        "KAVRA.ERRO_MENSAGEM",
    };
    if (!sqliteName)
        return false;
    for (const char *table : tables)
        if (sqlite3_stricmp(table, sqliteName) == 0)
            return true;
    return false;
}

const QStringList &sessionTableNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const char *ddl : sessionTables) {
            const QString table = tableNameOf(ddl);
            if (!table.isEmpty())
                list << table;
        }
        return list;
    }();
    return names;
}

ColumnType declaredColumnType(const QString &sqliteTable, const QString &column)
{
    // "SCHEMA.TABLE.COLUMN" -> type, read from the statements that create the tables.
    static const QHash<QString, ColumnType> types = [] {
        QHash<QString, ColumnType> out;
        static const QRegularExpression tableRe(
            QStringLiteral(R"re(CREATE (?:TEMP )?TABLE (?:IF NOT EXISTS )?"([^"]+)" \((.*)\)$)re"),
            QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression columnRe(
            QStringLiteral(R"re((?:^|[(,])\s*(\w+) (NUMBER|DATE|VARCHAR2|CHAR)\b)re"));
        const auto add = [&](const char *ddl) {
            const auto table = tableRe.match(QString::fromUtf8(ddl));
            if (!table.hasMatch())
                return;
            auto it = columnRe.globalMatch(table.captured(2));
            while (it.hasNext()) {
                const auto m = it.next();
                const QString type = m.captured(2);
                out.insert(table.captured(1) + QLatin1Char('.') + m.captured(1),
                           type == QLatin1String("NUMBER")     ? ColumnType::Number
                           : type == QLatin1String("DATE")     ? ColumnType::Date
                           : type == QLatin1String("VARCHAR2") ? ColumnType::Varchar2
                                                               : ColumnType::Char);
            }
        };
        for (const char *ddl : sharedTables)
            add(ddl);
        for (const char *ddl : sessionTables)
            add(ddl);
        return out;
    }();
    return types.value(sqliteTable + QLatin1Char('.') + column, ColumnType::Unknown);
}

QStringList declaredPrimaryKey(const QString &sqliteTable)
{
    // "SCHEMA.TABLE" -> key columns, read from the statements that create the shared tables:
    // "COLUMN type NOT NULL PRIMARY KEY" (SQLite lets a key column that is not an INTEGER hold
    // Nulls unless it says NOT NULL) or "PRIMARY KEY (A, B)" of NOT NULL columns.
    static const QHash<QString, QStringList> keys = [] {
        QHash<QString, QStringList> out;
        static const QRegularExpression tableRe(QStringLiteral(R"re(CREATE TABLE "([^"]+)" \((.*)\)$)re"),
                                                QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression columnKeyRe(
            QStringLiteral(R"re((?:^|[(,])\s*(\w+) [A-Z0-9_() ]*?\bNOT NULL PRIMARY KEY\b)re"));
        static const QRegularExpression tableKeyRe(QStringLiteral(R"re(PRIMARY KEY \(([^)]*)\))re"));
        for (const char *ddl : sharedTables) {
            const auto table = tableRe.match(QString::fromUtf8(ddl));
            if (!table.hasMatch())
                continue;
            const QString columns = table.captured(2);
            QStringList key;
            if (const auto m = tableKeyRe.match(columns); m.hasMatch()) {
                for (const QString &c : m.captured(1).split(QLatin1Char(',')))
                    key << c.trimmed();
            } else if (const auto c = columnKeyRe.match(columns); c.hasMatch()) {
                key << c.captured(1);
            }
            out.insert(table.captured(1), key);
        }
        return out;
    }();
    return keys.value(sqliteTable);
}

} // namespace server
