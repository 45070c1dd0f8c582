// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace report {

class PageList;
class Report;

// Whoever takes pages as they come: the viewer, a generation's progress.
using PagesReceiver = std::function<void(const std::shared_ptr<const PageList> &pages)>;

// Where generated pages go. Devices only render the page list; they decide nothing about
// the layout. Device types are found by name ("Screen", "Printer", "PDFFile"), as reports
// are told where to print; the printer registers from the desktop layer, which owns the
// print dialog (PrinterDevice::install(), once, when the module loads).
class Device
{
public:
    using Factory = std::function<std::unique_ptr<Device>(const Report &report)>;

    virtual ~Device();

    // Before generation: asks what it must (a print dialog); false cancels the print.
    virtual bool prepare(const Report &report);
    // Renders the pages; failures raise core::Error and leave no partial output behind
    // where the device can avoid it.
    virtual void output(const std::shared_ptr<const PageList> &pages) = 0;
    // While a report is generated for the attached devices: the pages done so far, after
    // each page (the list grows and is not complete). A device that shows pages can show
    // the first ones; nothing is required.
    virtual void progress(const std::shared_ptr<const PageList> &pages);
    // The generation that progress() reported on failed: its pages will never be complete.
    virtual void abandon();

    // Names ignore letter case; registering a name again replaces its factory.
    static void registerType(const QString &name, Factory factory);
    static bool isRegistered(const QString &name);
    // Raises core::Error for a name nobody registered.
    static std::unique_ptr<Device> create(const QString &name, const Report &report);
};

} // namespace report
