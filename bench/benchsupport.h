// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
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

// This process's current resident size in kB, with the peak counted again from here where
// the system allows it (Linux: clear_refs; `peakReset` says whether it could), so that what a
// step before needed for a moment is not taken for what comes after.
long resetPeakRss(bool &peakReset);

double median(std::vector<double> values);

// A benchmark's generated database `file`: made first by `make` with `rows` rows, saying so,
// when it does not exist yet.
void ensureDatabase(const QString &file, qint64 rows,
                    const std::function<void(const QString &, qint64)> &make);

// Every case of the benchmarks runs this many times; the figures reported are medians.
constexpr int Runs = 3;

// One case run several times, each in a fresh child process: its figures, medians of them.
class RepeatedRun
{
public:
    // Runs `program` with `arguments` `times` times; false when a run failed (its exit code in
    // exitCode()).
    bool run(const QString &program, const QStringList &arguments, int times = Runs);

    int exitCode() const { return m_exitCode; }
    int count() const { return int(m_figures.size()); }
    // The median over the runs of a "key=value" figure the child printed.
    double median(const QString &key) const;
    // Medians of the operating system's figures for the whole child: peak resident size in
    // MB, CPU seconds, wall seconds.
    double peakMb() const;
    // The peak of one step alone, the median of the child's `key` figure in kB, where the child
    // could count it apart (resetPeakRss()); else the whole child's, peakMb().
    double peakMb(const QString &key) const;
    double cpuSeconds() const;
    double wallSeconds() const;

private:
    std::vector<QHash<QString, QString>> m_figures;
    std::vector<ChildRun> m_runs;
    int m_exitCode = 0;
};

} // namespace bench
