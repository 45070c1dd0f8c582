// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace exporting {

// The unpacked size of every entry of a zip package, by entry name, as its central directory
// gives them; nothing when the file cannot be read or is no zip package. Packages of more than
// 4 GiB (zip64) are not read.
std::optional<QHash<QString, quint64>> zipEntrySizes(const QString &path);

} // namespace exporting
