// SPDX-License-Identifier: MIT
// erpdb: creates and administers a database file of the embedded ERP server.
#include "demo/demodata.h"
#include "front/rolepassword.h"
#include "sqlite/databasefile.h"
#include "sqlite/datetext.h"
#include "sqlite/embeddedconnection.h"
#include "sqlscript.h"

#include "db/databaseerror.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTextStream>

#include <sqlite3.h>

#include <cstdio>

namespace {

const char usage[] =
    "Usage:\n"
    "  erpdb init FILE [--demo] [--scale N] [--seed S] [--today YYYY-MM-DD]\n"
    "      Creates FILE with the ERP schema (no business rows); --demo loads the demo data,\n"
    "      about 1000 x N invoice items over the three months ending today.\n"
    "  erpdb sql FILE [--admin | --user NAME] [--bind NAME=VALUE]...\n"
    "      Runs the statements on standard input through the Oracle front: with --admin as the\n"
    "      database's administrator (the one session that may change the schema and write the\n"
    "      users, their companies and teams and the server parameters), otherwise as an\n"
    "      ordinary session of NAME (default ERPDB). Statements end with ';' at the end of a\n"
    "      line; PL/SQL blocks with a line '/'. Rows are printed as tab-separated text with a\n"
    "      header line. --bind gives a value to the parameter :NAME of every statement: a\n"
    "      number, a date as YYYY-MM-DD, or text.\n"
    "  erpdb user FILE NAME [--name FULL_NAME] [--company CODE]... [--team ID[:VISIBILITY]]...\n"
    "      Creates or updates a user with the companies and sales teams given.\n"
    "  erpdb role-password FILE\n"
    "      Reads the password of the KAVRA_USER role from the first line of standard input\n"
    "      (blanks at either end are not part of it; no double quote) and stores its hash.\n"
    "  erpdb check FILE\n"
    "      Checks every page, b-tree and index of FILE; exits with 1 when it finds a fault.\n"
    "  erpdb summary FILE\n"
    "      Prints what the database holds.\n";

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

[[noreturn]] void fail(const QString &message)
{
    err() << "erpdb: " << message << Qt::endl;
    std::exit(1);
}

// Value of "--name value" options, in order.
QStringList optionValues(const QStringList &args, const QString &name)
{
    QStringList values;
    for (int i = 0; i < args.size(); ++i)
        if (args[i] == name) {
            if (i + 1 >= args.size())
                fail(QStringLiteral("%1 needs a value").arg(name));
            values << args[++i];
        }
    return values;
}

QString cellText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return server::dateToStorage(value.toDateTime());
    case QMetaType::QByteArray:
        return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    default:
        return value.toString()
            .replace(QLatin1Char('\t'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
}

void printResult(const db::ResultSet &result)
{
    if (result.columns.isEmpty())
        return;
    QStringList header;
    for (const auto &c : result.columns)
        header << c.name;
    out() << header.join(QLatin1Char('\t')) << '\n';
    for (const auto &row : result.rows) {
        QStringList cells;
        for (const auto &v : row)
            cells << cellText(v);
        out() << cells.join(QLatin1Char('\t')) << '\n';
    }
    out().flush();
}

db::ResultSet run(server::EmbeddedConnection &c, const QString &sql, const db::ParamValues &params = {})
{
    return c.execute(sql, params);
}

// Removes a database file this run created and could not finish.
void removeDatabaseFile(const QString &file)
{
    for (const char *suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
}

int commandInit(const QString &file, const QStringList &args)
{
    server::EmbeddedConnection::createDatabase(file);
    if (!args.contains(QStringLiteral("--demo"))) {
        out() << "Created " << file << " (schema only)." << Qt::endl;
        return 0;
    }
    server::DemoOptions options;
    bool ok = true;
    if (const auto scale = optionValues(args, QStringLiteral("--scale")); !scale.isEmpty())
        options.scale = scale.last().toInt(&ok);
    if (!ok || options.scale < 1)
        fail(QStringLiteral("--scale takes a whole number of at least 1"));
    if (const auto seed = optionValues(args, QStringLiteral("--seed")); !seed.isEmpty())
        options.seed = seed.last().toULongLong(&ok);
    if (!ok)
        fail(QStringLiteral("--seed takes a whole number"));
    if (const auto today = optionValues(args, QStringLiteral("--today")); !today.isEmpty()) {
        options.today = QDate::fromString(today.last(), Qt::ISODate);
        if (!options.today.isValid())
            fail(QStringLiteral("--today takes a date as YYYY-MM-DD"));
    }
    server::DemoSummary s;
    try {
        auto connection = server::EmbeddedConnection::openAdministrator(file);
        s = server::loadDemoData(connection->sqliteHandle(), options);
    } catch (...) {
        removeDatabaseFile(file);
        throw;
    }
    out() << "Created " << file << " with demo data: " << s.companies << " companies, " << s.users
          << " users, " << s.teams << " sales teams, " << s.agents << " agents, " << s.orders << " orders, "
          << s.invoices << " invoices, " << s.invoiceItems << " invoice items, " << s.receipts << " receipts."
          << Qt::endl;
    return 0;
}

// "--bind NAME=VALUE": numbers bind as numbers, YYYY-MM-DD as a date, the rest as text.
db::ParamValues bindValues(const QStringList &args)
{
    db::ParamValues params;
    for (const QString &bind : optionValues(args, QStringLiteral("--bind"))) {
        const qsizetype eq = bind.indexOf(QLatin1Char('='));
        if (eq <= 0)
            fail(QStringLiteral("--bind takes NAME=VALUE, got \"%1\"").arg(bind));
        const QString name = bind.left(eq).trimmed().toUpper();
        const QString text = bind.mid(eq + 1);
        bool isNumber = false;
        const double number = text.toDouble(&isNumber);
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (isNumber)
            params.insert(name, number);
        else if (date.isValid())
            params.insert(name, date.startOfDay());
        else
            params.insert(name, text);
    }
    return params;
}

int commandSql(const QString &file, const QStringList &args)
{
    const QStringList users = optionValues(args, QStringLiteral("--user"));
    const bool admin = args.contains(QStringLiteral("--admin"));
    if (admin && !users.isEmpty())
        fail(
            QStringLiteral("--admin and --user exclude each other: the administrator is no user of the ERP"));
    const db::ParamValues params = bindValues(args);
    auto connection = admin ? server::EmbeddedConnection::openAdministrator(file)
                            : server::EmbeddedConnection::open(file, users.isEmpty() ? QStringLiteral("ERPDB")
                                                                                     : users.last());
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read standard input"));
    const QStringList statements = erpdb::splitScript(QString::fromUtf8(input.readAll()));
    int number = 0;
    for (const QString &statement : statements) {
        ++number;
        try {
            printResult(run(*connection, statement, params));
        } catch (const db::DatabaseError &e) {
            err() << "erpdb: statement " << number << ": " << e.message() << Qt::endl;
            if (e.code() == 1031 && !admin)
                err() << "erpdb: only the administrator may do that: run erpdb sql FILE --admin" << Qt::endl;
            return 1;
        }
    }
    return 0;
}

int commandUser(const QString &file, const QStringList &args)
{
    if (args.isEmpty() || args.first().startsWith(QLatin1String("--")))
        fail(QStringLiteral("user needs a NAME"));
    const QString user = args.first().toUpper();
    auto connection = server::EmbeddedConnection::openAdministrator(file);
    db::ParamValues p;
    p.insert(QStringLiteral("U"), user);
    const QStringList names = optionValues(args, QStringLiteral("--name"));
    p.insert(QStringLiteral("N"), names.isEmpty() ? user : names.last());
    run(*connection,
        QStringLiteral("BEGIN DELETE kavra.usuario WHERE username = :u; "
                       "INSERT INTO kavra.usuario (username, nome) VALUES (:u, :n); END;"),
        p);
    for (const QString &company : optionValues(args, QStringLiteral("--company"))) {
        bool ok = false;
        p.insert(QStringLiteral("C"), company.toDouble(&ok));
        if (!ok)
            fail(QStringLiteral("--company takes a company code"));
        run(*connection,
            QStringLiteral(
                "BEGIN DELETE kavra.usuario_empresa WHERE username = :u AND codigo_empresa = :c; "
                "INSERT INTO kavra.usuario_empresa (username, codigo_empresa) VALUES (:u, :c); END;"),
            p);
    }
    for (const QString &team : optionValues(args, QStringLiteral("--team"))) {
        bool ok = false, okFlag = true;
        p.insert(QStringLiteral("T"), team.section(QLatin1Char(':'), 0, 0).toDouble(&ok));
        p.insert(QStringLiteral("V"),
                 team.contains(QLatin1Char(':')) ? team.section(QLatin1Char(':'), 1).toInt(&okFlag) : 1);
        if (!ok || !okFlag)
            fail(QStringLiteral(
                "--team takes ID or ID:VISIBILITY (VISIBILITY 1: the whole team's orders, 0: own orders)"));
        run(*connection,
            QStringLiteral(
                "BEGIN DELETE kavra_ven.equipe_venda_usuario WHERE username = :u AND id_equipe_venda = :t; "
                "INSERT INTO kavra_ven.equipe_venda_usuario (id_equipe_venda, username, "
                "visualiza_pedido_equipe) "
                "VALUES (:t, :u, :v); END;"),
            p);
    }
    out() << "User " << user << " saved." << Qt::endl;
    return 0;
}

int commandRolePassword(const QString &file)
{
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read standard input"));
    // The server takes the password as every other path does (server::rolePasswordText).
    const QString password = server::rolePasswordText(QString::fromUtf8(input.readLine()));
    auto connection = server::EmbeddedConnection::openAdministrator(file);
    connection->setRolePassword(password);
    out() << (password.isEmpty() ? "Role password removed." : "Role password stored.") << Qt::endl;
    return 0;
}

int commandCheck(const QString &file)
{
    const QString fault = server::EmbeddedConnection::checkDatabase(file);
    if (fault.isEmpty()) {
        out() << file << ": no fault found." << Qt::endl;
        return 0;
    }
    err() << "erpdb: " << server::databasefile::damagedError(file, fault).message() << Qt::endl;
    return 1;
}

int commandSummary(const QString &file)
{
    auto connection = server::EmbeddedConnection::openAdministrator(file);
    struct Count
    {
        const char *label;
        const char *table;
    };
    const Count counts[] = {
        {"Companies", "kavra_fis.empresa"},
        {"Users", "kavra.usuario"},
        {"Sales teams", "kavra_ven.equipe_venda"},
        {"Agents", "kavra_fin.representante"},
        {"Orders", "kavra_ven.pedido"},
        {"Invoices", "kavra_mat.nota_saida"},
        {"Invoice items", "kavra_ven.item_saida_produto"},
        {"Receipts", "kavra_fin.conta_corrente_agente"},
    };
    for (const Count &c : counts) {
        const auto r =
            run(*connection, QStringLiteral("select count(*) from %1").arg(QLatin1String(c.table)));
        out() << QString::fromLatin1(c.label).leftJustified(14) << ' '
              << qint64(r.rows.value(0).value(0).toDouble()) << '\n';
    }
    printResult(
        run(*connection, QStringLiteral("select u.username, u.nome, (select count(*) from "
                                        "kavra.usuario_empresa ue where ue.username = u.username) empresas,"
                                        " (select count(*) from kavra_ven.equipe_venda_usuario evu where "
                                        "evu.username = u.username) equipes"
                                        " from kavra.usuario u order by u.username")));
    printResult(
        run(*connection,
            QStringLiteral(
                "select to_char(min(data_faturamento), 'DD/MM/YYYY') primeiro_faturamento,"
                " to_char(max(data_faturamento), 'DD/MM/YYYY') ultimo_faturamento from kavra_ven.pedido")));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 2 || args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(usage, args.size() < 2 && !args.contains(QStringLiteral("--help")) ? stderr : stdout);
        return args.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    const QString command = args.takeFirst();
    const QString file = args.takeFirst();
    try {
        if (command == QLatin1String("init"))
            return commandInit(file, args);
        if (command == QLatin1String("sql"))
            return commandSql(file, args);
        if (command == QLatin1String("user"))
            return commandUser(file, args);
        if (command == QLatin1String("role-password"))
            return commandRolePassword(file);
        if (command == QLatin1String("summary"))
            return commandSummary(file);
        if (command == QLatin1String("check"))
            return commandCheck(file);
        std::fputs(usage, stderr);
        return 2;
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    }
}
