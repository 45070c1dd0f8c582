// SPDX-License-Identifier: MIT
#pragma once

#include "report/component.h"

#include <memory>

namespace report {

class Report;

// A child report printed in the flow of its parent, within the same print job: where the
// subreport stands, the child's title, groups, details and summary follow one another,
// going on over as many pages as they need with the parent's page header and footer. What
// the band holds below the subreport's box prints after the child. The child reads its own
// pipeline; its page setup, page header and page footer are not used.
class Subreport : public Component
{
public:
    Subreport();
    ~Subreport() override;

    Report &report() const { return *m_report; }

    double layout(LayoutContext &context, BandLayout &out, double top) override;
    bool printsInFlow() const override { return true; }

private:
    std::unique_ptr<Report> m_report;
};

} // namespace report
