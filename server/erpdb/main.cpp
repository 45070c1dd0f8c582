// SPDX-License-Identifier: MIT
// erpdb: creates and administers an ERP database: a file of the embedded server, or a
// PostgreSQL database named by a libpq URI.
#include "commandline.h"
#include "databases.h"
#include "db/rolepassword.h"
#include "demo/demodata.h"
#include "sqlite/databasefile.h"
#include "sqlite/datetext.h"
#include "sqlite/embeddedconnection.h"
#include "sqlscript.h"
#include "users.h"

#include "core/valuekind.h"
#include "db/databaseerror.h"
#include "db/postgres/pgconnection.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

const char usage[] =
    "Usage (DATABASE is a file of the embedded server, or a PostgreSQL URI such as\n"
    "postgresql://ADMIN@/DBNAME?host=SOCKET_FOLDER, whose user is the administrator):\n"
    "  erpdb init DATABASE [--demo] [--scale N] [--months M] [--seed S] [--today YYYY-MM-DD]\n"
    "             [--force]\n"
    "      Creates DATABASE with the ERP schema (no business rows); --demo loads the demo data,\n"
    "      about 1000 x N invoice items every three months, over the M months (default 3, at\n"
    "      most 36) ending today. On PostgreSQL the\n"
    "      database itself is created first when the server has none of that name; an existing\n"
    "      one that holds tables of another application is refused unless --force.\n"
    "  erpdb sql DATABASE [--admin | --user NAME] [--bind NAME=VALUE]...\n"
    "      Runs the statements on standard input through the Oracle front: with --admin as the\n"
    "      database's administrator (the one session that may change the schema and write the\n"
    "      users, their companies and teams and the server parameters), otherwise as an\n"
    "      ordinary session of NAME (default ERPDB on a file, the URI's user on PostgreSQL,\n"
    "      where NAME must be a user of the ERP, logs in as its login role and enables the role\n"
    "      KAVRA_USER with the password in ERP_ROLE_PASSWORD). Statements end with ';' at the\n"
    "      end of a line; PL/SQL blocks with a line '/'. Rows are printed as tab-separated text\n"
    "      with a header line. --bind gives a value to the parameter :NAME of every statement:\n"
    "      a number, a date as YYYY-MM-DD, or text.\n"
    "  erpdb user DATABASE NAME [--name FULL_NAME] [--company CODE]... [--team ID[:VISIBILITY]]...\n"
    "             [--agent CODE] [--remove-company CODE]... [--remove-team ID]... [--remove-agent]\n"
    "      Creates or updates the user NAME: only what is given changes. A user gets the\n"
    "      companies (kavra_fis.empresa codes) and sales teams (kavra_ven.equipe_venda ids) given,\n"
    "      VISIBILITY 1 (the default for a new team) to see the whole team's orders, 0 to see only\n"
    "      the user's own; --agent makes the user the agent CODE, who then sees his own orders.\n"
    "      It writes the user's employee record too, through which the report finds the user's\n"
    "      teams. Companies, teams and agents that do not exist are refused, and nothing is\n"
    "      saved. On PostgreSQL it also makes NAME's login role, without a password: the\n"
    "      server's administrator sets it. With no change it prints the user.\n"
    "  erpdb users DATABASE\n"
    "      Prints every user with the companies, teams and agent it has.\n"
    "  erpdb role-password DATABASE\n"
    "      Reads the password of the KAVRA_USER role (at a terminal: asks for it twice, without\n"
    "      showing it; otherwise the first line of standard input, which must not be a file that\n"
    "      others may read) and stores its hash. Blanks at either end are not part of it; no\n"
    "      double quote; an empty password removes it.\n"
    "  erpdb check FILE\n"
    "      Checks every page, b-tree and index of FILE; exits with 1 when it finds a fault.\n"
    "  erpdb upgrade FILE\n"
    "      Gives a file made before page checksums a checksum on every page, so that a page\n"
    "      damaged on the disk is refused when it is read. Close every program that uses FILE\n"
    "      first; it needs free space of FILE's size in the temporary folder.\n"
    "  erpdb summary DATABASE\n"
    "      Prints what the database holds.\n"
    "  erpdb --help | -h    prints this text;    erpdb --version    prints the version.\n"
    "On PostgreSQL the passwords of logins come from PGPASSWORD or ~/.pgpass, never from the\n"
    "command line. An option a command does not know ends erpdb with this text and status 2.\n";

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

// A whole number option value, or a failure that names the option.
int wholeNumber(const QString &option, const QString &text, const char *what)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        fail(QStringLiteral("%1 takes %2, not \"%3\"").arg(option, QLatin1String(what), text));
    return value;
}

QString cellText(const QVariant &value)
{
    if (value.isNull())
        return {};
    switch (core::valueKind(value.typeId())) {
    case core::ValueKind::Decimal:
        return QString::number(value.toDouble(), 'g', 15);
    case core::ValueKind::Date:
    case core::ValueKind::DateTime:
        return server::dateToStorage(value.toDateTime());
    case core::ValueKind::Bytes:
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

db::ResultSet run(db::Connection &c, const QString &sql, const db::ParamValues &params = {})
{
    return c.execute(sql, params);
}

int commandInit(const QString &file, const erpdb::CommandArgs &args)
{
    const bool demo = args.has(QStringLiteral("--demo"));
    server::DemoOptions options;
    bool ok = true;
    if (const QString scale = args.last(QStringLiteral("--scale")); !scale.isEmpty())
        options.scale = scale.toInt(&ok);
    if (!ok || options.scale < 1)
        fail(QStringLiteral("--scale takes a whole number of at least 1"));
    if (const QString months = args.last(QStringLiteral("--months")); !months.isEmpty())
        options.months = months.toInt(&ok);
    if (!ok || options.months < 1 || options.months > 36)
        fail(QStringLiteral("--months takes a whole number from 1 to 36"));
    if (const QString seed = args.last(QStringLiteral("--seed")); !seed.isEmpty())
        options.seed = seed.toULongLong(&ok);
    if (!ok)
        fail(QStringLiteral("--seed takes a whole number"));
    if (const QString today = args.last(QStringLiteral("--today")); !today.isEmpty()) {
        options.today = QDate::fromString(today, Qt::ISODate);
        if (!options.today.isValid())
            fail(QStringLiteral("--today takes a date as YYYY-MM-DD"));
    }
    const server::DemoSummary s =
        erpdb::createDatabase(file, demo, options, args.has(QStringLiteral("--force")));
    if (!demo) {
        out() << "Created " << file << " (schema only)." << Qt::endl;
        return 0;
    }
    out() << "Created " << file << " with demo data: " << s.companies << " companies, " << s.users
          << " users, " << s.teams << " sales teams, " << s.agents << " agents, " << s.orders << " orders, "
          << s.invoices << " invoices, " << s.invoiceItems << " invoice items, " << s.receipts << " receipts."
          << Qt::endl;
    return 0;
}

// "--bind NAME=VALUE": numbers bind as numbers, YYYY-MM-DD as a date, the rest as text.
db::ParamValues bindValues(const erpdb::CommandArgs &args)
{
    db::ParamValues params;
    for (const QString &bind : args.all(QStringLiteral("--bind"))) {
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

int commandSql(const QString &file, const erpdb::CommandArgs &args)
{
    const QStringList users = args.all(QStringLiteral("--user"));
    const bool admin = args.has(QStringLiteral("--admin"));
    if (admin && !users.isEmpty())
        fail(
            QStringLiteral("--admin and --user exclude each other: the administrator is no user of the ERP"));
    const db::ParamValues params = bindValues(args);
    auto connection = admin ? erpdb::openAdministrator(file)
                            : erpdb::openSession(file, users.isEmpty() ? QString() : users.last());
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

int commandUser(const QString &file, const erpdb::CommandArgs &args)
{
    erpdb::UserChange change;
    change.user = args.positionals[1].trimmed().toUpper();
    if (change.user.isEmpty())
        fail(QStringLiteral("user needs a NAME"));
    if (args.values.contains(QStringLiteral("--name")))
        change.name = args.last(QStringLiteral("--name")).trimmed();
    for (const QString &company : args.all(QStringLiteral("--company")))
        change.companies << wholeNumber(QStringLiteral("--company"), company, "a company code");
    for (const QString &company : args.all(QStringLiteral("--remove-company")))
        change.removeCompanies << wholeNumber(QStringLiteral("--remove-company"), company, "a company code");
    for (const QString &team : args.all(QStringLiteral("--team"))) {
        erpdb::TeamGrant grant;
        grant.team =
            wholeNumber(QStringLiteral("--team"), team.section(QLatin1Char(':'), 0, 0),
                        "ID or ID:VISIBILITY (VISIBILITY 1: the whole team's orders, 0: own orders)");
        if (team.contains(QLatin1Char(':')))
            grant.visibility =
                wholeNumber(QStringLiteral("--team"), team.section(QLatin1Char(':'), 1),
                            "ID or ID:VISIBILITY (VISIBILITY 1: the whole team's orders, 0: own orders)");
        change.teams << grant;
    }
    for (const QString &team : args.all(QStringLiteral("--remove-team")))
        change.removeTeams << wholeNumber(QStringLiteral("--remove-team"), team, "a sales team id");
    if (const QString agent = args.last(QStringLiteral("--agent")); !agent.isEmpty())
        change.agent = wholeNumber(QStringLiteral("--agent"), agent, "an agent code");
    change.removeAgent = args.has(QStringLiteral("--remove-agent"));
    if (change.agent && change.removeAgent)
        fail(QStringLiteral("--agent and --remove-agent exclude each other"));

    try {
        auto connection = erpdb::openAdministrator(file);
        // With no change an existing user is shown; a new one is made (the host's advice for an
        // unknown user is this command), without companies or teams yet.
        if (change.changesNothing() && erpdb::userExists(*connection, change.user)) {
            out() << erpdb::describeUser(*connection, change.user);
            return 0;
        }
        // The login before the user: a user of the ERP that cannot log in is of no use.
        const auto makeLogin = [&] { erpdb::ensureLogin(file, change.user); };
        for (const QString &warning : erpdb::saveUser(*connection, change, makeLogin))
            err() << "erpdb: warning: " << warning << Qt::endl;
        out() << "User " << change.user << " saved." << Qt::endl;
        out() << erpdb::describeUser(*connection, change.user);
    } catch (const erpdb::UserError &e) {
        fail(QString::fromUtf8(e.what()));
    }
    return 0;
}

int commandUsers(const QString &file)
{
    out() << erpdb::describeUsers(*erpdb::openAdministrator(file));
    return 0;
}

// The role password from a terminal: asked for twice, without echo.
QString passwordFromTerminal()
{
    termios saved{};
    const bool canHide = tcgetattr(STDIN_FILENO, &saved) == 0;
    const auto readHidden = [&](const char *prompt) {
        // Echo goes off before the prompt shows, so that nothing typed after it is shown.
        if (canHide) {
            termios hidden = saved;
            hidden.c_lflag &= tcflag_t(~ECHO);
            hidden.c_lflag |= ECHONL;
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
        }
        err() << prompt << Qt::flush;
        char line[1024];
        const bool got = std::fgets(line, sizeof line, stdin) != nullptr;
        if (canHide)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        if (!got)
            fail(QStringLiteral("no password read; nothing stored"));
        return QString::fromLocal8Bit(line);
    };
    const QString first = readHidden("Password of the role KAVRA_USER (empty: remove it): ");
    const QString again = readHidden("The same password again: ");
    if (db::rolePasswordText(first) != db::rolePasswordText(again))
        fail(QStringLiteral("the two passwords differ; nothing stored"));
    return first;
}

int commandRolePassword(const QString &file)
{
    QString given;
    if (isatty(STDIN_FILENO)) {
        given = passwordFromTerminal();
    } else {
        // As libpq does with a password file, a file that others may read is not taken.
        struct stat info
        {
        };
        if (fstat(STDIN_FILENO, &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & (S_IRWXG | S_IRWXO)))
            fail(QStringLiteral("the role password's file on standard input may be read by others (mode "
                                "%1): make it readable by you alone (chmod 600 FILE); nothing stored")
                     .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0')));
        QFile input;
        if (!input.open(stdin, QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read standard input"));
        given = QString::fromUtf8(input.readLine());
    }
    // The server takes the password as every other path does (db::rolePasswordText).
    const QString password = db::rolePasswordText(given);
    erpdb::setRolePassword(file, password);
    out() << (password.isEmpty() ? "Role password removed." : "Role password stored.") << Qt::endl;
    return 0;
}

int commandCheck(const QString &file)
{
    if (db::postgres::isConnectionUri(file))
        fail(QStringLiteral("check reads a database file; a PostgreSQL server checks its own pages "
                            "(ask its administrator, or run pg_amcheck)"));
    const QString fault = server::EmbeddedConnection::checkDatabase(file);
    if (fault.isEmpty()) {
        out() << file << ": no fault found." << Qt::endl;
        if (!server::EmbeddedConnection::hasPageChecksums(file))
            out() << file << " has no page checksums: add them with erpdb upgrade " << file << Qt::endl;
        return 0;
    }
    err() << "erpdb: " << server::databasefile::damagedError(file, fault).message() << Qt::endl;
    return 1;
}

int commandUpgrade(const QString &file)
{
    if (db::postgres::isConnectionUri(file))
        fail(QStringLiteral("upgrade rewrites a database file; a PostgreSQL server keeps its own page "
                            "checksums (initdb --data-checksums)"));
    if (server::EmbeddedConnection::hasPageChecksums(file)) {
        out() << file << " already has page checksums." << Qt::endl;
        return 0;
    }
    server::EmbeddedConnection::addPageChecksums(file);
    out() << file << ": every page has its checksum now." << Qt::endl;
    return 0;
}

int commandSummary(const QString &file)
{
    auto connection = erpdb::openAdministrator(file);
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

// What each command takes.
const QHash<QString, erpdb::CommandSpec> &commands()
{
    static const QHash<QString, erpdb::CommandSpec> specs = {
        {QStringLiteral("init"),
         {{QStringLiteral("DATABASE")},
          {QStringLiteral("--demo"), QStringLiteral("--force")},
          {QStringLiteral("--scale"), QStringLiteral("--months"), QStringLiteral("--seed"),
           QStringLiteral("--today")}}},
        {QStringLiteral("sql"),
         {{QStringLiteral("DATABASE")},
          {QStringLiteral("--admin")},
          {QStringLiteral("--user"), QStringLiteral("--bind")}}},
        {QStringLiteral("user"),
         {{QStringLiteral("DATABASE"), QStringLiteral("NAME")},
          {QStringLiteral("--remove-agent")},
          {QStringLiteral("--name"), QStringLiteral("--company"), QStringLiteral("--team"),
           QStringLiteral("--agent"), QStringLiteral("--remove-company"), QStringLiteral("--remove-team")}}},
        {QStringLiteral("users"), {{QStringLiteral("DATABASE")}, {}, {}}},
        {QStringLiteral("role-password"), {{QStringLiteral("DATABASE")}, {}, {}}},
        {QStringLiteral("check"), {{QStringLiteral("FILE")}, {}, {}}},
        {QStringLiteral("upgrade"), {{QStringLiteral("FILE")}, {}, {}}},
        {QStringLiteral("summary"), {{QStringLiteral("DATABASE")}, {}, {}}},
    };
    return specs;
}

int usageError(const QString &why)
{
    err() << "erpdb: " << why << Qt::endl;
    err().flush();
    std::fputs(usage, stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.contains(QStringLiteral("--version"))) {
        out() << "erpdb " << VEN111_VERSION << Qt::endl;
        return 0;
    }
    if (args.isEmpty())
        return usageError(QStringLiteral("a command is missing"));
    const QString command = args.takeFirst();
    if (!commands().contains(command))
        return usageError(QStringLiteral("unknown command \"%1\"").arg(command));
    erpdb::CommandArgs parsed;
    try {
        parsed = erpdb::parseCommand(command, commands().value(command), args);
    } catch (const erpdb::UsageError &e) {
        return usageError(QString::fromUtf8(e.what()));
    }
    const QString file = parsed.positionals.first();
    try {
        if (command == QLatin1String("init"))
            return commandInit(file, parsed);
        if (command == QLatin1String("sql"))
            return commandSql(file, parsed);
        if (command == QLatin1String("user"))
            return commandUser(file, parsed);
        if (command == QLatin1String("users"))
            return commandUsers(file);
        if (command == QLatin1String("role-password"))
            return commandRolePassword(file);
        if (command == QLatin1String("summary"))
            return commandSummary(file);
        if (command == QLatin1String("upgrade"))
            return commandUpgrade(file);
        return commandCheck(file);
    } catch (const std::exception &e) {
        fail(QString::fromUtf8(e.what()));
    }
}
