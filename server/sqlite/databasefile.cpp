// SPDX-License-Identifier: MIT
#include "databasefile.h"

#include "checksumvfs.h"
#include "front/oraerror.h"
#include "sqliteutil.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

#include <atomic>
#include <limits>

#include <sys/stat.h>

namespace server::databasefile {
namespace {

std::atomic<int> lockWait{10000};

// The SQLite file format: a 100-byte header at the start of the first page.
constexpr qint64 headerSize = 100;
constexpr char magic[] = "SQLite format 3"; // followed by a NUL byte
constexpr int walFormat = 2;                // byte 18: 1 rollback journal, 2 write-ahead log
constexpr qint64 walHeaderSize = 32;        // a log of this size or less holds no frame
// Every session of a database in write-ahead-log mode holds a read lock on this byte of the
// shared-memory index ("-shm") while it has the database open (the file format's
// "dead man switch"), and lets go when it closes or its process dies.
constexpr qint64 shmLiveByte = 128;

QString restoreAdvice(const QString &file)
{
    return QStringLiteral("restore it from the last backup copy (with every program that uses it "
                          "closed, copy the backup over \"%1\" and delete \"%1-wal\" and \"%1-shm\"), "
                          "or create a new database with: erpdb init FILE")
        .arg(file);
}

db::DatabaseError truncatedError(const QString &file, const QString &what)
{
    return oracleError(27047, QStringLiteral("unable to read the header block of file (the database file "
                                             "\"%1\" %2: it was cut short, by an interrupted copy or a "
                                             "full disk for instance; %3)")
                                  .arg(file, what, restoreAdvice(file)));
}

db::DatabaseError notDatabaseError(const QString &file)
{
    return oracleError(27048,
                       QStringLiteral("file header information is invalid (\"%1\" is not an ERP database "
                                      "file; check the name given, or create a database with: erpdb init "
                                      "FILE)")
                           .arg(file));
}

bool isWalFile(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(18))
        return false;
    const QByteArray version = f.read(1);
    return !version.isEmpty() && version.at(0) == walFormat;
}

// Whether some session (of any process, this one included) holds a lock on the live byte of
// the shared-memory index. Read from the kernel's list of locks, because probing the file
// with a lock of our own would need a descriptor of it, and closing that descriptor drops
// every lock this process's own sessions hold on the file.
bool sharedMemoryInUse(const QString &shmFile, bool &known)
{
    known = false;
    struct stat info;
    if (::stat(QFile::encodeName(shmFile).constData(), &info) != 0) {
        known = true; // no index: nobody has the database open
        return false;
    }
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    known = true;
    // "1: POSIX  ADVISORY  READ 656 fe:00:10956106 128 128": type, ..., device:inode, then the
    // range; a waiting request has "->" before its type.
    const QByteArray inode = ':' + QByteArray::number(quint64(info.st_ino));
    for (const QByteArray &line : locks.readAll().split('\n')) {
        QList<QByteArray> fields = line.simplified().split(' ');
        fields.removeAll(QByteArrayLiteral("->"));
        if (fields.size() < 8 || (fields[1] != "POSIX" && fields[1] != "OFDLCK") ||
            !fields[5].endsWith(inode))
            continue;
        bool okStart = false, okEnd = fields[7] == "EOF";
        const qint64 start = fields[6].toLongLong(&okStart);
        const qint64 end = okEnd ? std::numeric_limits<qint64>::max() : fields[7].toLongLong(&okEnd);
        if (okStart && okEnd && start <= shmLiveByte && shmLiveByte <= end)
            return true;
    }
    return false;
}

} // namespace

void checkShape(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return; // SQLite says why when it opens the file
    const qint64 size = f.size();
    if (size == 0)
        throw truncatedError(file, QStringLiteral("is empty"));
    const QByteArray header = f.read(headerSize);
    const QByteArray expected(magic, sizeof magic); // with its NUL byte
    if (!expected.startsWith(header.left(expected.size())))
        throw notDatabaseError(file);
    if (header.size() < headerSize)
        throw truncatedError(file, QStringLiteral("holds only %1 bytes").arg(size));
    const auto *h = reinterpret_cast<const uchar *>(header.constData());
    const quint32 pageSizeField = qFromBigEndian<quint16>(h + 16);
    const qint64 pageSize = pageSizeField == 1 ? 65536 : pageSizeField;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0)
        throw notDatabaseError(file);
    if (size % pageSize != 0)
        throw truncatedError(
            file, QStringLiteral("ends inside a page (%1 bytes, pages of %2)").arg(size).arg(pageSize));
    // The page count in the header holds when it was written with the change counter it
    // carries. A log with frames may still hold pages of a checkpoint that a crash stopped
    // halfway: then the file can be shorter than its header until the log is replayed.
    const quint32 pages = qFromBigEndian<quint32>(h + 28);
    const bool countValid = pages != 0 && qFromBigEndian<quint32>(h + 24) == qFromBigEndian<quint32>(h + 92);
    const QFileInfo wal(file + QStringLiteral("-wal"));
    if (countValid && (!wal.exists() || wal.size() <= walHeaderSize) && size < qint64(pages) * pageSize)
        throw truncatedError(file,
                             QStringLiteral("holds %1 bytes, but its header counts %2 pages of %3 bytes")
                                 .arg(size)
                                 .arg(pages)
                                 .arg(pageSize));
}

bool closedCleanly(const QString &file)
{
    const QFileInfo wal(file + QStringLiteral("-wal"));
    if (!wal.exists() || wal.size() <= walHeaderSize)
        return true;
    bool known = false;
    const bool inUse = sharedMemoryInUse(file + QStringLiteral("-shm"), known);
    return !known || inUse;
}

QString integrityFault(sqlite3 *db, bool thorough)
{
    checksumvfs::clearLastFailure();
    const QStringList rows = sqliteutil::queryStrings(
        db, thorough ? QStringLiteral("PRAGMA integrity_check(1)") : QStringLiteral("PRAGMA quick_check(1)"));
    const QString first = rows.value(0);
    if (first == QLatin1String("ok"))
        return QString();
    // The check reports a page it could not read in SQLite's words; the checksum says why.
    if (const auto fault = checksumvfs::lastChecksumFault())
        return checksumvfs::faultText(fault);
    return first;
}

db::DatabaseError damagedError(const QString &file, const QString &fault)
{
    return oracleError(1578, QStringLiteral("ORACLE data block corrupted (the database file \"%1\" is "
                                            "damaged: %2; %3)")
                                 .arg(file, fault, restoreAdvice(file)));
}

db::DatabaseError openError(const QString &file, int rc, const QString &sqliteMessage)
{
    if (rc == SQLITE_IOERR_DATA)
        return damagedError(file, checksumvfs::faultText(checksumvfs::lastChecksumFault()));
    switch (rc & 0xff) {
    case SQLITE_BUSY:
        // In write-ahead-log mode a writer never keeps a session from reading: only a program
        // that holds the file exclusively does (or one that died, while its log is replayed).
        if (isWalFile(file))
            return oracleError(4021, QStringLiteral("timeout occurred while waiting to lock object (another "
                                                    "program keeps the database \"%1\" locked for itself; "
                                                    "close it, a database tool left open for instance, and "
                                                    "try again)")
                                         .arg(file));
        return oracleError(54, QStringLiteral("resource busy and acquire with NOWAIT specified or timeout "
                                              "expired (another program is writing to the database \"%1\" "
                                              "and did not finish within %2 seconds; try again in a moment)")
                                   .arg(file)
                                   .arg(lockWaitMilliseconds() / 1000.0));
    case SQLITE_LOCKED:
        return oracleError(4021,
                           QStringLiteral("timeout occurred while waiting to lock object (the database "
                                          "\"%1\" is locked by another session of this program; close it "
                                          "and try again)")
                               .arg(file));
    case SQLITE_NOTADB:
        return notDatabaseError(file);
    case SQLITE_CORRUPT:
        return damagedError(file, sqliteMessage);
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return readOnlyError(file);
    default:
        return oracleError(12154,
                           QStringLiteral("TNS:could not resolve the connect identifier specified (%1: %2)")
                               .arg(file, sqliteMessage));
    }
}

db::DatabaseError readOnlyError(const QString &file)
{
    return oracleError(16000, QStringLiteral("database open for read-only access (this user cannot write the "
                                             "database file \"%1\" or its folder, and the server writes to "
                                             "both: give this user write permission on them, or copy the "
                                             "database to a folder of its own)")
                                  .arg(file));
}

db::DatabaseError versionError(const QString &file, int version, int expected)
{
    const QString what = version == 0
                             ? QStringLiteral("\"%1\" is a database, but not an ERP database").arg(file)
                             : QStringLiteral("\"%1\" is an ERP database of version %2, and this server "
                                              "opens version %3")
                                   .arg(file)
                                   .arg(version)
                                   .arg(expected);
    return oracleError(201, QStringLiteral("control file version incompatible with ORACLE version (%1; "
                                           "create a database of this version with: erpdb init FILE)")
                                .arg(what));
}

int lockWaitMilliseconds()
{
    return lockWait.load();
}

void setLockWaitMilliseconds(int milliseconds)
{
    lockWait.store(milliseconds);
}

} // namespace server::databasefile
