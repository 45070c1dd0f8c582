// SPDX-License-Identifier: MIT
// A full temporary folder is reported as the temporary folder, with what to do, and a full
// disk under the database as the disk that holds the database. The disk fills up under a VFS
// of this test's, which the server's own sits on: it answers SQLITE_FULL, as the system's VFS
// does when a write finds no space, for the kind of file the row names.
#include "serverfixture.h"

#include "db/databaseerror.h"
#include "sqlite/checksumvfs.h"

#include <QMutex>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <map>
#include <memory>

namespace {

enum class Full { Nothing, TemporaryFiles, DatabaseFiles };
std::atomic<Full> g_full{Full::Nothing};
std::atomic<int> g_temporaryWrites{0}; // how many writes temporary files were asked

sqlite3_vfs *g_system = nullptr;

// The system's file comes first, so that its own methods take ours as theirs; after it, the
// system's methods for it and whether it is a temporary file.
struct Trailer
{
    const sqlite3_io_methods *system;
    bool temporary;
};

Trailer &trailer(sqlite3_file *file)
{
    return *reinterpret_cast<Trailer *>(reinterpret_cast<char *>(file) + g_system->szOsFile);
}

int fillingWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    const Full full = g_full.load();
    const Trailer &t = trailer(file);
    if (t.temporary)
        ++g_temporaryWrites;
    if ((full == Full::TemporaryFiles && t.temporary) || (full == Full::DatabaseFiles && !t.temporary))
        return SQLITE_FULL;
    return t.system->xWrite(file, data, amount, offset);
}

// The system's methods with our xWrite, one table for each of the system's (files of
// different kinds have different ones).
const sqlite3_io_methods *fillingMethods(const sqlite3_io_methods *system)
{
    static QMutex mutex;
    static std::map<const sqlite3_io_methods *, std::unique_ptr<sqlite3_io_methods>> tables;
    QMutexLocker lock(&mutex);
    auto &table = tables[system];
    if (!table) {
        table = std::make_unique<sqlite3_io_methods>(*system);
        table->xWrite = fillingWrite;
    }
    return table.get();
}

int fillingOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    const int rc = g_system->xOpen(g_system, name, file, flags, outFlags);
    if (rc != SQLITE_OK || !file->pMethods)
        return rc;
    trailer(file) = {file->pMethods,
                     !name || (flags & (SQLITE_OPEN_TEMP_DB | SQLITE_OPEN_TEMP_JOURNAL |
                                        SQLITE_OPEN_SUBJOURNAL | SQLITE_OPEN_TRANSIENT_DB)) != 0};
    file->pMethods = fillingMethods(file->pMethods);
    return rc;
}

} // namespace

class tst_TemporaryFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void fullDisk_data();
    void fullDisk();

private:
    std::unique_ptr<ServerFixture> m_fixture;
};

void tst_TemporaryFolder::initTestCase()
{
    // Below the server's VFS, which wraps whatever is the default when it is first used.
    sqlite3_initialize();
    g_system = sqlite3_vfs_find(nullptr);
    static sqlite3_vfs vfs = *g_system;
    vfs.zName = "tst-filling";
    vfs.szOsFile = g_system->szOsFile + int(sizeof(Trailer));
    vfs.xOpen = fillingOpen;
    QCOMPARE(sqlite3_vfs_register(&vfs, 1), SQLITE_OK);
    m_fixture = std::make_unique<ServerFixture>();
    auto admin = m_fixture->adminEmbedded();
    for (int i = 1; i <= 200; ++i)
        admin->execute(QStringLiteral("insert into kavra_fis.empresa (codigo_empresa, razao_social) values "
                                      "(%1, rpad('E', 90, 'x'))")
                           .arg(i),
                       {});
}

void tst_TemporaryFolder::init()
{
    g_full = Full::Nothing;
}

void tst_TemporaryFolder::fullDisk_data()
{
    QTest::addColumn<int>("full");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    // 40,000 rows of the session's IN-clause list: more than the session keeps in memory.
    QTest::newRow("the temporary folder")
        << int(Full::TemporaryFiles)
        << "insert into kavra.clausula_in (chave, caracter) select 10, a.razao_social || b.razao_social "
           "from kavra_fis.empresa a, kavra_fis.empresa b"
        << 1652 << "the temporary folder \"" + server::checksumvfs::temporaryFolder() + "\" is full";
    QTest::newRow("a sort that does not fit in memory")
        << int(Full::TemporaryFiles)
        << "insert into kavra.clausula_in (chave, caracter) select 10, x from (select a.razao_social || "
           "b.razao_social x from kavra_fis.empresa a, kavra_fis.empresa b order by 1 desc)"
        << 1652 << "set TMPDIR to a folder with room";
    QTest::newRow("the disk that holds the database")
        << int(Full::DatabaseFiles)
        << "update kavra_fis.empresa set razao_social = rpad('F', 90, 'y') where codigo_empresa <= 100"
        << 1653 << "the disk that holds the database is full";
}

void tst_TemporaryFolder::fullDisk()
{
    QFETCH(int, full);
    QFETCH(QString, statement);
    QFETCH(int, code);
    QFETCH(QString, says);
    auto session = m_fixture->connectEmbedded();
    const QString state =
        QStringLiteral("select (select count(*) from kavra.clausula_in) || '/' || (select "
                       "count(*) from kavra_fis.empresa where razao_social like 'F%') from dual");
    QCOMPARE(rowsText(session->execute(state, {})), QStringLiteral("0/0"));

    g_temporaryWrites = 0;
    g_full = Full(full);
    int got = 0;
    QString message;
    try {
        session->execute(statement, {});
    } catch (const db::DatabaseError &e) {
        got = e.code();
        message = e.message();
    }
    g_full = Full::Nothing;
    QCOMPARE(got, code);
    QVERIFY2(message.contains(says), qPrintable(message));
    if (code == 1652) {
        QVERIFY(g_temporaryWrites > 0); // the statement did need the temporary folder
        QVERIFY2(!message.contains(QStringLiteral("database")), qPrintable(message));
    }

    // Nothing of the statement stays, and the session goes on once there is room.
    QCOMPARE(rowsText(session->execute(state, {})), QStringLiteral("0/0"));
    session->execute(statement, {});
    session->execute(QStringLiteral("delete kavra.clausula_in"), {});
    m_fixture->adminEmbedded()->execute(
        QStringLiteral("update kavra_fis.empresa set razao_social = rpad('E', 90, 'x')"), {});
}

QTEST_MAIN(tst_TemporaryFolder)
#include "tst_temporaryfolder.moc"
