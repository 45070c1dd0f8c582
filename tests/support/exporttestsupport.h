// SPDX-License-Identifier: MIT
#pragma once

#include "fakedriver.h"

#include "export/exporterror.h"

#include "db/query.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <functional>
#include <optional>

// An open query "SELECT * FROM T" on a fake server answering `result`. One at a time: the
// fake driver and the "Data_Base" alias are process-wide.
struct FakeQuery
{
    FakeServer server;
    db::Query query;

    explicit FakeQuery(const db::ResultSet &result)
    {
        server.log->result = result;
        query.setDatabaseName(QStringLiteral("Data_Base"));
        query.setSql(QStringLiteral("SELECT * FROM T"));
        query.open();
    }
};

inline QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.flush();
}

// The failure an export raised, if any.
inline std::optional<exporting::ExportError> exportFailure(const std::function<void()> &action)
{
    try {
        action();
    } catch (const exporting::ExportError &e) {
        return e;
    }
    return std::nullopt;
}

struct ProcessRun
{
    int exitCode = -1; // -1 when it did not finish normally
    QString output;    // standard output, then standard error
};

inline ProcessRun run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// Makes pt_BR.UTF-8 available to setlocale(): the system's, or else compiled from the sources
// of the "locales" package into the build tree and found through LOCPATH, which needs no root
// and changes nothing on the system (only the first run pays for compiling it). Returns an
// empty text when it is available, else why not.
inline QString provideBrazilianLocale()
{
    const QByteArray current = std::setlocale(LC_CTYPE, nullptr);
    const bool installed = std::setlocale(LC_CTYPE, "pt_BR.UTF-8") != nullptr;
    std::setlocale(LC_CTYPE, current.constData());
    if (installed)
        return {};
    const QString localedef = QStandardPaths::findExecutable(QStringLiteral("localedef"));
    if (localedef.isEmpty())
        return QStringLiteral("pt_BR.UTF-8 is not installed and localedef is missing");
    const QString locales = QStringLiteral(VEN111_BINARY_DIR "/test-locales");
    const QString made = locales + QLatin1String("/pt_BR.UTF-8/LC_NUMERIC");
    ProcessRun result;
    if (!QFileInfo::exists(made) && QDir().mkpath(locales))
        result = run(localedef, {QStringLiteral("-i"), QStringLiteral("pt_BR"), QStringLiteral("-f"),
                                 QStringLiteral("UTF-8"), locales + QLatin1String("/pt_BR.UTF-8")});
    if (!QFileInfo::exists(made))
        return QLatin1String("localedef could not make pt_BR.UTF-8 (install the package locales): ") +
               result.output;
    qputenv("LOCPATH", QFile::encodeName(locales));
    return {};
}

// The folders of a test run: "work" takes the exports, "tmp" becomes the process's TMPDIR so
// that a temporary file the writer forgot would be seen.
class ExportFolders
{
public:
    bool setUp()
    {
        if (!m_root.isValid() || !QDir(m_root.path()).mkpath(QStringLiteral("work")) ||
            !QDir(m_root.path()).mkpath(QStringLiteral("tmp")))
            return false;
        qputenv("TMPDIR", QFile::encodeName(tmp()));
        return QDir::tempPath() == tmp();
    }

    QString work() const { return m_root.filePath(QStringLiteral("work")); }
    QString tmp() const { return m_root.filePath(QStringLiteral("tmp")); }
    QString path(const QString &name) const { return work() + QLatin1Char('/') + name; }

    // Empties the work folder but for `keep`, read-only folders included.
    void clearWork(const QStringList &keep = {}) const
    {
        for (const QString &name : entries(work())) {
            if (keep.contains(name))
                continue;
            const QString p = path(name);
            QFile::setPermissions(p,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            QFileInfo(p).isDir() ? QDir(p).removeRecursively() : QFile::remove(p);
        }
    }

private:
    QTemporaryDir m_root;
};
