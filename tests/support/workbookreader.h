// SPDX-License-Identifier: MIT
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QVariant>

#include <memory>

// Reads workbooks back through readxlsx.py (openpyxl), so that what the tests check is what
// an independent reader sees, not what our writer meant to write. One Python process serves
// every read of a test run: starting it costs more than reading a small workbook.
class WorkbookReader
{
public:
    // Uses a python3 that has openpyxl; the system one first, as the Debian package puts the
    // module there and a python3 earlier in PATH may lack it.
    WorkbookReader()
    {
        QStringList candidates{QStringLiteral("/usr/bin/python3")};
        const QString inPath = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (!inPath.isEmpty())
            candidates.append(inPath);
        for (const QString &python : candidates) {
            QProcess probe;
            probe.start(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")});
            if (probe.waitForFinished(30000) && probe.exitStatus() == QProcess::NormalExit &&
                probe.exitCode() == 0) {
                m_python = python;
                return;
            }
        }
    }

    ~WorkbookReader()
    {
        if (m_process) {
            m_process->closeWriteChannel();
            m_process->waitForFinished(10000);
        }
    }

    bool isAvailable() const { return !m_python.isEmpty(); }

    // The workbook as readxlsx.py describes it; an empty object and `error` set on failure.
    QJsonObject read(const QString &path, QString *error)
    {
        if (!m_process) {
            m_process = std::make_unique<QProcess>();
            m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            m_process->start(m_python, {QStringLiteral(VEN111_XLSX_READER)});
            if (!m_process->waitForStarted(30000)) {
                *error = m_process->errorString();
                m_process.reset();
                return {};
            }
        }
        m_process->write(path.toUtf8() + '\n');
        while (!m_process->canReadLine()) {
            if (!m_process->waitForReadyRead(60000)) {
                *error = QStringLiteral("readxlsx.py gave no answer: ") + m_process->errorString();
                m_process.reset();
                return {};
            }
        }
        QJsonParseError parse;
        const QJsonObject answer = QJsonDocument::fromJson(m_process->readLine(), &parse).object();
        if (parse.error != QJsonParseError::NoError) {
            *error = parse.errorString();
            return {};
        }
        if (answer.contains(QStringLiteral("error"))) {
            *error = answer[QStringLiteral("error")].toString();
            return {};
        }
        return answer;
    }

    static QStringList sheetNames(const QJsonObject &book)
    {
        QStringList names;
        for (const QJsonValue &sheet : book[QStringLiteral("sheets")].toArray())
            names.append(sheet[QStringLiteral("name")].toString());
        return names;
    }

    static QJsonObject sheet(const QJsonObject &book, int index)
    {
        return book[QStringLiteral("sheets")].toArray().at(index).toObject();
    }

    // Cells holding a value, by coordinate ("A1").
    static QJsonObject cells(const QJsonObject &book, int sheetIndex)
    {
        return sheet(book, sheetIndex)[QStringLiteral("cells")].toObject();
    }

private:
    QString m_python;
    std::unique_ptr<QProcess> m_process;
};

// Checks one cell of `cells` (WorkbookReader::cells) inside a test function: openpyxl's type
// ("s" text, "n" number, "d" date; "" for no value at all), the value, and the number format
// when `format` is not empty. Call it last: a failed check ends only this function.
inline void compareCell(const QJsonObject &cells, const QString &cell, const QString &type,
                        const QVariant &value, const QString &format = QString())
{
    if (type.isEmpty()) {
        QVERIFY2(!cells.contains(cell), qPrintable(cell + QLatin1String(" holds a value")));
        return;
    }
    QVERIFY2(cells.contains(cell), qPrintable(cell + QLatin1String(" is empty")));
    const QJsonObject c = cells[cell].toObject();
    QCOMPARE(c[QStringLiteral("t")].toString(), type);
    if (type == QLatin1String("n"))
        QCOMPARE(c[QStringLiteral("v")].toDouble(), value.toDouble());
    else
        QCOMPARE(c[QStringLiteral("v")].toString(), value.toString());
    if (!format.isEmpty())
        QCOMPARE(c[QStringLiteral("f")].toString(), format);
}

// For test functions of a class with a WorkbookReader m_reader.
#define REQUIRE_READER()                                                                                     \
    if (!m_reader.isAvailable())                                                                             \
    QSKIP("python3 with openpyxl is needed to read workbooks back (scripts/install-deps.sh installs "        \
          "python3-openpyxl)")
