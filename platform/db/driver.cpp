// SPDX-License-Identifier: MIT
#include "driver.h"

#include "db/databaseerror.h"

#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <utility>
#include <vector>

namespace db {

namespace {

struct Drivers
{
    QMutex mutex;
    QHash<QString, std::shared_ptr<Driver>> byName; // upper-case name
    QHash<QString, QString> aliases;                // upper-case alias -> upper-case name
};

// Never destroyed: drivers may live in libraries that are gone by the time static
// destructors run.
Drivers &drivers()
{
    static auto *instance = new Drivers;
    return *instance;
}

QString key(const QString &name)
{
    return name.trimmed().toUpper();
}

} // namespace

bool Driver::opens(const QString &) const
{
    return false;
}

void DriverRegistry::add(std::shared_ptr<Driver> driver)
{
    if (!driver)
        throw DatabaseError(QStringLiteral("Cannot register a null database driver"));
    const QString name = key(driver->name());
    if (name.isEmpty())
        throw DatabaseError(QStringLiteral("Cannot register a database driver without a name"));
    Drivers &r = drivers();
    QMutexLocker lock(&r.mutex);
    r.byName.insert(name, std::move(driver));
}

void DriverRegistry::remove(const QString &name)
{
    Drivers &r = drivers();
    QMutexLocker lock(&r.mutex);
    r.byName.remove(key(name));
}

std::shared_ptr<Driver> DriverRegistry::find(const QString &name)
{
    Drivers &r = drivers();
    QMutexLocker lock(&r.mutex);
    const QString k = key(name);
    return r.byName.value(r.aliases.value(k, k));
}

void DriverRegistry::setAlias(const QString &alias, const QString &driverName)
{
    Drivers &r = drivers();
    QMutexLocker lock(&r.mutex);
    if (key(driverName).isEmpty())
        r.aliases.remove(key(alias));
    else
        r.aliases.insert(key(alias), key(driverName));
}

std::shared_ptr<Driver> DriverRegistry::forServer(const QString &serverName)
{
    std::vector<std::pair<QString, std::shared_ptr<Driver>>> registered;
    {
        Drivers &r = drivers();
        QMutexLocker lock(&r.mutex);
        for (auto it = r.byName.cbegin(); it != r.byName.cend(); ++it)
            registered.emplace_back(it.key(), it.value());
    }
    // Asked without the lock: a driver's own code runs.
    std::sort(registered.begin(), registered.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[name, driver] : registered)
        if (driver->opens(serverName))
            return driver;
    return nullptr;
}

QString paramValue(const ParamList &params, const QString &name)
{
    const QString wanted = name.trimmed();
    for (const QString &line : params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        if (QStringView(line).left(eq).trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

void Connection::beginReadSnapshot()
{
    if (m_snapshotDepth == 0)
        startReadSnapshot();
    ++m_snapshotDepth;
}

void Connection::endReadSnapshot()
{
    if (m_snapshotDepth == 0)
        throw DatabaseError(QStringLiteral("No read snapshot is open on this connection"));
    if (--m_snapshotDepth == 0)
        finishReadSnapshot();
}

} // namespace db
