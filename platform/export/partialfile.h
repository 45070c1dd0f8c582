// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace exporting {

// A file that something else writes by name (the printer's PDF output), beside its target and
// put in the target's place only once the caller has seen it complete. Until then it is
// private: mode 0600, and a short name of its own (".ven111-XXXXXX.part"), so that a target
// whose name is as long as the file system allows still has room beside it.
//
// A run that dies (killed, power lost) leaves its file behind. The next one in that folder
// removes it: every live run holds a lock on its file, and what is left unlocked, owned by
// this user and private is a remnant. Failures raise ExportError with a message for the user.
class PartialFile
{
public:
    // Removes the remnants in the target's folder, then creates the file. Raises ExportError
    // (TargetFolder) when the folder cannot take it.
    explicit PartialFile(const QString &targetPath);
    // Removes the file unless it was committed.
    ~PartialFile();

    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    const QString &fileName() const { return m_fileName; }

    // Renames the file over the target with the mode the target would get from a program
    // that wrote it in place: an existing target's own mode, otherwise 0666 less the umask.
    // Call once. Raises ExportError (WriteFailed).
    void commit();

    // Removes the remnants of runs that died in `folder`: files named as this class names
    // them, or as earlier versions did beside `targetName` ("TARGET.XXXXXX.part"), that this
    // user owns, nobody else may read and no live run holds. Returns how many went.
    static int removeRemnants(const QString &folder, const QString &targetName = QString());

private:
    QString m_targetPath;
    QString m_fileName;
    int m_descriptor = -1; // open, and locked, for as long as the file is ours
    bool m_committed = false;
};

// The permission bits a new file gets from this process: 0666 less the umask.
unsigned newFileMode();

} // namespace exporting
