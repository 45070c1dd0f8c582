// SPDX-License-Identifier: MIT
#include "checksumvfs.h"

#include "sqliteerror.h"
#include "sqliteutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <sqlite3.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace server::checksumvfs {
namespace {

constexpr int checksumBytes = 8;
// The server's mark in the header's application id ("VEN1"): a file that has it carries page
// checksums even when its reserved-space byte says otherwise (that byte may be the damage).
constexpr quint32 applicationId = 0x56454E31;
constexpr char headerMagic[] = "SQLite format 3";

std::atomic<bool> g_verifying{true};
thread_local std::optional<Fault> t_fault;
thread_local FullDisk t_full = FullDisk::Unknown;

// Two running sums over the page's 32-bit words (little-endian), each feeding the other, as
// the write-ahead log's own frame checksum does: every bit of the page moves both.
void compute(const uchar *data, int size, uchar *out)
{
    quint32 s1 = 0, s2 = 0;
    int i = 0;
    for (; i + 8 <= size; i += 8) {
        s1 += qFromLittleEndian<quint32>(data + i) + s2;
        s2 += qFromLittleEndian<quint32>(data + i + 4) + s1;
    }
    if (i < size) { // the last few bytes, padded with zeros
        uchar tail[8] = {};
        std::memcpy(tail, data + i, size_t(size - i));
        s1 += qFromLittleEndian<quint32>(tail) + s2;
        s2 += qFromLittleEndian<quint32>(tail + 4) + s1;
    }
    qToLittleEndian(s1, out);
    qToLittleEndian(s2, out + 4);
}

// What a page's checksum covers: all of it but the checksum itself, and on the first page
// also not the file's 100-byte header, which SQLite checks by itself and which other tools
// rewrite (the log mode, the user version) without touching the pages' contents.
constexpr int headerBytes = 100;

void pageChecksum(const uchar *page, int size, sqlite3_int64 offset, uchar *out)
{
    const int from = offset == 0 ? headerBytes : 0;
    compute(page + from, size - checksumBytes - from, out);
}

bool isPageSize(int amount)
{
    return amount >= 512 && amount <= 65536 && (amount & (amount - 1)) == 0;
}

struct File
{
    sqlite3_file base; // pMethods: ours
    const char *name;
    bool database;  // the main database file, whose pages carry the checksums
    bool temporary; // a temporary file: a full disk there is the temporary folder's
    bool checksums; // the database's pages carry checksums (from its header, as last seen)
    // The file of the VFS below follows, at an aligned offset.
    sqlite3_file *below()
    {
        return reinterpret_cast<sqlite3_file *>(reinterpret_cast<char *>(this) + offset());
    }
    static constexpr size_t offset() { return (sizeof(File) + 15) & ~size_t(15); }
};

File *self(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file);
}

sqlite3_vfs *belowVfs(sqlite3_vfs *vfs)
{
    return static_cast<sqlite3_vfs *>(vfs->pAppData);
}

// What the header at the start of page 1 says about checksums.
void readHeader(File *f, const void *data, int amount, sqlite3_int64 offset)
{
    if (offset != 0 || amount < 100 || std::memcmp(data, headerMagic, sizeof headerMagic) != 0)
        return;
    const auto *h = static_cast<const uchar *>(data);
    f->checksums = h[20] == checksumBytes || qFromBigEndian<quint32>(h + 68) == applicationId;
}

int noteFull(File *f, int rc)
{
    if ((rc & 0xff) == SQLITE_FULL)
        t_full = f->temporary ? FullDisk::TemporaryFile : FullDisk::DatabaseFile;
    return rc;
}

int xClose(sqlite3_file *file)
{
    sqlite3_file *below = self(file)->below();
    return below->pMethods ? below->pMethods->xClose(below) : SQLITE_OK;
}

int xRead(sqlite3_file *file, void *data, int amount, sqlite3_int64 offset)
{
    File *f = self(file);
    const int rc = f->below()->pMethods->xRead(f->below(), data, amount, offset);
    if (rc != SQLITE_OK || !f->database)
        return rc;
    readHeader(f, data, amount, offset);
    if (!f->checksums || !isPageSize(amount) || offset % amount != 0 ||
        !g_verifying.load(std::memory_order_relaxed))
        return rc;
    const auto *page = static_cast<const uchar *>(data);
    uchar expected[checksumBytes];
    pageChecksum(page, amount, offset, expected);
    if (std::memcmp(expected, page + amount - checksumBytes, checksumBytes) == 0)
        return rc;
    t_fault = Fault{QString::fromUtf8(f->name ? f->name : ""), offset, amount};
    sqlite3_log(SQLITE_IOERR_DATA, "checksum fault at offset %lld of \"%s\"", offset, f->name);
    return SQLITE_IOERR_DATA;
}

int xWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    File *f = self(file);
    if (f->database) {
        readHeader(f, data, amount, offset);
        if (f->checksums && isPageSize(amount) && offset % amount == 0) {
            // A copy: the caller's buffer is its own (a page of the cache, the checkpoint's).
            thread_local uchar page[65536];
            std::memcpy(page, data, size_t(amount));
            pageChecksum(page, amount, offset, page + amount - checksumBytes);
            return noteFull(f, f->below()->pMethods->xWrite(f->below(), page, amount, offset));
        }
    }
    return noteFull(f, f->below()->pMethods->xWrite(f->below(), data, amount, offset));
}

int xTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    File *f = self(file);
    return noteFull(f, f->below()->pMethods->xTruncate(f->below(), size));
}

int xSync(sqlite3_file *file, int flags)
{
    File *f = self(file);
    return noteFull(f, f->below()->pMethods->xSync(f->below(), flags));
}

int xFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return self(file)->below()->pMethods->xFileSize(self(file)->below(), size);
}

int xLock(sqlite3_file *file, int lock)
{
    return self(file)->below()->pMethods->xLock(self(file)->below(), lock);
}

int xUnlock(sqlite3_file *file, int lock)
{
    return self(file)->below()->pMethods->xUnlock(self(file)->below(), lock);
}

int xCheckReservedLock(sqlite3_file *file, int *out)
{
    return self(file)->below()->pMethods->xCheckReservedLock(self(file)->below(), out);
}

int xFileControl(sqlite3_file *file, int op, void *arg)
{
    File *f = self(file);
    if (op == SQLITE_FCNTL_CKPT_START && f->database) {
        // A checkpoint writes the log's pages into the file in the order of their numbers:
        // whether they get checksums is what the file's header says now (another session may
        // have added them since this one last read it), or what page 1, first of them, says.
        uchar header[headerBytes];
        if (f->below()->pMethods->xRead(f->below(), header, headerBytes, 0) == SQLITE_OK)
            readHeader(f, header, headerBytes, 0);
    }
    const int rc = f->below()->pMethods->xFileControl(f->below(), op, arg);
    if (op == SQLITE_FCNTL_SIZE_HINT)
        noteFull(f, rc);
    return rc;
}

int xSectorSize(sqlite3_file *file)
{
    return self(file)->below()->pMethods->xSectorSize(self(file)->below());
}

int xDeviceCharacteristics(sqlite3_file *file)
{
    return self(file)->below()->pMethods->xDeviceCharacteristics(self(file)->below());
}

int xShmMap(sqlite3_file *file, int page, int size, int extend, void volatile **out)
{
    File *f = self(file);
    return noteFull(f, f->below()->pMethods->xShmMap(f->below(), page, size, extend, out));
}

int xShmLock(sqlite3_file *file, int offset, int n, int flags)
{
    return self(file)->below()->pMethods->xShmLock(self(file)->below(), offset, n, flags);
}

void xShmBarrier(sqlite3_file *file)
{
    self(file)->below()->pMethods->xShmBarrier(self(file)->below());
}

int xShmUnmap(sqlite3_file *file, int deleteFlag)
{
    return self(file)->below()->pMethods->xShmUnmap(self(file)->below(), deleteFlag);
}

int xFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **out)
{
    File *f = self(file);
    // Pages mapped into memory would bypass the check: SQLite reads them instead.
    if (f->database) {
        *out = nullptr;
        return SQLITE_OK;
    }
    return f->below()->pMethods->xFetch(f->below(), offset, amount, out);
}

int xUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *page)
{
    return self(file)->below()->pMethods->xUnfetch(self(file)->below(), offset, page);
}

const sqlite3_io_methods methods = {
    3,
    xClose,
    xRead,
    xWrite,
    xTruncate,
    xSync,
    xFileSize,
    xLock,
    xUnlock,
    xCheckReservedLock,
    xFileControl,
    xSectorSize,
    xDeviceCharacteristics,
    xShmMap,
    xShmLock,
    xShmBarrier,
    xShmUnmap,
    xFetch,
    xUnfetch,
};

int xOpen(sqlite3_vfs *vfs, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    File *f = self(file);
    f->base.pMethods = nullptr;
    f->name = name;
    f->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    f->temporary = !name || (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                                      SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TRANSIENT_DB)) != 0;
    f->checksums = false;
    sqlite3_file *below = f->below();
    below->pMethods = nullptr;
    const int rc = belowVfs(vfs)->xOpen(belowVfs(vfs), name, below, flags, outFlags);
    if (rc == SQLITE_OK)
        f->base.pMethods = &methods;
    else if (below->pMethods)
        below->pMethods->xClose(below);
    return rc;
}

int xDelete(sqlite3_vfs *vfs, const char *name, int syncDir)
{
    return belowVfs(vfs)->xDelete(belowVfs(vfs), name, syncDir);
}

int xAccess(sqlite3_vfs *vfs, const char *name, int flags, int *out)
{
    return belowVfs(vfs)->xAccess(belowVfs(vfs), name, flags, out);
}

int xFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    return belowVfs(vfs)->xFullPathname(belowVfs(vfs), name, size, out);
}

void *xDlOpen(sqlite3_vfs *vfs, const char *name)
{
    return belowVfs(vfs)->xDlOpen(belowVfs(vfs), name);
}

void xDlError(sqlite3_vfs *vfs, int size, char *out)
{
    belowVfs(vfs)->xDlError(belowVfs(vfs), size, out);
}

void (*xDlSym(sqlite3_vfs *vfs, void *handle, const char *symbol))(void)
{
    return belowVfs(vfs)->xDlSym(belowVfs(vfs), handle, symbol);
}

void xDlClose(sqlite3_vfs *vfs, void *handle)
{
    belowVfs(vfs)->xDlClose(belowVfs(vfs), handle);
}

int xRandomness(sqlite3_vfs *vfs, int size, char *out)
{
    return belowVfs(vfs)->xRandomness(belowVfs(vfs), size, out);
}

int xSleep(sqlite3_vfs *vfs, int microseconds)
{
    return belowVfs(vfs)->xSleep(belowVfs(vfs), microseconds);
}

int xCurrentTime(sqlite3_vfs *vfs, double *out)
{
    return belowVfs(vfs)->xCurrentTime(belowVfs(vfs), out);
}

int xGetLastError(sqlite3_vfs *vfs, int size, char *out)
{
    return belowVfs(vfs)->xGetLastError(belowVfs(vfs), size, out);
}

int xCurrentTimeInt64(sqlite3_vfs *vfs, sqlite3_int64 *out)
{
    return belowVfs(vfs)->xCurrentTimeInt64(belowVfs(vfs), out);
}

int xSetSystemCall(sqlite3_vfs *vfs, const char *name, sqlite3_syscall_ptr call)
{
    return belowVfs(vfs)->xSetSystemCall(belowVfs(vfs), name, call);
}

sqlite3_syscall_ptr xGetSystemCall(sqlite3_vfs *vfs, const char *name)
{
    return belowVfs(vfs)->xGetSystemCall(belowVfs(vfs), name);
}

const char *xNextSystemCall(sqlite3_vfs *vfs, const char *name)
{
    return belowVfs(vfs)->xNextSystemCall(belowVfs(vfs), name);
}

constexpr char vfsName[] = "ven111-checksum";

} // namespace

const char *name()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        sqlite3_vfs *below = sqlite3_vfs_find(nullptr);
        // Never freed: SQLite keeps the pointer for as long as the process runs.
        auto *vfs = new sqlite3_vfs{};
        vfs->iVersion = below->iVersion < 3 ? below->iVersion : 3;
        vfs->szOsFile = int(File::offset()) + below->szOsFile;
        vfs->mxPathname = below->mxPathname;
        vfs->zName = vfsName;
        vfs->pAppData = below;
        vfs->xOpen = xOpen;
        vfs->xDelete = xDelete;
        vfs->xAccess = xAccess;
        vfs->xFullPathname = xFullPathname;
        vfs->xDlOpen = xDlOpen;
        vfs->xDlError = xDlError;
        vfs->xDlSym = xDlSym;
        vfs->xDlClose = xDlClose;
        vfs->xRandomness = xRandomness;
        vfs->xSleep = xSleep;
        vfs->xCurrentTime = xCurrentTime;
        vfs->xGetLastError = xGetLastError;
        vfs->xCurrentTimeInt64 = xCurrentTimeInt64;
        vfs->xSetSystemCall = xSetSystemCall;
        vfs->xGetSystemCall = xGetSystemCall;
        vfs->xNextSystemCall = xNextSystemCall;
        sqlite3_vfs_register(vfs, 0);
    });
    return vfsName;
}

namespace {

// The bytes the file reserves on each page (-1 asks without changing it).
int reservedBytes(sqlite3 *db)
{
    int reserved = -1;
    sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserved);
    return reserved;
}

} // namespace

bool hasChecksums(sqlite3 *db)
{
    const QStringList values = sqliteutil::queryStrings(db, QStringLiteral("PRAGMA main.application_id"));
    return reservedBytes(db) == checksumBytes && values.value(0).toLongLong() == qint64(applicationId);
}

void prepareNewFile(sqlite3 *db)
{
    int reserve = checksumBytes;
    const int rc = sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    if (rc != SQLITE_OK)
        throw sqliteError(db, rc);
    sqliteutil::exec(db, QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
}

void addChecksums(sqlite3 *db)
{
    if (hasChecksums(db))
        return;
    if (const int reserved = reservedBytes(db); reserved > checksumBytes)
        throw db::DatabaseError(
            QStringLiteral("The database file reserves %1 bytes of every page for another use, which leaves "
                           "no room for page checksums.")
                .arg(reserved));
    prepareNewFile(db);
    // VACUUM lays every page out anew with the reserved bytes, and writes the application id
    // with them: until it commits, the file is as it was.
    sqliteutil::exec(db, "VACUUM");
    // The pages reach the database file, and get their checksums, when the log is copied
    // into it.
    sqliteutil::exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
}

void setVerifying(bool verifying)
{
    g_verifying = verifying;
}

std::optional<Fault> lastChecksumFault()
{
    return t_fault;
}

QString faultText(const std::optional<Fault> &fault)
{
    const QString page = fault && fault->pageSize > 0
                             ? QStringLiteral("page %1").arg(fault->offset / fault->pageSize + 1)
                             : QStringLiteral("a page");
    return page + QStringLiteral(" does not hold what was written to it (its checksum fails)");
}

FullDisk lastFullDisk()
{
    return t_full;
}

void clearLastFailure()
{
    t_fault.reset();
    t_full = FullDisk::Unknown;
}

QString temporaryFolder()
{
    if (sqlite3_temp_directory)
        return QString::fromUtf8(sqlite3_temp_directory);
    QStringList candidates;
    for (const char *variable : {"SQLITE_TMPDIR", "TMPDIR"})
        if (const QByteArray value = qgetenv(variable); !value.isEmpty())
            candidates << QFile::decodeName(value);
    candidates << QStringLiteral("/var/tmp") << QStringLiteral("/usr/tmp") << QStringLiteral("/tmp")
               << QStringLiteral(".");
    for (const QString &folder : candidates) {
        const QByteArray path = QFile::encodeName(folder);
        if (QFileInfo(folder).isDir() && ::access(path.constData(), W_OK | X_OK) == 0)
            return folder == QLatin1String(".") ? QDir::currentPath() : folder;
    }
    return QDir::tempPath();
}

} // namespace server::checksumvfs
