// SPDX-License-Identifier: MIT
#include "band.h"

#include "report/component.h"
#include "report/group.h"
#include "report/subreport.h"

#include <algorithm>

namespace report {

Band::Band(Report &report, BandType type, Group *group) : m_report(report), m_type(type), m_group(group) {}

Band::~Band() = default;

QString Band::name() const
{
    if (!m_name.isEmpty())
        return m_name;
    switch (m_type) {
    case BandType::Title:
        return QStringLiteral("title");
    case BandType::Header:
        return QStringLiteral("header");
    case BandType::Detail:
        return QStringLiteral("detail");
    case BandType::GroupHeader:
        return QStringLiteral("groupHeader[%1]").arg(m_group ? m_group->name() : QString());
    case BandType::GroupFooter:
        return QStringLiteral("groupFooter[%1]").arg(m_group ? m_group->name() : QString());
    case BandType::Summary:
        return QStringLiteral("summary");
    case BandType::Footer:
        return QStringLiteral("footer");
    }
    return QString();
}

void Band::runBeforePrint()
{
    if (m_beforePrint)
        m_beforePrint(*this);
}

void Band::adopt(std::unique_ptr<Component> component, const QString &name)
{
    component->m_band = this;
    component->setName(name);
    m_components.push_back(std::move(component));
}

Component *Band::component(const QString &name) const
{
    for (const auto &c : m_components) {
        if (c->name() == name)
            return c.get();
    }
    return nullptr;
}

std::vector<Subreport *> Band::visibleSubreports() const
{
    std::vector<Subreport *> subreports;
    for (const auto &c : m_components) {
        if (!c->printsInFlow() || !c->isVisible())
            continue;
        if (auto *s = dynamic_cast<Subreport *>(c.get()))
            subreports.push_back(s);
    }
    std::stable_sort(subreports.begin(), subreports.end(),
                     [](const Subreport *a, const Subreport *b) { return a->top() < b->top(); });
    return subreports;
}

} // namespace report
