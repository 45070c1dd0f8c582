// SPDX-License-Identifier: MIT
#include "pagelink.h"

namespace report {

QVariant PageLink::value(const QString &field) const
{
    for (qsizetype i = 0; i < fields.size() && i < values.size(); ++i) {
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return values.at(i);
    }
    return QVariant();
}

bool PageLink::contains(const QString &field) const
{
    return fields.contains(field, Qt::CaseInsensitive);
}

} // namespace report
