// SPDX-License-Identifier: MIT
#pragma once

#include "report/device.h"

namespace report {

// The screen: hands the pages to whoever shows them (the page viewer) and keeps them. While
// a report is generated the receiver gets the growing list after every page, so the first
// pages can be shown at once; if the generation fails it gets the last complete list back.
class ScreenDevice : public Device
{
public:
    explicit ScreenDevice(PagesReceiver receiver = {});

    void output(const std::shared_ptr<const PageList> &pages) override;
    void progress(const std::shared_ptr<const PageList> &pages) override;
    void abandon() override;
    // The last complete pages.
    std::shared_ptr<const PageList> pages() const { return m_pages; }

private:
    PagesReceiver m_receiver;
    std::shared_ptr<const PageList> m_pages;
};

} // namespace report
