// SPDX-License-Identifier: MIT
#include "benchsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

namespace {

long statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray key = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

double seconds(const timeval &tv)
{
    return double(tv.tv_sec) + double(tv.tv_usec) / 1e6;
}

} // namespace

ChildRun runChild(const QString &program, const QStringList &arguments)
{
    ChildRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::vector<QByteArray> args;
    args.push_back(program.toLocal8Bit());
    for (const QString &a : arguments)
        args.push_back(a.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    QElapsedTimer timer;
    timer.start();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(argv[0], argv.data());
        std::perror("execv");
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, qsizetype(n));
    close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallSeconds = timer.nsecsElapsed() / 1e9;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakRssKb = usage.ru_maxrss;
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return run;
}

QHash<QString, QString> parseFigures(const QByteArray &output)
{
    QHash<QString, QString> figures;
    static const QRegularExpression pair(QStringLiteral("([A-Za-z_][A-Za-z0-9_]*)=(\\S+)"));
    auto it = pair.globalMatch(QString::fromUtf8(output));
    while (it.hasNext()) {
        const auto m = it.next();
        figures.insert(m.captured(1), m.captured(2));
    }
    return figures;
}

long peakRssKb()
{
    return statusField("VmHWM");
}

long currentRssKb()
{
    return statusField("VmRSS");
}

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

void ensureDatabase(const QString &file, qint64 rows,
                    const std::function<void(const QString &, qint64)> &make)
{
    if (QFile::exists(file))
        return;
    std::printf("Creating %s (%lld rows)...\n", qPrintable(file), rows);
    std::fflush(stdout);
    make(file, rows);
}

long resetPeakRss(bool &peakReset)
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    peakReset = clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
    return currentRssKb();
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

bool RepeatedRun::run(const QString &program, const QStringList &arguments, int times)
{
    m_figures.clear();
    m_runs.clear();
    for (int i = 0; i < times; ++i) {
        ChildRun child = runChild(program, arguments);
        m_exitCode = child.exitCode;
        if (child.exitCode != 0)
            return false;
        m_figures.push_back(parseFigures(child.output));
        m_runs.push_back(std::move(child));
    }
    return true;
}

double RepeatedRun::median(const QString &key) const
{
    std::vector<double> values;
    for (const auto &figures : m_figures)
        values.push_back(figures.value(key).toDouble());
    return bench::median(values);
}

double RepeatedRun::peakMb() const
{
    std::vector<double> values;
    for (const ChildRun &run : m_runs)
        values.push_back(run.peakRssKb / 1024.0);
    return bench::median(values);
}

double RepeatedRun::peakMb(const QString &key) const
{
    const double stepMb = median(key) / 1024;
    return stepMb > 0 ? stepMb : peakMb();
}

double RepeatedRun::cpuSeconds() const
{
    std::vector<double> values;
    for (const ChildRun &run : m_runs)
        values.push_back(run.cpuSeconds);
    return bench::median(values);
}

double RepeatedRun::wallSeconds() const
{
    std::vector<double> values;
    for (const ChildRun &run : m_runs)
        values.push_back(run.wallSeconds);
    return bench::median(values);
}

} // namespace bench
