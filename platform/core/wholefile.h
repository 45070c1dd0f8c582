// SPDX-License-Identifier: MIT
#pragma once

#include "core/coreexport.h"
#include "core/error.h"

#include <QByteArray>
#include <QString>

#include <memory>

class QFileDevice;
class QIODevice;

namespace core {

// A file that takes its target's place only once it is whole: every PDF, workbook and batch
// file the system writes goes through one.
//
// The bytes go to a file beside the target (through a link, beside the file the link names),
// under a short name of its own (".ven111-XXXXXX.part", so that a target whose name is as long
// as the file system allows still has room beside it) and private (mode 0600) while written.
// commit() puts it on the disk and renames it over the target, with the mode the target would
// get from a program that wrote it in place: an existing target's own, otherwise 0666 less the
// umask. Until then the target stays as it was; destroyed uncommitted (a failure, a cancel),
// the file goes and nothing is left behind. A process that dies leaves its file: the next one
// made in that folder removes it. Every live file is locked for as long as it is ours, and what
// is left unlocked, owned by this user and private is a remnant.
//
// In place, the target itself is written: a file that someone else already holds to put in
// place whole (a batch run's private file, whose lock must stay on the very file) keeps its
// name, mode and lock. It is emptied when the first bytes are written (so that a failure or a
// cancel before them leaves it as it was), and commit() only puts its bytes on the disk.
//
// The file is written through write() (each write checked as it happens), stream() (a device
// for writers that ignore what a device answers), or by name by another writer (fileName(),
// the printer's PDF output). Failures raise WholeFile::Failure.
class VEN111_CORE_EXPORT WholeFile
{
public:
    enum class Mode {
        Replace, // a private file beside the target, renamed over it by commit()
        InPlace, // the target itself, which its owner puts in place
    };

    // Which step failed and why, in the system's words (strerror's, untranslated: see
    // core::systemReason); message() says it in Portuguese for whoever does not word it.
    class VEN111_CORE_EXPORT Failure : public Error
    {
    public:
        enum class Step {
            Create, // the file could not be made: the folder, a target that may not be written
            Write,  // the bytes could not be written (a full disk)
            Commit, // the file could not be put on the disk or in the target's place
        };
        Failure(Step step, QString path, QString reason);

        Step step() const noexcept { return m_step; }
        // The target (Write, Commit) or the folder that could not take the file (Create).
        const QString &path() const noexcept { return m_path; }
        // Empty when the system gave none.
        const QString &reason() const noexcept { return m_reason; }

    private:
        Step m_step;
        QString m_path;
        QString m_reason;
    };

    // Removes the remnants in the target's folder, then creates the file (in place: opens the
    // target). Raises Failure (Create) when the target is a folder, is a file
    // this user may not write, or its folder cannot take the file; nothing was written then.
    explicit WholeFile(const QString &targetPath, Mode mode = Mode::Replace);
    // Removes the file unless it was committed (in place: leaves it to its owner).
    ~WholeFile();

    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    const QString &targetPath() const;
    // The file being written: the private one beside the target, or in place the target.
    const QString &fileName() const;

    // Writes all of `data` at the file's position. Raises Failure (Write) at once.
    void write(const char *data, qint64 size);
    void write(const QByteArray &data) { write(data.constData(), data.size()); }

    // The file as a device for writers that ignore what a device answers (the PDF writer):
    // the bytes go through a bounded buffer, so memory does not grow with the document; the
    // first failure is kept, the rest of the document dropped, and flush() or commit() raise
    // it.
    QIODevice &stream();
    // Sends what stream() holds to the file; raises the first failure of any of its writes.
    void flush();
    // The file itself, for a step that works on what was written before commit() (a PDF's
    // bookmarks, appended to the finished document). Call flush() first.
    QFileDevice &file();

    // flush(), then puts the bytes on the disk and (Replace) renames the file over the target.
    // Raises Failure (Write, Commit); the target is then as it was. Call once.
    void commit();

    // Removes the remnants of processes that died in `folder`: files named as this class names
    // them, or as earlier versions did (".ven111-print-XXXXXX.pdf", and "TARGET.XXXXXX.part"
    // beside `targetName`), that this user owns, nobody else may read and no live file holds.
    // Returns how many went.
    static int removeRemnants(const QString &folder, const QString &targetName = QString());

    // The permission bits a new file gets from this process: 0666 less the umask.
    static unsigned newFileMode();

private:
    void begin();

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace core
