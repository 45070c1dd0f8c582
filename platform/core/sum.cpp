// SPDX-License-Identifier: MIT
#include "sum.h"

#include <cmath>

namespace core {

void Sum::add(double value)
{
    const double t = m_sum + value;
    if (!std::isfinite(t)) {
        // Infinity or NaN: the compensation means nothing any more, and would turn inf into NaN.
        m_sum = t;
        m_compensation = 0;
        return;
    }
    // Neumaier: recover the low-order bits lost by whichever operand is smaller.
    if (std::fabs(m_sum) >= std::fabs(value))
        m_compensation += (m_sum - t) + value;
    else
        m_compensation += (value - t) + m_sum;
    m_sum = t;
}

} // namespace core
