// SPDX-License-Identifier: MIT
#include "device.h"

#include "report/pdfdevice.h"
#include "report/report.h"

#include "core/error.h"

#include <QHash>

namespace report {

namespace {

QHash<QString, Device::Factory> &factories()
{
    static QHash<QString, Device::Factory> table = [] {
        QHash<QString, Device::Factory> t;
        t.insert(QStringLiteral("PDFFILE"),
                 [](const Report &report) { return std::make_unique<PdfDevice>(report.textFileName()); });
        return t;
    }();
    return table;
}

} // namespace

Device::~Device() = default;

bool Device::prepare(const Report &)
{
    return true;
}

void Device::progress(const std::shared_ptr<const PageList> &) {}

void Device::abandon() {}

void Device::registerType(const QString &name, Factory factory)
{
    factories().insert(name.trimmed().toUpper(), std::move(factory));
}

bool Device::isRegistered(const QString &name)
{
    return factories().contains(name.trimmed().toUpper());
}

std::unique_ptr<Device> Device::create(const QString &name, const Report &report)
{
    const auto it = factories().constFind(name.trimmed().toUpper());
    if (it == factories().constEnd())
        throw core::Error(QStringLiteral("Unknown report device type '%1'").arg(name));
    return (*it)(report);
}

} // namespace report
