// SPDX-License-Identifier: MIT
#pragma once

#include "dbexport.h"

#include <QString>

namespace db {

// The password of the KAVRA_USER role, taken the same way wherever it is given: when it is
// stored (erpdb role-password), when the host reads it (environment or file), and when a
// session presents it in SET ROLE ... IDENTIFIED BY. Blanks at either end are not part of it,
// so that the line break an editor or echo adds, or a stray space, does not lock anybody out.
VEN111_DB_EXPORT QString rolePasswordText(const QString &given);

// Whether a password can be presented at all: IDENTIFIED BY takes it as a quoted identifier,
// and a quoted identifier cannot hold a double quote (in Oracle neither). A password that
// cannot be presented is refused where it is stored, with this explanation.
VEN111_DB_EXPORT bool isPresentableRolePassword(const QString &password);
VEN111_DB_EXPORT QString unpresentableRolePasswordReason();

} // namespace db
