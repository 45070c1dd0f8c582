// SPDX-License-Identifier: MIT
#include "subreport.h"

#include "report/report.h"

namespace report {

Subreport::Subreport() : m_report(std::make_unique<Report>()) {}

Subreport::~Subreport() = default;

double Subreport::layout(LayoutContext &, BandLayout &, double)
{
    // The generator prints the child in the flow; there is nothing to lay out here.
    return height();
}

} // namespace report
