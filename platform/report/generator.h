// SPDX-License-Identifier: MIT
#pragma once

#include "report/device.h"
#include "report/pageflow.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace report {

class Band;
class FieldText;
class Group;
class PageList;
class Report;
class SumCalc;

// Lays a report out into a page list in one walk over its pipeline (and its subreports'),
// keeping nothing but the pages. Group breaks are seen by looking one row ahead, so group
// footers print with the group's last row current. Keep-together and orphan control move
// bands already laid out to the next page instead of laying them out again, so that every
// handler runs once per band printed and the cost stays linear in the rows.
class Generator
{
public:
    // `progress` is called each time a page is done, with the pages so far (the list is not
    // complete).
    explicit Generator(Report &report, PagesReceiver progress = {});
    ~Generator();

    // The complete page list.
    std::shared_ptr<const PageList> run();

private:
    enum class Kind { Title, Detail, GroupHeader, GroupFooter, Summary };
    struct OpenGroup
    {
        Group *group;
        PageFlow::Mark mark; // where its header went
        int details = 0;
        int outline = -1; // its node in the outline, or the enclosing group's
    };
    // A node of the outline on the page being filled, where its first band went: it moves
    // along when that band does.
    struct PlacedNode
    {
        int node;
        PageFlow::Mark mark;
    };
    // A report being walked (a subreport's inside its parent's).
    struct Walk
    {
        bool preventOrphans = false;
        bool titled = false;
        PageFlow::Mark title; // where its title went
        int details = 0;
    };

    void prepare(Report &report);
    void body(Report &report);
    void walkRows(Report &report);
    void child(Report &report);
    void printBand(Band &band, Kind kind);
    void place(BandLayout &&layout, Kind kind, Group *group, quint32 link = 0);
    quint32 linkFor(Band &band, Kind kind);
    PageFlow::Mark *markToMove(Kind kind, Group *group);
    void moveTail(const PageFlow::Mark &mark);
    void startPage();
    void finishPage();
    void newPage();
    void closePage(); // after the last item of the current page
    void settleRepeats();
    int outlineParent() const;
    void addOutlineNode(const QString &title);
    void placeOutlineNodes(const PageFlow::Mark &at);

    Report &m_report;
    PagesReceiver m_progress;
    std::shared_ptr<PageList> m_pages;
    PageFlow m_flow;
    QDateTime m_moment;
    double m_bodyBottom = 0;
    std::vector<OpenGroup> m_open; // outermost first, subreports' groups after their parent's
    PageFlow::Mark m_lastDetail;
    std::vector<int> m_pendingNodes; // added, waiting for the band that shows where they start
    std::vector<PlacedNode> m_placedNodes;
    std::vector<Walk> m_walks;            // the main report first
    std::vector<SumCalc *> m_sums;        // of the report being walked
    std::vector<FieldText *> m_repeaters; // its fields that suppress repeated values
};

} // namespace report
