// SPDX-License-Identifier: MIT
#pragma once

#include "report/device.h"

#include <functional>

namespace report {

// The screen: hands the pages to whoever shows them (the page viewer) and keeps them.
class ScreenDevice : public Device
{
public:
    using Receiver = std::function<void(const std::shared_ptr<const PageList> &pages)>;

    explicit ScreenDevice(Receiver receiver = Receiver());

    void output(const std::shared_ptr<const PageList> &pages) override;
    std::shared_ptr<const PageList> pages() const { return m_pages; }

private:
    Receiver m_receiver;
    std::shared_ptr<const PageList> m_pages;
};

} // namespace report
