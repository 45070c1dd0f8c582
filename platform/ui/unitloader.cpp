// SPDX-License-Identifier: MIT
#include "unitloader.h"

namespace ui {

void UnitLoader::add(const QString &name, std::function<void()> initialize, std::function<void()> finalize)
{
    m_units.append({name, std::move(initialize), std::move(finalize), false});
}

void UnitLoader::initialize()
{
    for (Unit &unit : m_units) {
        if (unit.initialized)
            continue;
        // Marked first: a unit whose initialisation fails is still finalised.
        unit.initialized = true;
        if (unit.initialize)
            unit.initialize();
    }
}

void UnitLoader::finalize()
{
    for (qsizetype i = m_units.size() - 1; i >= 0; --i) {
        Unit &unit = m_units[i];
        if (!unit.initialized)
            continue;
        unit.initialized = false;
        if (unit.finalize)
            unit.finalize();
    }
}

QStringList UnitLoader::initializedUnits() const
{
    QStringList names;
    for (const Unit &unit : m_units)
        if (unit.initialized)
            names << unit.name;
    return names;
}

} // namespace ui
