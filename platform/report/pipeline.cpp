// SPDX-License-Identifier: MIT
#include "pipeline.h"

#include "report/displayformat.h"

namespace report {

Pipeline::Pipeline(QString name) : m_name(std::move(name)) {}

Pipeline::~Pipeline() = default;

QString Pipeline::text(int field) const
{
    return DisplayFormat::apply(QString(), value(field));
}

double Pipeline::number(int field) const
{
    return DisplayFormat::toNumber(value(field));
}

QVariant Pipeline::fieldValue(const QString &name) const
{
    const int index = fieldIndex(name);
    return index < 0 || eof() ? QVariant() : value(index);
}

} // namespace report
