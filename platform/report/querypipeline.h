// SPDX-License-Identifier: MIT
#pragma once

#include "report/pipeline.h"

#include <QPointer>

namespace db {
class Query;
}

namespace report {

// A pipeline over the cached rows of a query that its owner has opened. It moves the
// query's current row as it goes, so that event handlers read the row being printed from
// the query's fields, and puts the query back on the row it stood on when the run ends.
// It never opens, closes or refreshes the query: begin() on a closed one raises core::Error.
class QueryPipeline : public Pipeline
{
public:
    explicit QueryPipeline(db::Query &query, QString name = QString());
    ~QueryPipeline() override;

    db::Query *query() const { return m_query; }

    void begin() override;
    void end() override;
    void first() override;
    void next() override;
    bool eof() const override;
    bool hasNext() const override;
    int recordCount() const override;
    int fieldIndex(const QString &name) const override;
    QVariant value(int field) const override;
    QVariant nextValue(int field) const override;
    // As the query's fields read them (Field::asString, Field::asFloat).
    QString text(int field) const override;
    double number(int field) const override;

private:
    db::Query &requireQuery() const;
    QPointer<db::Query> m_query;
    int m_savedRecNo = 0;
};

} // namespace report
