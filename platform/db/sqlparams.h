// SPDX-License-Identifier: MIT
#pragma once

#include "dbexport.h"

#include <QList>
#include <QString>

namespace db {

// One ":name" parameter marker in an SQL text.
struct VEN111_DB_EXPORT ParamMarker
{
    qsizetype position = 0; // of the colon
    qsizetype length = 0;   // colon included
    QString name;           // as written, without the colon
};

// Finds the parameter markers of an SQL text in the order they occur. A marker is a colon
// followed by letters, digits, '_', '$' or '#' (":codigo", ":1"). Colons inside '...'
// strings, "..." identifiers, -- line comments and /* */ comments are not markers, nor are
// "::" and ":=". An unterminated string or comment runs to the end of the text.
VEN111_DB_EXPORT QList<ParamMarker> findParamMarkers(const QString &sql);

} // namespace db
