// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ui {

// Deferred initialisation and finalisation of the parts of a library that must not run while
// the library is being loaded or unloaded (resources, tables of control texts). Units are
// queued in order; initialize() runs the queued initialisations in that order, finalize()
// runs the finalisations of the initialised units, last first. Each runs once.
class VEN111_UI_EXPORT UnitLoader
{
public:
    void add(const QString &name, std::function<void()> initialize, std::function<void()> finalize);
    void initialize();
    void finalize();
    QStringList initializedUnits() const;

private:
    struct Unit
    {
        QString name;
        std::function<void()> initialize;
        std::function<void()> finalize;
        bool initialized = false;
    };
    QList<Unit> m_units;
};

} // namespace ui
