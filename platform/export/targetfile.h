// SPDX-License-Identifier: MIT
#pragma once

#include <QSaveFile>
#include <QString>

namespace exporting {

// The file an export writes, replaced only by a complete one. The bytes go to a temporary
// file beside the target that commit() renames over it; a failure anywhere leaves the target
// as it was and removes the temporary file. Writes are unbuffered: QSaveFile loses the error
// of a buffered flush (a full disk then commits an empty or cut file), so every write is
// checked as it happens. Failures raise ExportError with a message for the user.
class TargetFile
{
public:
    // Raises ExportError (TargetFolder) when the path names no file, its folder is missing,
    // or the folder cannot take a new file; nothing has been written then.
    explicit TargetFile(const QString &targetPath);

    void write(const char *data, qint64 size); // ExportError (WriteFailed)
    void write(const QByteArray &data) { write(data.constData(), data.size()); }
    // Puts the written bytes in place of the target. Call once.
    void commit(); // ExportError (WriteFailed)

    const QString &targetPath() const { return m_targetPath; }
    // The temporary file itself, for a step that works on what was written before commit()
    // (a PDF's bookmarks, appended to the finished document).
    QFileDevice &device() { return m_file; }

private:
    QString m_targetPath;
    QSaveFile m_file;
};

} // namespace exporting
