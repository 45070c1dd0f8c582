// SPDX-License-Identifier: MIT
#include "catalog.h"

#include <QStringList>

namespace server {

ColumnType Catalog::columnType(const QString &schema, const QString &table, const QString &column) const
{
    if (schema.isEmpty() && table == QLatin1String("DUAL"))
        return column == QLatin1String("DUMMY") ? ColumnType::Varchar2 : ColumnType::Unknown;
    return tableColumnType(schema, table, column);
}

bool Catalog::isSchemaName(const QString &name) const
{
    static const QStringList schemas = {
        QStringLiteral("KAVRA"),     QStringLiteral("KAVRA_VEN"), QStringLiteral("KAVRA_FIN"),
        QStringLiteral("KAVRA_FIS"), QStringLiteral("KAVRA_MAT"), QStringLiteral("KAVRA_RH"),
    };
    return schemas.contains(name);
}

QStringList Catalog::primaryKey(const QString &, const QString &) const
{
    return {};
}

CatalogIndex::CatalogIndex(const CatalogEntry *entries, std::size_t count)
{
    m_byName.reserve(qsizetype(count));
    for (std::size_t i = 0; i < count; ++i)
        m_byName.insert(QString::fromLatin1(entries[i].name), &entries[i]);
}

} // namespace server
