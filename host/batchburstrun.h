// SPDX-License-Identifier: MIT
#pragma once

#include "hostoptions.h"

#include "ui/batchburst.h"

#include <QDate>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace core {
class WholeFile;
}

namespace host {

// A batch run that writes one PDF (and workbook) per agent or per team, or the whole report
// under a file name pattern, or keeps a run log (--por, --log, fields in --pdf and --xlsx):
// the report window runs its statements once and writes every part to a private file beside
// its target (ui::BatchBurst). Only when every part was written whole do the files take
// their targets' places; a run that fails anywhere leaves every file of the earlier run as
// it was. The log gets one line per file written or skipped, then a summary line.
class BurstRun
{
public:
    // Whether the options ask for such a run.
    static bool wanted(const HostOptions &options);

    BurstRun(const HostOptions &options, QTextStream &out, QTextStream &err,
             std::function<void()> printMessages);
    ~BurstRun();

    // Clicks Imprime on `window`, whose filters are filled, and puts the parts in place. The
    // process's exit status: 0 when every file asked for was written whole, 1 otherwise, 3 when
    // the module cannot write the report in parts.
    int run(QWidget *window);

    // The log's fields, for tests: the name of the status of a line.
    enum Status { Written, Empty, Skipped, Failed, Discarded };
    static QString statusName(Status status);

private:
    struct Entry;
    ui::BatchBurst::Files begin(const ui::BatchBurst::Part &part);
    void done(const ui::BatchBurst::Part &part, const ui::BatchBurst::Outcome &outcome);
    QHash<QString, QString> fieldValues(const ui::BatchBurst::Part &part) const;
    QString partText(const ui::BatchBurst::Part &part) const;
    bool commitAll();
    int finish(bool moduleAnswered);
    bool writeLog(const QString &summary);

    const HostOptions &m_options;
    QTextStream &m_out;
    QTextStream &m_err;
    std::function<void()> m_printMessages;
    QDate m_de;
    QDate m_ate;
    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<core::WholeFile>> m_partials; // by entry, null when none
    bool m_failed = false;
    int m_parts = 0;
};

} // namespace host
