// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include <QString>

#include <functional>

namespace ui {

// A batch run that writes a report once per agent or per team of one run of its statements
// (or, Whole, once for all of it), each part to files the host names and commits. The host
// sets the request before it clicks Imprime without a user; a report form that knows how
// asks begin() for each part's files, writes them and tells done() what it wrote. Shared by
// the host and the module like PrintAnswer.
class VEN111_UI_EXPORT BatchBurst
{
public:
    enum By { None, Whole, PerAgent, PerTeam };

    struct Part
    {
        QString code; // the agent's or team's code; empty for Whole
        QString name; // the agent's or team's name
        int rows = 0; // detail rows of the report for it
    };
    // Where a part goes: files the report writes in full (they are the host's private files
    // beside the targets). Both empty: the part is not written.
    struct Files
    {
        QString pdf;
        QString xlsx;
    };
    struct Outcome
    {
        int pages = 0;
        double commission = 0; // the part's total commission, as printed
        QString failure;       // for the user; empty when the part's files were written whole
    };

    using Begin = std::function<Files(const Part &part)>;
    using Done = std::function<void(const Part &part, const Outcome &outcome)>;

    static void set(By by, Begin begin, Done done);
    static void clear();
    // None unless a run asked for parts.
    static By by();
    static Files begin(const Part &part);
    static void done(const Part &part, const Outcome &outcome);
};

} // namespace ui
