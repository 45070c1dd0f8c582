// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

// Helpers shared by the benchmark programs: every case that reports memory runs in a child
// process of its own, so that its peak resident size is the operating system's figure for
// that case alone.
namespace bench {

struct ChildRun
{
    int exitCode = -1;
    QByteArray output;     // the child's standard output
    long peakRssKb = 0;    // ru_maxrss of the child
    double cpuSeconds = 0; // user + system time of the child
    double wallSeconds = 0;
};

// Runs `program` with `arguments`, collects its standard output and its resource use.
ChildRun runChild(const QString &program, const QStringList &arguments);

// The "key=value" pairs a child prints, one pair per word, on any line.
QHash<QString, QString> parseFigures(const QByteArray &output);

// This process's peak resident size so far (VmHWM) and current one (VmRSS), in kB.
long peakRssKb();
long currentRssKb();
// User + system CPU time of this process so far.
double cpuSeconds();

double median(std::vector<double> values);

} // namespace bench
