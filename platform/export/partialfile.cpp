// SPDX-License-Identifier: MIT
#include "partialfile.h"

#include "exporterror.h"
#include "exportpath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exporting {

namespace {

constexpr char namePrefix[] = ".ven111-";
constexpr char nameSuffix[] = ".part";

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

ExportError writeFailed(const QString &target, const QString &reason)
{
    return ExportError(ExportError::Reason::WriteFailed,
                       QStringLiteral("Não foi possível gravar o arquivo \"%1\" (%2). Verifique se há espaço "
                                      "livre no disco e tente novamente. Se já havia um arquivo com esse "
                                      "nome, ele foi mantido.")
                           .arg(QDir::toNativeSeparators(target), reason));
}

// Removes `path` when it is a remnant: a regular file of this user that nobody else may read
// and no live run holds locked. The lock is held while the name goes, so a run that created
// the file a moment ago finds it unlinked once it gets the lock, and makes another.
bool removeIfRemnant(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool removed = false;
    struct stat info;
    struct stat now;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        (info.st_mode & 077) == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(name.constData(), &now) == 0 && now.st_ino == info.st_ino && now.st_dev == info.st_dev)
        removed = ::unlink(name.constData()) == 0;
    ::close(fd);
    return removed;
}

} // namespace

unsigned newFileMode()
{
    // Read where Linux shows it, so that the process's umask is never changed, not even for
    // a moment; elsewhere set and put back.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return 0666 & ~mask;
            }
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~unsigned(mask);
}

PartialFile::PartialFile(const QString &targetPath) : m_targetPath(targetPath)
{
    requireTargetFolder(targetPath);
    const QFileInfo target(targetPath);
    const QString folder = target.absolutePath();
    removeRemnants(folder, target.fileName());

    // mkstemps() makes the file with mode 0600. A remnant sweep of another run may unlink it
    // between its creation and the lock: then it has no name any more, and a new one is made.
    for (int attempt = 0; attempt < 100 && m_descriptor < 0; ++attempt) {
        QByteArray name =
            QFile::encodeName(QDir(folder).filePath(QLatin1String(namePrefix))) + "XXXXXX" + nameSuffix;
        const int fd = ::mkstemps(name.data(), int(sizeof nameSuffix - 1));
        if (fd < 0)
            throw ExportError(
                ExportError::Reason::TargetFolder,
                QStringLiteral("Não foi possível criar um arquivo na pasta \"%1\" (%2). Verifique "
                               "se você tem permissão de gravação nessa pasta, ou escolha outra, e "
                               "tente novamente.")
                    .arg(QDir::toNativeSeparators(folder), systemError()));
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        struct stat info;
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
            m_descriptor = fd;
            m_fileName = QFile::decodeName(name);
        } else {
            ::close(fd);
        }
    }
    if (m_descriptor < 0)
        throw ExportError(
            ExportError::Reason::TargetFolder,
            QStringLiteral("Não foi possível criar um arquivo na pasta \"%1\". Tente novamente.")
                .arg(QDir::toNativeSeparators(folder)));
}

PartialFile::~PartialFile()
{
    if (!m_committed)
        ::unlink(QFile::encodeName(m_fileName).constData());
    ::close(m_descriptor);
}

void PartialFile::commit()
{
    const QByteArray from = QFile::encodeName(m_fileName);
    const QByteArray to = QFile::encodeName(m_targetPath);
    struct stat existing;
    const mode_t mode = ::stat(to.constData(), &existing) == 0 ? existing.st_mode & 07777 : newFileMode();
    if (::chmod(from.constData(), mode) != 0 || ::rename(from.constData(), to.constData()) != 0)
        throw writeFailed(m_targetPath, systemError());
    m_committed = true;
}

int PartialFile::removeRemnants(const QString &folder, const QString &targetName)
{
    static const QRegularExpression ours(QStringLiteral("^%1[A-Za-z0-9]{6}%2$")
                                             .arg(QRegularExpression::escape(QLatin1String(namePrefix)),
                                                  QRegularExpression::escape(QLatin1String(nameSuffix))));
    const QRegularExpression earlier(
        targetName.isEmpty()
            ? QStringLiteral("(?!)")
            : QStringLiteral("^%1\\.[A-Za-z0-9]{6}\\.part$").arg(QRegularExpression::escape(targetName)));
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.part")},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if ((ours.match(name).hasMatch() || earlier.match(name).hasMatch()) &&
            removeIfRemnant(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

} // namespace exporting
