// SPDX-License-Identifier: MIT
#pragma once

#include "db/driver.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace erpdb {

// A sales team given to a user; without a visibility a new team sees the whole team's
// orders (1) and a team the user has keeps the visibility it has.
struct TeamGrant
{
    int team = 0;
    std::optional<int> visibility; // 1: the whole team's orders, 0: the user's own
};

// What `erpdb user` changes for one user: only what is given changes.
struct UserChange
{
    QString user; // upper case
    std::optional<QString> name;
    QList<int> companies;
    QList<TeamGrant> teams;
    std::optional<int> agent; // the agent this user is (an agent who logs in)
    bool removeAgent = false;
    QList<int> removeCompanies;
    QList<int> removeTeams;

    bool changesNothing() const
    {
        return !name && companies.isEmpty() && teams.isEmpty() && !agent && !removeAgent &&
               removeCompanies.isEmpty() && removeTeams.isEmpty();
    }
};

// A change refused before anything was written; what() names every fault found.
class UserError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Checks the change against the database (companies, teams and agents that exist, a
// visibility of 0 or 1, what is removed is there) and writes it in one block, so that a
// refused or failed change saves nothing. Besides the user, the companies and the teams it
// writes the user's employee record (kavra_rh.funcionario), through which the report's
// statements find a user's teams, and for an agent who logs in the agent's entity on it.
// `beforeWriting` runs once the change is found sound, before anything is written (the login
// role on PostgreSQL). Returns warnings that do not stop the change (a team of a company the
// user does not see). Raises UserError, or db::DatabaseError from the server.
QStringList saveUser(db::Connection &admin, const UserChange &change,
                     const std::function<void()> &beforeWriting);

// Whether the database has the user.
bool userExists(db::Connection &admin, const QString &user);

// A user's name, companies, teams and agent as lines of text; UserError when there is none.
QString describeUser(db::Connection &admin, const QString &user);

// Every user, described as describeUser does.
QString describeUsers(db::Connection &admin);

} // namespace erpdb
