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
    double cpuSeconds() const;
    double wallSeconds() const;

private:
    std::vector<QHash<QString, QString>> m_figures;
    std::vector<ChildRun> m_runs;
    int m_exitCode = 0;
};

} // namespace bench
