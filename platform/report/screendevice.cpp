// SPDX-License-Identifier: MIT
#include "screendevice.h"

namespace report {

ScreenDevice::ScreenDevice(PagesReceiver receiver) : m_receiver(std::move(receiver)) {}

void ScreenDevice::output(const std::shared_ptr<const PageList> &pages)
{
    m_pages = pages;
    if (m_receiver)
        m_receiver(pages);
}

void ScreenDevice::progress(const std::shared_ptr<const PageList> &pages)
{
    if (m_receiver)
        m_receiver(pages);
}

void ScreenDevice::abandon()
{
    if (m_receiver)
        m_receiver(m_pages);
}

} // namespace report
