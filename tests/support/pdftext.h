// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// Reading back what a test printed to a PDF file, with pdftotext (poppler-utils).

// Whether pdftotext is installed; a test that needs it skips with QSKIP when it is not.
inline bool hasPdfToText()
{
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

enum class PdfLayout {
    Columns,     // -layout: a line of the page stays one line, its columns in place
    ReadingOrder // the text in the order a reader takes it
};

// The UTF-8 text of a PDF file, pages separated by '\f'; empty when pdftotext did not run or
// failed.
inline QString pdfText(const QString &file, PdfLayout layout = PdfLayout::Columns)
{
    QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8"), file, QStringLiteral("-")};
    if (layout == PdfLayout::Columns)
        arguments.prepend(QStringLiteral("-layout"));
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page.
inline QStringList pdfPages(const QString &file, PdfLayout layout = PdfLayout::Columns)
{
    QStringList pages = pdfText(file, layout).split(QLatin1Char('\f'));
    pages.removeLast(); // pdftotext ends every page with '\f', the last one too
    return pages;
}

// The document information of a PDF file as pdfinfo (poppler-utils) reads it: "Title",
// "Subject", "Author", "Creator"...; empty when pdfinfo did not run or failed.
inline QHash<QString, QString> pdfInfo(const QString &file)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("pdfinfo")),
                  {QStringLiteral("-enc"), QStringLiteral("UTF-8"), file});
    QHash<QString, QString> info;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return info;
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            info.insert(line.left(colon), line.mid(colon + 1).trimmed());
    }
    return info;
}
