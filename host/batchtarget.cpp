// SPDX-License-Identifier: MIT
#include "batchtarget.h"

#include "export/zipentrysizes.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <optional>

namespace host {

namespace {

bool sameFile(const QString &a, const QString &b)
{
    struct stat first;
    struct stat second;
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Which file of the open database `target` is, by the file itself, not by its name (a link or
// another spelling of the path reaches the same bytes): " (o seu arquivo -wal)" and the like
// for its companions, empty for the database itself; nothing when it is none of them.
std::optional<QString> databaseFileAt(const QString &target, const QString &databaseFile)
{
    for (const char *companion : {"", "-wal", "-shm", "-journal"}) {
        if (sameFile(target, databaseFile + QLatin1String(companion)))
            return *companion ? QStringLiteral(" (o seu arquivo %1)").arg(QLatin1String(companion))
                              : QString();
    }
    return std::nullopt;
}

} // namespace

QString batchTargetRefusal(const QString &target, const QString &databaseFile)
{
    if (const std::optional<QString> which = databaseFileAt(target, databaseFile))
        return QStringLiteral("o arquivo PDF indicado (%1) é o banco de dados aberto%2; escolha outro "
                              "nome para o PDF. Nada foi gravado.")
            .arg(target, *which);
    const QFileInfo info(target);
    if (info.isDir())
        return QStringLiteral(
                   "o arquivo PDF indicado (%1) é uma pasta; informe o nome de um arquivo. Nada foi "
                   "gravado.")
            .arg(target);
    if (info.exists() && !isReportPdf(target))
        return QStringLiteral(
                   "o arquivo %1 já existe e não é um PDF de relatório gravado por este sistema; ele "
                   "não foi substituído. Escolha outro nome, ou apague o arquivo se ele puder ser "
                   "perdido, e rode de novo.")
            .arg(target);
    return {};
}

QString workbookTargetRefusal(const QString &target, const QString &databaseFile)
{
    if (const std::optional<QString> which = databaseFileAt(target, databaseFile))
        return QStringLiteral("a planilha indicada (%1) é o banco de dados aberto%2; escolha outro "
                              "nome para a planilha. Nada foi gravado.")
            .arg(target, *which);
    const QFileInfo info(target);
    if (info.isDir())
        return QStringLiteral("a planilha indicada (%1) é uma pasta; informe o nome de um arquivo. Nada foi "
                              "gravado.")
            .arg(target);
    if (info.exists() && !isWorkbook(target))
        return QStringLiteral("o arquivo %1 já existe e não é uma planilha .xlsx; ele não foi substituído. "
                              "Escolha outro nome, ou apague o arquivo se ele puder ser perdido, e rode de "
                              "novo.")
            .arg(target);
    return {};
}

bool isWorkbook(const QString &file)
{
    const auto entries = exporting::zipEntrySizes(file);
    return entries && entries->contains(QStringLiteral("xl/workbook.xml"));
}

bool isReportPdf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.read(5).startsWith("%PDF-"))
        return false;
    // The engine's PDFs name VEN111 as their creator in the document information, which Qt
    // writes in UTF-16 at the start of the file.
    const QString creator = QStringLiteral("VEN111");
    QByteArray utf16("\xfe\xff");
    for (const QChar c : creator)
        utf16 += char(c.unicode() >> 8) + QByteArray(1, char(c.unicode() & 0xff));
    const QByteArray marks[] = {"/Creator (" + creator.toLatin1() + ')', "/Creator (" + utf16 + ')'};
    constexpr qint64 window = 64 * 1024;
    f.seek(0);
    const QByteArray head = f.read(window);
    f.seek(std::max<qint64>(0, f.size() - window));
    const QByteArray tail = f.read(window);
    for (const QByteArray &mark : marks)
        if (head.contains(mark) || tail.contains(mark))
            return true;
    return false;
}

} // namespace host
