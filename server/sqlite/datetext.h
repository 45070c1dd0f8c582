// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace server {

// Dates are stored as text "YYYY-MM-DD HH:MM:SS" (local time, whole seconds), so that text
// comparison orders them and SQLite's own date functions can read them.
QString dateToStorage(const QDateTime &value);

// The date-time a stored text stands for, or nothing when the text is not exactly in the
// storage format.
std::optional<QDateTime> dateFromStorage(QStringView text);
std::optional<QDateTime> dateFromStorage(const char *utf8, int length);

} // namespace server
