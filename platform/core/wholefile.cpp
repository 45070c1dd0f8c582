// SPDX-License-Identifier: MIT
#include "wholefile.h"

#include "core/systemreason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

constexpr char namePrefix[] = ".ven111-";
constexpr char nameSuffix[] = ".part";

QString systemError(int error = errno)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString failureMessage(WholeFile::Failure::Step step, const QString &path, const QString &reason)
{
    const QString where = QDir::toNativeSeparators(path);
    if (step == WholeFile::Failure::Step::Create)
        return reason.isEmpty()
                   ? QStringLiteral("Não foi possível criar um arquivo na pasta \"%1\". Tente novamente.")
                         .arg(where)
                   : QStringLiteral(
                         "Não foi possível criar um arquivo na pasta \"%1\" (%2). Verifique se você "
                         "tem permissão de gravação nessa pasta, ou escolha outra, e tente novamente.")
                         .arg(where, systemReason(reason));
    return QStringLiteral(
               "Não foi possível gravar o arquivo \"%1\" (%2). Verifique se há espaço livre no disco "
               "e tente novamente. Se já havia um arquivo com esse nome, ele foi mantido.")
        .arg(where, systemReason(reason));
}

// The file a link names, through every link on the way (as an editor saves a file opened
// through a link); the path itself when it is no link, or the links go round.
QString linkedFile(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? path : info.filePath();
}

// Removes `path` when it is a remnant: a regular file of this user that nobody else may read
// and no live file holds locked. The lock is held while the name goes, so a file created a
// moment ago by another process is found unlinked once that process gets the lock, and it
// makes another.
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

// What stream() writes through: a bounded buffer in front of WholeFile::write(). The writers
// that use it ignore what a device answers, so the first failure is kept here, the rest of the
// document is dropped, and finish() raises it.
class BufferedStream : public QIODevice
{
public:
    explicit BufferedStream(WholeFile &file) : m_file(file)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

    void finish()
    {
        flushBuffer();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }

    qint64 writeData(const char *data, qint64 size) override
    {
        if (m_failure)
            return -1;
        if (m_buffer.size() + size > BufferSize)
            flushBuffer();
        if (size >= BufferSize)
            send(data, size);
        else
            m_buffer.append(data, size);
        return m_failure ? -1 : size;
    }

private:
    static constexpr qint64 BufferSize = 1 << 20;

    void flushBuffer()
    {
        if (!m_buffer.isEmpty())
            send(m_buffer.constData(), m_buffer.size());
        m_buffer.clear();
    }

    void send(const char *data, qint64 size)
    {
        if (m_failure)
            return;
        try {
            m_file.write(data, size);
        } catch (...) {
            m_failure = std::current_exception();
        }
    }

    WholeFile &m_file;
    QByteArray m_buffer;
    std::exception_ptr m_failure;
};

} // namespace

WholeFile::Failure::Failure(Step step, QString path, QString reason)
    : Error(failureMessage(step, path, reason)), m_step(step), m_path(std::move(path)),
      m_reason(std::move(reason))
{
}

struct WholeFile::Private
{
    Private(WholeFile &owner, const QString &target, Mode mode)
        : targetPath(target), mode(mode), stream(owner)
    {
    }

    QString targetPath;
    QString finalPath; // where the file goes: the target, through its links
    QString fileName;
    Mode mode;
    int descriptor = -1; // open for as long as the file is ours; locked when it is a new one
    bool committed = false;
    bool begun = false; // in place: emptied for what is written now
    QFile file;
    BufferedStream stream;
};

WholeFile::WholeFile(const QString &targetPath, Mode mode)
    : d(std::make_unique<Private>(*this, targetPath, mode))
{
    if (mode == Mode::InPlace) {
        d->finalPath = d->fileName = targetPath;
        // Emptied only when the first bytes come (begin()): until then a failure or a cancel
        // leaves it as it was.
        d->descriptor = ::open(QFile::encodeName(targetPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (d->descriptor < 0)
            throw Failure(Failure::Step::Create, QFileInfo(targetPath).absolutePath(), systemError());
    } else {
        d->finalPath = linkedFile(targetPath);
        const QFileInfo target(d->finalPath);
        const QString folder = target.absolutePath();
        const QByteArray finalName = QFile::encodeName(d->finalPath);
        struct stat existing;
        if (::stat(finalName.constData(), &existing) == 0) {
            if (S_ISDIR(existing.st_mode))
                throw Failure(Failure::Step::Create, folder, systemError(EISDIR));
            // A file its owner made read-only is not replaced behind his back.
            if (::access(finalName.constData(), W_OK) != 0)
                throw Failure(Failure::Step::Create, folder, systemError());
        }
        removeRemnants(folder, target.fileName());

        // mkstemps() makes the file with mode 0600. A remnant sweep of another process may
        // unlink it between its creation and the lock: then it has no name any more, and a new
        // one is made.
        for (int attempt = 0; attempt < 100 && d->descriptor < 0; ++attempt) {
            QByteArray name =
                QFile::encodeName(QDir(folder).filePath(QLatin1String(namePrefix))) + "XXXXXX" + nameSuffix;
            const int fd = ::mkstemps(name.data(), int(sizeof nameSuffix - 1));
            if (fd < 0)
                throw Failure(Failure::Step::Create, folder, systemError());
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
            struct stat info;
            if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 && info.st_nlink > 0) {
                d->descriptor = fd;
                d->fileName = QFile::decodeName(name);
            } else {
                ::close(fd);
            }
        }
        if (d->descriptor < 0)
            throw Failure(Failure::Step::Create, folder, QString());
    }
    d->file.open(d->descriptor, QIODevice::ReadWrite | QIODevice::Unbuffered, QFileDevice::DontCloseHandle);
}

WholeFile::~WholeFile()
{
    d->file.close();
    if (d->mode == Mode::Replace && !d->committed && !d->fileName.isEmpty())
        ::unlink(QFile::encodeName(d->fileName).constData());
    if (d->descriptor >= 0)
        ::close(d->descriptor);
}

const QString &WholeFile::targetPath() const
{
    return d->targetPath;
}

const QString &WholeFile::fileName() const
{
    return d->fileName;
}

void WholeFile::begin()
{
    if (d->begun)
        return;
    d->begun = true;
    if (d->mode == Mode::InPlace && (!d->file.resize(0) || !d->file.seek(0)))
        throw Failure(Failure::Step::Write, d->targetPath, d->file.errorString());
}

void WholeFile::write(const char *data, qint64 size)
{
    begin();
    // Unbuffered, a short write is followed by one that fails with the reason (no space left
    // on the device, ...).
    for (qint64 done = 0; done < size;) {
        const qint64 written = d->file.write(data + done, size - done);
        if (written <= 0)
            throw Failure(Failure::Step::Write, d->targetPath, d->file.errorString());
        done += written;
    }
}

QIODevice &WholeFile::stream()
{
    return d->stream;
}

void WholeFile::flush()
{
    d->stream.finish();
}

QFileDevice &WholeFile::file()
{
    begin();
    return d->file;
}

void WholeFile::commit()
{
    flush();
    begin();
    // On the disk before it takes the target's name: after a crash the target is the old file
    // or the new one, never an empty one. A file system that cannot sync says EINVAL.
    if (::fsync(d->descriptor) != 0 && errno != EINVAL)
        throw Failure(Failure::Step::Commit, d->targetPath, systemError());
    if (d->mode == Mode::Replace) {
        const QByteArray to = QFile::encodeName(d->finalPath);
        struct stat existing;
        const mode_t mode = ::stat(to.constData(), &existing) == 0 ? existing.st_mode & 07777 : newFileMode();
        if (::fchmod(d->descriptor, mode) != 0 ||
            ::rename(QFile::encodeName(d->fileName).constData(), to.constData()) != 0)
            throw Failure(Failure::Step::Commit, d->targetPath, systemError());
    }
    d->committed = true;
}

int WholeFile::removeRemnants(const QString &folder, const QString &targetName)
{
    static const QRegularExpression ours(QStringLiteral("^%1[A-Za-z0-9]{6}%2$")
                                             .arg(QRegularExpression::escape(QLatin1String(namePrefix)),
                                                  QRegularExpression::escape(QLatin1String(nameSuffix))));
    // The printer's own temporary files of earlier versions.
    static const QRegularExpression printed(QStringLiteral("^\\.ven111-print-[A-Za-z0-9]{6}\\.pdf$"));
    const QRegularExpression beside(
        targetName.isEmpty()
            ? QStringLiteral("(?!)")
            : QStringLiteral("^%1\\.[A-Za-z0-9]{6}\\.part$").arg(QRegularExpression::escape(targetName)));
    int removed = 0;
    const QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("*.part"), QStringLiteral(".ven111-print-*.pdf")},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if ((ours.match(name).hasMatch() || printed.match(name).hasMatch() ||
             beside.match(name).hasMatch()) &&
            removeIfRemnant(dir.filePath(name)))
            ++removed;
    }
    return removed;
}

unsigned WholeFile::newFileMode()
{
    // Read where Linux shows it, so that the process's umask is never changed, not even for a
    // moment; elsewhere set and put back.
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

} // namespace core
