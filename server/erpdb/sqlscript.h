// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

namespace erpdb {

// Splits a script into statements as SQL*Plus reads one: a statement ends with a line whose
// text ends in ";" (the ";" is dropped), and a PL/SQL block (BEGIN or DECLARE ...) ends with
// a line holding only "/". Blank lines and "--" comment lines between statements are skipped.
QStringList splitScript(const QString &script);

} // namespace erpdb
