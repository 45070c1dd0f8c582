// SPDX-License-Identifier: MIT
#pragma once

#include "coreexport.h"

namespace core {

// Compensated (Neumaier) sum: adding many amounts does not drift as a plain double sum does.
class VEN111_CORE_EXPORT Sum
{
public:
    void add(double value);
    double value() const { return m_sum + m_compensation; }
    void reset() { m_sum = m_compensation = 0; }

private:
    double m_sum = 0;
    double m_compensation = 0;
};

} // namespace core
