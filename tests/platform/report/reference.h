// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Reference files of page-list dumps under tests/fixtures/report. A missing reference makes
// the test skip with the command that writes it; a differing one fails on the first line
// that differs, and the actual dump is left in the build folder to compare.
namespace reference {

inline QString path(const QString &name)
{
    return QStringLiteral(VEN111_FIXTURES_DIR "/report/") + name;
}

inline bool updating()
{
    return qEnvironmentVariableIsSet("VEN111_UPDATE_REFERENCES");
}

inline QString howToWrite(const QString &name, const QString &testBinary)
{
    return QStringLiteral("reference %1 is missing; write it with: VEN111_UPDATE_REFERENCES=1 %2")
        .arg(path(name), testBinary);
}

inline bool write(const QString &filePath, const QString &text)
{
    QFile file(filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(text.toUtf8()) >= 0;
}

inline QString read(const QString &filePath)
{
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace reference

// Compares `actual` with reference `name`, skipping or writing it as described above.
#define COMPARE_WITH_REFERENCE(actual, name)                                                                 \
    do {                                                                                                     \
        const QString reference_text_ = (actual);                                                            \
        if (reference::updating()) {                                                                         \
            QVERIFY2(reference::write(reference::path(name), reference_text_),                               \
                     "cannot write the reference");                                                          \
            break;                                                                                           \
        }                                                                                                    \
        if (!QFile::exists(reference::path(name)))                                                           \
            QSKIP(qPrintable(reference::howToWrite(name, QCoreApplication::applicationFilePath())));         \
        reference::write(QStringLiteral(VEN111_BINARY_DIR "/") + name + QStringLiteral(".actual"),           \
                         reference_text_);                                                                   \
        const QStringList expected_ = reference::read(reference::path(name)).split(QLatin1Char('\n'));       \
        const QStringList got_ = reference_text_.split(QLatin1Char('\n'));                                   \
        for (qsizetype i_ = 0; i_ < std::min(expected_.size(), got_.size()); ++i_)                           \
            QCOMPARE(got_.at(i_), expected_.at(i_));                                                         \
        QCOMPARE(got_.size(), expected_.size());                                                             \
    } while (false)
