// SPDX-License-Identifier: MIT
#include "querypipeline.h"

#include "core/error.h"
#include "db/fieldvalue.h"
#include "db/query.h"

namespace report {

QueryPipeline::QueryPipeline(db::Query &query, QString name) : Pipeline(std::move(name)), m_query(&query) {}

QueryPipeline::~QueryPipeline() = default;

db::Query &QueryPipeline::requireQuery() const
{
    if (!m_query)
        throw core::Error(QStringLiteral("The query of pipeline '%1' no longer exists").arg(name()));
    return *m_query;
}

void QueryPipeline::begin()
{
    db::Query &query = requireQuery();
    if (!query.isActive())
        throw core::Error(QStringLiteral("The query of pipeline '%1' is not open").arg(name()));
    m_savedRecNo = query.recNo();
}

void QueryPipeline::end()
{
    // The query may have been closed by an event handler; then there is nothing to restore.
    if (m_query && m_query->isActive() && m_savedRecNo >= 1 && m_savedRecNo <= m_query->recordCount())
        m_query->setRecNo(m_savedRecNo);
}

void QueryPipeline::first()
{
    requireQuery().first();
}

void QueryPipeline::next()
{
    requireQuery().next();
}

bool QueryPipeline::eof() const
{
    return requireQuery().eof();
}

bool QueryPipeline::hasNext() const
{
    const db::Query &query = requireQuery();
    return !query.eof() && query.recNo() < query.recordCount();
}

int QueryPipeline::recordCount() const
{
    return requireQuery().recordCount();
}

int QueryPipeline::fieldIndex(const QString &name) const
{
    const db::Field *field = requireQuery().findField(name);
    return field ? field->index() : -1;
}

QVariant QueryPipeline::value(int field) const
{
    const db::Query &query = requireQuery();
    return query.valueAt(query.recNo() - 1, field);
}

QVariant QueryPipeline::nextValue(int field) const
{
    const db::Query &query = requireQuery();
    return query.valueAt(query.recNo(), field);
}

QString QueryPipeline::text(int field) const
{
    db::Query &query = requireQuery();
    return db::fieldvalue::toString(value(field), query.field(field).type());
}

double QueryPipeline::number(int field) const
{
    db::Query &query = requireQuery();
    return db::fieldvalue::toFloat(value(field), query.field(field).type());
}

} // namespace report
