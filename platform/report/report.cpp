// SPDX-License-Identifier: MIT
#include "report.h"

#include "report/component.h"
#include "report/device.h"
#include "report/generator.h"
#include "report/pagelist.h"

#include "core/error.h"

#include <QScopeGuard>

#include <algorithm>

namespace report {

Report::Report(QObject *parent) : QObject(parent) {}

Report::~Report() = default;

Band &Report::addBand(BandType type, double height)
{
    std::unique_ptr<Band> *slot = nullptr;
    switch (type) {
    case BandType::Title:
        slot = &m_title;
        break;
    case BandType::Header:
        slot = &m_header;
        break;
    case BandType::Detail:
        slot = &m_detail;
        break;
    case BandType::Summary:
        slot = &m_summary;
        break;
    case BandType::Footer:
        slot = &m_footer;
        break;
    case BandType::GroupHeader:
    case BandType::GroupFooter:
        throw core::Error(QStringLiteral("Group bands come with their group (Report::addGroup)"));
    }
    if (*slot)
        throw core::Error(QStringLiteral("The report already has a %1 band").arg((*slot)->name()));
    *slot = std::make_unique<Band>(*this, type);
    (*slot)->setHeight(height);
    return **slot;
}

Band *Report::band(BandType type) const
{
    switch (type) {
    case BandType::Title:
        return m_title.get();
    case BandType::Header:
        return m_header.get();
    case BandType::Detail:
        return m_detail.get();
    case BandType::Summary:
        return m_summary.get();
    case BandType::Footer:
        return m_footer.get();
    case BandType::GroupHeader:
    case BandType::GroupFooter:
        break;
    }
    return nullptr;
}

Group &Report::addGroup(const QString &breakField)
{
    m_groups.push_back(std::make_unique<Group>(*this, breakField));
    return *m_groups.back();
}

std::vector<Band *> Report::allBands() const
{
    std::vector<Band *> bands;
    for (Band *b : {m_title.get(), m_header.get(), m_detail.get(), m_summary.get(), m_footer.get()}) {
        if (b)
            bands.push_back(b);
    }
    for (const auto &g : m_groups) {
        bands.push_back(&g->header());
        bands.push_back(&g->footer());
    }
    return bands;
}

Component *Report::findComponent(const QString &name) const
{
    for (Band *b : allBands()) {
        if (Component *c = b->component(name))
            return c;
    }
    return nullptr;
}

void Report::runBeforePrint()
{
    if (m_beforePrint)
        m_beforePrint(*this);
}

std::shared_ptr<const PageList> Report::generate(const PagesReceiver &progress)
{
    // Whoever follows the pages keeps its window painting; nothing it does may start the
    // same report again halfway through its walk.
    if (m_generating)
        throw core::Error(QStringLiteral("Report '%1' is already being generated").arg(m_documentName));
    m_generating = true;
    const auto done = qScopeGuard([this] { m_generating = false; });
    return Generator(*this, progress).run();
}

bool Report::print()
{
    if (m_deviceType.compare(QLatin1String("Screen"), Qt::CaseInsensitive) == 0) {
        if (m_devices.empty())
            throw core::Error(QStringLiteral("No viewer is attached to show report '%1' on the screen")
                                  .arg(m_documentName));
        printToDevices();
        return true;
    }
    const std::unique_ptr<Device> device = Device::create(m_deviceType, *this);
    if (!device->prepare(*this))
        return false;
    device->output(generate());
    return true;
}

void Report::printToDevices()
{
    // Devices may detach themselves while they take the pages: each is looked up again.
    const auto attached = [this](Device *device) {
        return std::find(m_devices.begin(), m_devices.end(), device) != m_devices.end();
    };
    const std::vector<Device *> devices = m_devices;
    std::shared_ptr<const PageList> pages;
    try {
        pages = generate([&](const std::shared_ptr<const PageList> &soFar) {
            for (Device *device : devices) {
                if (attached(device))
                    device->progress(soFar);
            }
        });
    } catch (...) {
        for (Device *device : devices) {
            if (attached(device))
                device->abandon();
        }
        throw;
    }
    for (Device *device : devices) {
        if (attached(device))
            device->output(pages);
    }
}

void Report::attachDevice(Device *device)
{
    if (device && std::find(m_devices.begin(), m_devices.end(), device) == m_devices.end())
        m_devices.push_back(device);
}

void Report::detachDevice(Device *device)
{
    m_devices.erase(std::remove(m_devices.begin(), m_devices.end(), device), m_devices.end());
}

} // namespace report
