// SPDX-License-Identifier: MIT
#include "rolepassword.h"

namespace db {

QString rolePasswordText(const QString &given)
{
    return given.trimmed();
}

bool isPresentableRolePassword(const QString &password)
{
    return !password.contains(QLatin1Char('"'));
}

QString unpresentableRolePasswordReason()
{
    return QStringLiteral("a role password cannot hold a double quote, since SET ROLE ... IDENTIFIED BY "
                          "takes it between double quotes");
}

} // namespace db
