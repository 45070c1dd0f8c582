// SPDX-License-Identifier: MIT
#pragma once

#include "report/band.h"

#include <QString>

#include <functional>

namespace report {

class Pipeline;
class Report;

// Rows of equal value in the break field form a group, with a header band before its first
// row and a footer band after its last. Groups nest in the order they are added to their
// report: a break of an outer group ends the inner ones too.
class Group
{
public:
    Group(Report &report, QString breakField);
    Group(const Group &) = delete;
    Group &operator=(const Group &) = delete;

    Report &report() const { return m_report; }
    QString breakField() const { return m_breakField; }
    // The break field unless set.
    QString name() const { return m_name.isEmpty() ? m_breakField : m_name; }
    void setName(const QString &name) { m_name = name; }

    // Start a group on the next page rather than split it, when it fits on a page.
    bool keepTogether() const { return m_keepTogether; }
    void setKeepTogether(bool keep) { m_keepTogether = keep; }
    // Never leave the header at the bottom of a page without a row after it, nor the
    // footer at the top of a page without the row before it.
    bool preventOrphans() const { return m_preventOrphans; }
    void setPreventOrphans(bool prevent) { m_preventOrphans = prevent; }

    // The group's title in the report's outline, computed when the group starts with its
    // first row current; a group without one has no node of its own (its rows go under the
    // node of the group around it). An empty title leaves that group out as well.
    using OutlineTitle = std::function<QString(const Pipeline &pipeline)>;
    bool hasOutline() const { return bool(m_outlineTitle); }
    QString outlineTitle(const Pipeline &pipeline) const;
    void setOutlineTitle(OutlineTitle title) { m_outlineTitle = std::move(title); }
    // The title is the text of `field` in the first row.
    void setOutlineField(const QString &field);

    // Both of height 0 until set.
    Band &header() { return m_header; }
    Band &footer() { return m_footer; }

private:
    Report &m_report;
    QString m_breakField;
    QString m_name;
    bool m_keepTogether = false;
    bool m_preventOrphans = false;
    OutlineTitle m_outlineTitle;
    Band m_header;
    Band m_footer;
};

} // namespace report
