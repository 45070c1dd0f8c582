// SPDX-License-Identifier: MIT
// What the one writer of files that replace their target only when complete (core::WholeFile)
// costs against QSaveFile, which the PDF device and the export wrote through before: the same
// document written over the same target, alternately, in the same folder. WholeFile also puts
// the file on the disk (fsync) before the rename, and sweeps the folder for remnants.
//
//   bench_wholefile [FOLDER] [MEGABYTES] [RUNS]   FOLDER defaults to the current one
#include "benchsupport.h"

#include "core/wholefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSaveFile>

#include <cstdio>
#include <vector>

namespace {

constexpr qint64 Chunk = 16 * 1024; // about what the PDF writer hands its device at a time

double viaQSaveFile(const QString &target, const QByteArray &document)
{
    QElapsedTimer timer;
    timer.start();
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return -1;
    for (qint64 at = 0; at < document.size(); at += Chunk)
        file.write(document.constData() + at, qMin(Chunk, document.size() - at));
    if (!file.commit())
        return -1;
    return timer.nsecsElapsed() / 1e6;
}

double viaWholeFile(const QString &target, const QByteArray &document)
{
    QElapsedTimer timer;
    timer.start();
    try {
        core::WholeFile file(target);
        for (qint64 at = 0; at < document.size(); at += Chunk)
            file.stream().write(document.constData() + at, qMin(Chunk, document.size() - at));
        file.commit();
    } catch (const core::Error &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString folder = args.size() > 1 ? args.at(1) : QDir::currentPath();
    const int megabytes = args.size() > 2 ? args.at(2).toInt() : 4;
    const int runs = args.size() > 3 ? args.at(3).toInt() : 21;
    if (!QDir().mkpath(folder) || megabytes <= 0 || runs <= 0) {
        std::fprintf(stderr, "usage: bench_wholefile [FOLDER] [MEGABYTES] [RUNS]\n");
        return 2;
    }
    QByteArray document(qsizetype(megabytes) << 20, '\0');
    for (qsizetype i = 0; i < document.size(); ++i)
        document[i] = char('a' + (i * 7919) % 26);
    const QString target = QDir(folder).filePath(QStringLiteral("bench-wholefile.pdf"));

    std::vector<double> saveFile, wholeFile;
    for (int r = 0; r < runs; ++r) {
        // Alternately, so that the machine's load falls on both alike.
        const double a = viaQSaveFile(target, document);
        const double b = viaWholeFile(target, document);
        if (a < 0 || b < 0)
            return 1;
        saveFile.push_back(a);
        wholeFile.push_back(b);
    }
    QFile::remove(target);
    const double base = bench::median(saveFile);
    const double ours = bench::median(wholeFile);
    std::printf("%-32s %10s\n", "writer", "median ms");
    std::printf("%-32s %10.2f\n", "QSaveFile (baseline)", base);
    std::printf("%-32s %10.2f %6.2fx\n", "core::WholeFile (fsync, sweep)", ours, ours / base);
    std::printf("SUMMARY|A %d MB file replacing its target, core::WholeFile (medians of %d)|%.1f ms|%.1f ms "
                "(QSaveFile, no fsync)|%.2fx|-\n",
                megabytes, runs, ours, base, ours / base);
    return 0;
}
