// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

struct sqlite3;

namespace server::checksumvfs {

// Every file of the embedded server is opened through one VFS shim over the system's default.
//
// Page checksums. A database file made with them reserves the last 8 bytes of every page for
// a checksum of the rest of the page (SQLite's "reserved space", header byte 20), and carries
// the server's application id in its header. The shim writes the checksum of each page it
// writes to the database file and checks it on each page it reads from there, so a page
// damaged on the disk (a flipped bit, a torn or misdirected write) fails its read with
// SQLITE_IOERR_DATA instead of handing SQLite figures that are not the ones written. Pages in
// the write-ahead log are protected by the log's own checksums, which SQLite checks when it
// replays the log after a crash, and get their page checksum when they are copied into the
// database file. A file made without checksums (before this version) opens and works as
// before, unchecked, until addChecksums() rewrites it.
//
// Where a write found the disk full. The shim notes whether the file that could not take a
// write was the database's own (the file and its log) or a temporary file (sorts, the
// session's private tables), so that the message names the folder that is full.

// The shim's name for sqlite3_open_v2(); registered on first use.
const char *name();

// Whether the database file open on `db` ("main") carries page checksums.
bool hasChecksums(sqlite3 *db);

// Makes a database file without checksums carry them: reserves the bytes on every page and
// rewrites the whole file (VACUUM), in one transaction that either completes or leaves the file
// as it was. Needs the file to itself: fails with SQLITE_BUSY while another session has it open.
// Raises db::DatabaseError.
void addChecksums(sqlite3 *db);

// Sets up a new, empty database file on `db` to carry checksums; before anything is written.
void prepareNewFile(sqlite3 *db);

// The page that last failed its checksum on this thread.
struct Fault
{
    QString file;
    qint64 offset = 0;
    int pageSize = 0;
};
std::optional<Fault> lastChecksumFault();
// What a damaged-file message says of the fault: "page 12 does not hold what was written to it
// (its checksum fails)".
QString faultText(const std::optional<Fault> &fault);

// Where the last write that found the disk full on this thread was going.
enum class FullDisk { Unknown, DatabaseFile, TemporaryFile };
FullDisk lastFullDisk();
// Forgets both, before a statement runs.
void clearLastFailure();

// Whether reads check the pages' checksums (on unless turned off). Writes always keep them. For
// the statement benchmark, which measures what the checks cost against the same file unchecked.
void setVerifying(bool verifying);

// The folder SQLite puts its temporary files in, found as SQLite looks for it: SQLITE_TMPDIR,
// TMPDIR, /var/tmp, /usr/tmp, /tmp, the current folder.
QString temporaryFolder();

} // namespace server::checksumvfs
