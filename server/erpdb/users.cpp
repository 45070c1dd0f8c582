// SPDX-License-Identifier: MIT
#include "users.h"

#include <QSet>

namespace erpdb {
namespace {

db::ResultSet query(db::Connection &c, const QString &sql, const db::ParamValues &params = {})
{
    return c.execute(sql, params);
}

qint64 number(const QVariant &value)
{
    return qint64(value.toDouble());
}

bool exists(db::Connection &c, const QString &sql, const QVariant &key)
{
    return !query(c, sql, {{QStringLiteral("K"), key}}).rows.isEmpty();
}

// The user's teams as id -> visibility.
QHash<int, int> teamsOf(db::Connection &c, const QString &user)
{
    QHash<int, int> teams;
    const auto r = query(c,
                         QStringLiteral("select id_equipe_venda, visualiza_pedido_equipe from "
                                        "kavra_ven.equipe_venda_usuario where username = :u"),
                         {{QStringLiteral("U"), user}});
    for (const auto &row : r.rows)
        teams.insert(int(number(row.value(0))), int(number(row.value(1))));
    return teams;
}

QSet<int> companiesOf(db::Connection &c, const QString &user)
{
    QSet<int> companies;
    const auto r =
        query(c, QStringLiteral("select codigo_empresa from kavra.usuario_empresa where username = :u"),
              {{QStringLiteral("U"), user}});
    for (const auto &row : r.rows)
        companies.insert(int(number(row.value(0))));
    return companies;
}

// Statements of one block and their parameters, each statement's own names.
class Block
{
public:
    void add(const QString &statement, const db::ParamValues &params)
    {
        QString text = statement;
        for (auto it = params.begin(); it != params.end(); ++it) {
            const QString name = QStringLiteral("P%1_%2").arg(m_statements.size()).arg(it.key());
            text.replace(QLatin1Char(':') + it.key().toLower(), QLatin1Char(':') + name.toLower());
            m_params.insert(name, it.value());
        }
        m_statements << text;
    }
    void run(db::Connection &c) const
    {
        if (!m_statements.isEmpty())
            c.execute(QStringLiteral("BEGIN ") + m_statements.join(QStringLiteral("; ")) +
                          QStringLiteral("; END;"),
                      m_params);
    }

private:
    QStringList m_statements;
    db::ParamValues m_params;
};

} // namespace

QStringList saveUser(db::Connection &admin, const UserChange &change,
                     const std::function<void()> &beforeWriting)
{
    const QString &user = change.user;
    const db::ParamValues u{{QStringLiteral("U"), user}};
    QStringList faults, warnings;

    const auto existing =
        query(admin, QStringLiteral("select nome from kavra.usuario where username = :u"), u);
    const bool isNew = existing.rows.isEmpty();
    const QString name = change.name ? *change.name : isNew ? user : existing.rows[0].value(0).toString();
    if (name.trimmed().isEmpty())
        faults << QStringLiteral("the full name is empty");

    const QSet<int> hadCompanies = companiesOf(admin, user);
    QSet<int> companies = hadCompanies;
    for (int company : change.companies) {
        if (!exists(admin, QStringLiteral("select 1 from kavra_fis.empresa where codigo_empresa = :k"),
                    company))
            faults << QStringLiteral("company %1 does not exist").arg(company);
        else if (!exists(admin,
                         QStringLiteral("select 1 from kavra_ven.parametros where codigo_empresa = :k"),
                         company))
            warnings << QStringLiteral("company %1 has no sales parameters (kavra_ven.parametros): the "
                                       "report's list of companies leaves it out until it has them")
                            .arg(company);
        companies.insert(company);
    }
    for (int company : change.removeCompanies) {
        if (!hadCompanies.contains(company))
            faults << QStringLiteral("%1 has no company %2 to remove").arg(user).arg(company);
        companies.remove(company);
    }

    const QHash<int, int> hadTeams = teamsOf(admin, user);
    for (const TeamGrant &t : change.teams) {
        if (t.visibility && *t.visibility != 0 && *t.visibility != 1)
            faults << QStringLiteral("team %1: visibility %2 does not exist (1: the whole team's orders, 0: "
                                     "the user's own)")
                          .arg(t.team)
                          .arg(*t.visibility);
        const auto team = query(admin,
                                QStringLiteral("select codigo_empresa, codigo_equipe_venda from "
                                               "kavra_ven.equipe_venda where id_equipe_venda = :k"),
                                {{QStringLiteral("K"), t.team}});
        if (team.rows.isEmpty())
            faults << QStringLiteral("sales team %1 does not exist (give the team's id, "
                                     "kavra_ven.equipe_venda.id_equipe_venda)")
                          .arg(t.team);
        else if (const int company = int(number(team.rows[0].value(0))); !companies.contains(company))
            warnings << QStringLiteral("team %1 (code %2) belongs to company %3, which %4 does not see: "
                                       "add --company %3 for its rows to show")
                            .arg(t.team)
                            .arg(team.rows[0].value(1).toString())
                            .arg(company)
                            .arg(user);
    }
    for (int team : change.removeTeams)
        if (!hadTeams.contains(team))
            faults << QStringLiteral("%1 has no team %2 to remove").arg(user).arg(team);

    // The employee record: one per user; an agent's entity on at most one record, since the
    // report joins an agent's orders to the employee of his entity.
    const auto employee =
        query(admin,
              QStringLiteral(
                  "select codigo_funcionario, id_entidade from kavra_rh.funcionario where username = :u"),
              u);
    QVariant entity = employee.rows.isEmpty() ? QVariant() : employee.rows[0].value(1);
    if (change.agent) {
        const auto agent = query(
            admin,
            QStringLiteral("select id_entidade from kavra_fin.representante where codigo_representante = :k"),
            {{QStringLiteral("K"), *change.agent}});
        if (agent.rows.isEmpty() || agent.rows[0].value(0).isNull()) {
            faults << QStringLiteral("agent %1 does not exist").arg(*change.agent);
        } else {
            entity = agent.rows[0].value(0);
            const auto taken = query(admin,
                                     QStringLiteral("select nvl(username, to_char(codigo_funcionario)) from "
                                                    "kavra_rh.funcionario where id_entidade = :e and "
                                                    "(username is null or username <> :u)"),
                                     {{QStringLiteral("E"), entity}, {QStringLiteral("U"), user}});
            if (!taken.rows.isEmpty())
                faults << QStringLiteral("agent %1 is already the employee %2")
                              .arg(*change.agent)
                              .arg(taken.rows[0].value(0).toString());
        }
    }
    if (change.removeAgent)
        entity = QVariant();

    if (!faults.isEmpty())
        throw UserError(
            QStringLiteral("nothing saved: %1.").arg(faults.join(QStringLiteral("; "))).toStdString());

    beforeWriting();
    Block block;
    const db::ParamValues un{{QStringLiteral("U"), user}, {QStringLiteral("N"), name}};
    block.add(isNew ? QStringLiteral("INSERT INTO kavra.usuario (username, nome) VALUES (:u, :n)")
                    : QStringLiteral("UPDATE kavra.usuario SET nome = :n WHERE username = :u"),
              un);
    // A Null travels as the literal: a bound Null has no type to compare on every server.
    db::ParamValues une{{QStringLiteral("U"), user}, {QStringLiteral("N"), name}};
    QString entityValue = QStringLiteral("NULL");
    if (!entity.isNull()) {
        une.insert(QStringLiteral("E"), entity);
        entityValue = QStringLiteral(":e");
    }
    if (employee.rows.isEmpty()) {
        const qint64 code = number(
            query(admin,
                  QStringLiteral("select nvl(max(codigo_funcionario), 0) + 1 from kavra_rh.funcionario"))
                .rows.value(0)
                .value(0));
        db::ParamValues p = une;
        p.insert(QStringLiteral("C"), code);
        block.add(QStringLiteral("INSERT INTO kavra_rh.funcionario (codigo_funcionario, nome, username, "
                                 "id_entidade) VALUES (:c, :n, :u, %1)")
                      .arg(entityValue),
                  p);
    } else if (change.name || change.agent || change.removeAgent) {
        block.add(
            QStringLiteral("UPDATE kavra_rh.funcionario SET nome = :n, id_entidade = %1 WHERE username = :u")
                .arg(entityValue),
            une);
    }
    for (int company : change.companies)
        if (!hadCompanies.contains(company))
            block.add(QStringLiteral(
                          "INSERT INTO kavra.usuario_empresa (username, codigo_empresa) VALUES (:u, :c)"),
                      {{QStringLiteral("U"), user}, {QStringLiteral("C"), company}});
    for (int company : change.removeCompanies)
        block.add(QStringLiteral("DELETE kavra.usuario_empresa WHERE username = :u AND codigo_empresa = :c"),
                  {{QStringLiteral("U"), user}, {QStringLiteral("C"), company}});
    for (const TeamGrant &t : change.teams) {
        const db::ParamValues p{{QStringLiteral("U"), user},
                                {QStringLiteral("T"), t.team},
                                {QStringLiteral("V"), t.visibility.value_or(hadTeams.value(t.team, 1))}};
        block.add(
            hadTeams.contains(t.team)
                ? QStringLiteral("UPDATE kavra_ven.equipe_venda_usuario SET visualiza_pedido_equipe = :v "
                                 "WHERE username = :u AND id_equipe_venda = :t")
                : QStringLiteral("INSERT INTO kavra_ven.equipe_venda_usuario (id_equipe_venda, username, "
                                 "visualiza_pedido_equipe) VALUES (:t, :u, :v)"),
            p);
    }
    for (int team : change.removeTeams)
        block.add(QStringLiteral(
                      "DELETE kavra_ven.equipe_venda_usuario WHERE username = :u AND id_equipe_venda = :t"),
                  {{QStringLiteral("U"), user}, {QStringLiteral("T"), team}});
    block.run(admin);
    return warnings;
}

bool userExists(db::Connection &admin, const QString &user)
{
    return exists(admin, QStringLiteral("select 1 from kavra.usuario where username = :k"), user);
}

QString describeUser(db::Connection &admin, const QString &user)
{
    const db::ParamValues u{{QStringLiteral("U"), user}};
    const auto found = query(admin, QStringLiteral("select nome from kavra.usuario where username = :u"), u);
    if (found.rows.isEmpty())
        throw UserError(QStringLiteral("%1 is no user of this database: make it with erpdb user DATABASE %1 "
                                       "--name \"FULL NAME\" --company CODE --team ID")
                            .arg(user)
                            .toStdString());
    QString text = QStringLiteral("%1\t%2\n").arg(user, found.rows[0].value(0).toString());
    const auto companies =
        query(admin,
              QStringLiteral("select ue.codigo_empresa, e.razao_social from kavra.usuario_empresa ue, "
                             "kavra_fis.empresa e where ue.username = :u and "
                             "ue.codigo_empresa = e.codigo_empresa (+) order by ue.codigo_empresa"),
              u);
    for (const auto &row : companies.rows)
        text += QStringLiteral("  company %1\t%2\n").arg(number(row.value(0))).arg(row.value(1).toString());
    const auto teams =
        query(admin,
              QStringLiteral("select evu.id_equipe_venda, e.codigo_equipe_venda, e.descricao, "
                             "e.codigo_empresa, evu.visualiza_pedido_equipe from "
                             "kavra_ven.equipe_venda_usuario evu, kavra_ven.equipe_venda e where "
                             "evu.username = :u and evu.id_equipe_venda = e.id_equipe_venda (+) "
                             "order by evu.id_equipe_venda"),
              u);
    for (const auto &row : teams.rows)
        text += QStringLiteral("  team %1\tcode %2, %3 (company %4)\t%5\n")
                    .arg(number(row.value(0)))
                    .arg(row.value(1).toString(), row.value(2).toString())
                    .arg(number(row.value(3)))
                    .arg(number(row.value(4)) == 1 ? QStringLiteral("the whole team's orders")
                                                   : QStringLiteral("own orders only"));
    const auto employee =
        query(admin,
              QStringLiteral("select f.id_entidade, r.codigo_representante, r.razao_social from "
                             "kavra_rh.funcionario f, kavra_fin.representante r where "
                             "f.username = :u and f.id_entidade = r.id_entidade (+)"),
              u);
    if (employee.rows.isEmpty())
        text += QStringLiteral("  no employee record (kavra_rh.funcionario): the report shows %1 nothing; "
                               "erpdb user DATABASE %1 --name \"FULL NAME\" writes it\n")
                    .arg(user);
    else if (!employee.rows[0].value(1).isNull())
        text += QStringLiteral("  agent %1\t%2\n")
                    .arg(number(employee.rows[0].value(1)))
                    .arg(employee.rows[0].value(2).toString());
    return text;
}

QString describeUsers(db::Connection &admin)
{
    QString text;
    for (const auto &row :
         query(admin, QStringLiteral("select username from kavra.usuario order by username")).rows)
        text += describeUser(admin, row.value(0).toString());
    return text;
}

} // namespace erpdb
