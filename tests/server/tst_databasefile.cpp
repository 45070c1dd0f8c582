// SPDX-License-Identifier: MIT
// Opening a session on a database file that cannot be used: each reason gets its own error,
// and a file left behind by a program that died is checked before it is used.
#include "serverfixture.h"

#include "sqlite/checksumvfs.h"
#include "sqlite/databasefile.h"
#include "sqlite/functions.h"
#include "sqlite/schema.h"
#include "sqlite/sessionstate.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <sqlite3.h>

#include <sys/stat.h>
#include <unistd.h>

class tst_DatabaseFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refused_data();
    void refused();
    void readOnly();
    void heldByAnotherProgram_data();
    void heldByAnotherProgram();
    void leftByAProgramThatDied();
    void damageLeftByAProgramThatDied();
    void damageFoundWhenAsked_data();
    void damageFoundWhenAsked();
    void newFilesHavePageChecksums();
    void damagedPageNeverGivesFigures_data();
    void damagedPageNeverGivesFigures();
    void olderFilesOpenAndUpgrade();

private:
    // A database of the fixture's schema with some rows, closed cleanly, copied to `file`.
    void copyOfDatabase(const QString &file) const;
    // The same, as the server made files before page checksums.
    void olderDatabase(const QString &file) const;

    ServerFixture m_fixture;
    QTemporaryDir m_dir;
    int m_lockWait = 0;
};

namespace {

constexpr qint64 pageSize = 4096; // SQLite's default, which the server keeps

int openCode(const QString &file, QString *message = nullptr)
{
    try {
        server::EmbeddedConnection::open(file, QStringLiteral("ana"));
    } catch (const db::DatabaseError &e) {
        if (message)
            *message = e.message();
        return e.code();
    }
    return 0;
}

QByteArray readAll(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

int rootPage(const QString &file, const char *index)
{
    auto admin = server::EmbeddedConnection::openAdministrator(file);
    return rowsText(admin->execute(QStringLiteral("select rootpage from sqlite_master where name = '%1'")
                                       .arg(QLatin1String(index)),
                                   {}))
        .toInt();
}

// The sqlite3 shell, holding whatever its commands took until it is stopped.
class Shell
{
public:
    bool start(const QString &file, const QByteArray &commands)
    {
        const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
        if (shell.isEmpty())
            return false;
        m_process.start(shell, {file});
        m_process.write(commands + "\n.print ready\n");
        while (!m_process.readAllStandardOutput().contains("ready"))
            if (!m_process.waitForReadyRead(10000))
                return false;
        return true;
    }
    ~Shell()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

} // namespace

void tst_DatabaseFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Lock waits of a tenth of a second keep the refused cases short.
    m_lockWait = server::databasefile::lockWaitMilliseconds();
    server::databasefile::setLockWaitMilliseconds(100);
    auto admin = m_fixture.admin();
    QStringList rows;
    for (int i = 1; i <= 40; ++i)
        rows << QStringLiteral("insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, "
                               "descricao) values (%1, 'T%2', 'Equipe %1')")
                    .arg(i)
                    .arg(i, 3, 10, QLatin1Char('0'));
    ServerFixture::run(*admin, rows);
}

void tst_DatabaseFile::cleanupTestCase()
{
    server::databasefile::setLockWaitMilliseconds(m_lockWait);
}

void tst_DatabaseFile::copyOfDatabase(const QString &file) const
{
    QFile::remove(file);
    QVERIFY(QFile::copy(m_fixture.file(), file));
}

void tst_DatabaseFile::olderDatabase(const QString &file) const
{
    QFile::remove(file);
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    {
        server::SessionState state; // the conversion triggers call the Oracle functions
        server::registerOracleFunctions(db, &state);
        QCOMPARE(sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
        server::createSchema(db);
    }
    sqlite3_close(db);
    auto admin = server::EmbeddedConnection::openAdministrator(file);
    for (int i = 1; i <= 40; ++i)
        admin->execute(
            QStringLiteral("insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, "
                           "descricao) values (%1, 'T%2', 'Equipe %1')")
                .arg(i)
                .arg(i, 3, 10, QLatin1Char('0')),
            {});
}

void tst_DatabaseFile::refused_data()
{
    QTest::addColumn<QString>("spoil"); // what is done to a good database file
    QTest::addColumn<int>("code");
    QTest::newRow("no such file") << "remove" << 12154;
    QTest::newRow("an empty file is cut short") << "empty" << 27047;
    QTest::newRow("a file that ends inside a page is cut short") << "mid-page" << 27047;
    QTest::newRow("a file shorter than its header counts is cut short") << "last page" << 27047;
    QTest::newRow("a text file is no database") << "text" << 27048;
    QTest::newRow("a database of another program is no ERP database") << "foreign" << 201;
    QTest::newRow("an ERP database of another version") << "version" << 201;
}

void tst_DatabaseFile::refused()
{
    QFETCH(QString, spoil);
    QFETCH(int, code);
    const QString file = m_dir.filePath(QStringLiteral("refused.db"));
    copyOfDatabase(file);
    const QByteArray good = readAll(file);
    QVERIFY(good.size() > 2 * pageSize);
    if (spoil == QLatin1String("remove")) {
        QFile::remove(file);
    } else if (spoil == QLatin1String("empty")) {
        writeAll(file, {});
    } else if (spoil == QLatin1String("mid-page")) {
        writeAll(file, good.left(good.size() - 100));
    } else if (spoil == QLatin1String("last page")) {
        writeAll(file, good.left(good.size() - pageSize));
    } else if (spoil == QLatin1String("text")) {
        writeAll(file, QByteArray("codigo;nome\n1;Um\n").repeated(500));
    } else if (spoil == QLatin1String("foreign")) {
        QFile::remove(file);
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "create table t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    } else if (spoil == QLatin1String("version")) {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    const QByteArray before = readAll(file);
    QString message;
    QCOMPARE(openCode(file, &message), code);
    QVERIFY2(message.contains(file), qPrintable(message));
    QCOMPARE(readAll(file), before); // looked at, never changed
}

// Root writes whatever the permissions say; in a user namespace without a mapping it is bound
// by them like anyone else, so there the session is opened by erpdb.
void tst_DatabaseFile::readOnly()
{
    const QString file = m_dir.filePath(QStringLiteral("readonly.db"));
    copyOfDatabase(file);
    QVERIFY(QFile::setPermissions(file,
                                  QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    if (::geteuid() != 0) {
        QString message;
        QCOMPARE(openCode(file, &message), 16000);
        QVERIFY2(message.contains(QStringLiteral("write permission")), qPrintable(message));
        return;
    }
    // The folder must let the unmapped user in (a temporary folder is its owner's alone).
    QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
    QProcess erpdb;
    erpdb.start(QStringLiteral("unshare"),
                {QStringLiteral("-U"), QStringLiteral(ERPDB_PATH), QStringLiteral("summary"), file});
    QVERIFY(erpdb.waitForFinished(60000));
    const QString errors = QString::fromUtf8(erpdb.readAllStandardError());
    if (erpdb.exitCode() != 0 && !errors.contains(QStringLiteral("ORA-")))
        QSKIP(qPrintable(
            QLatin1String("tests run as root and user namespaces (unshare -U) are not available: ") +
            errors));
    QCOMPARE(erpdb.exitCode(), 1);
    QVERIFY2(errors.startsWith(QStringLiteral("erpdb: ORA-16000: ")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("write permission")), qPrintable(errors));
}

void tst_DatabaseFile::heldByAnotherProgram_data()
{
    QTest::addColumn<QByteArray>("commands");
    QTest::addColumn<int>("code");
    // In write-ahead-log mode a writer does not keep readers out: only a program that holds
    // the file for itself does.
    QTest::newRow("held for itself by another program")
        << QByteArray("PRAGMA locking_mode = EXCLUSIVE;\nBEGIN EXCLUSIVE;\ninsert into DUAL values ('Y');")
        << 4021;
    // A program that turned the log off writes with the file locked.
    QTest::newRow("written by another program for longer than the wait")
        << QByteArray("PRAGMA journal_mode = DELETE;\nBEGIN IMMEDIATE;\ninsert into DUAL values ('Y');")
        << 54;
}

void tst_DatabaseFile::heldByAnotherProgram()
{
    QFETCH(QByteArray, commands);
    QFETCH(int, code);
    const QString file = m_dir.filePath(QStringLiteral("held.db"));
    copyOfDatabase(file);
    {
        Shell shell;
        if (!shell.start(file, commands))
            QSKIP("the sqlite3 shell (package sqlite3) is not installed");
        QString message;
        QCOMPARE(openCode(file, &message), code);
        QVERIFY2(message.contains(file), qPrintable(message));
    }
    QCOMPARE(openCode(file), 0); // gone with the program
}

void tst_DatabaseFile::leftByAProgramThatDied()
{
    // The files a program leaves when it is killed with writes in its log that were never
    // copied into the database: the database and its log, without the shared index.
    const QString file = m_dir.filePath(QStringLiteral("died.db"));
    copyOfDatabase(file);
    {
        auto admin = server::EmbeddedConnection::openAdministrator(file);
        sqlite3_exec(admin->sqliteHandle(), "PRAGMA wal_autocheckpoint = 0", nullptr, nullptr, nullptr);
        admin->execute(
            QStringLiteral("insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda) "
                           "values (41, 'T041')"),
            {});
        QFile::remove(file + "-copy");
        QVERIFY(QFile::copy(file + "-wal", file + "-copy-wal"));
        QVERIFY(QFile::copy(file, file + "-copy"));
    }
    const QString left = file + "-copy";
    QVERIFY(!server::databasefile::closedCleanly(left));
    auto session = server::EmbeddedConnection::open(left, QStringLiteral("ana"));
    QCOMPARE(rowsText(session->execute(QStringLiteral("select count(*) from kavra_ven.equipe_venda"), {})),
             QStringLiteral("41"));
    // While a session has it open, its log is no remnant.
    QVERIFY(server::databasefile::closedCleanly(left));
}

void tst_DatabaseFile::damageLeftByAProgramThatDied()
{
    const QString file = m_dir.filePath(QStringLiteral("broken.db"));
    copyOfDatabase(file);
    // A torn page: the header of the index's page says it holds more cells than fit in it.
    QByteArray bytes = readAll(file);
    const qint64 page = (rootPage(file, "IX_EQUIPE_CODIGO") - 1) * pageSize;
    qToBigEndian<quint16>(0x7fff, reinterpret_cast<uchar *>(bytes.data()) + page + 3);
    writeAll(file, bytes);
    // Closed cleanly, the file is taken as it is: opening stays fast.
    QCOMPARE(openCode(file), 0);

    // Left behind with a log by a program that died, it is checked first, and refused.
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        QCOMPARE(sqlite3_exec(db, "PRAGMA wal_autocheckpoint = 0; insert into DUAL values ('Y')", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        QVERIFY(QFile::copy(file + "-wal", file + "-left-wal"));
        QVERIFY(QFile::copy(file, file + "-left"));
        sqlite3_close(db);
    }
    QString message;
    QCOMPARE(openCode(file + "-left", &message), 1578);
    QVERIFY2(message.contains(QStringLiteral("restore it from the last backup")), qPrintable(message));
    QVERIFY2(message.contains(file + "-left-wal"), qPrintable(message));
}

// What the quick check on opening does not read, the check asked for does.
void tst_DatabaseFile::damageFoundWhenAsked_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("checksums"); // a file made with page checksums, or before them
    QTest::addColumn<bool>("quickFinds");
    QTest::newRow("a torn index page") << "torn" << true << true;
    QTest::newRow("a key of an index that no longer matches its row") << "key" << false << false;
    // The page's checksum shows what the index alone would not.
    QTest::newRow("a key changed in a file with page checksums") << "key" << true << true;
    QTest::newRow("no damage") << "none" << true << false;
}

void tst_DatabaseFile::damageFoundWhenAsked()
{
    QFETCH(QString, damage);
    QFETCH(bool, checksums);
    QFETCH(bool, quickFinds);
    const QString file = m_dir.filePath(QStringLiteral("asked.db"));
    if (checksums)
        copyOfDatabase(file);
    else
        olderDatabase(file);
    QByteArray bytes = readAll(file);
    const qint64 page = (rootPage(file, "IX_EQUIPE_CODIGO") - 1) * pageSize;
    if (damage == QLatin1String("torn")) {
        qToBigEndian<quint16>(0x7fff, reinterpret_cast<uchar *>(bytes.data()) + page + 3);
    } else if (damage == QLatin1String("key")) {
        // One letter of a team's code, inside the index only: the table still says T017.
        const qsizetype at = bytes.indexOf("T017", page);
        QVERIFY(at > page && at < page + pageSize);
        bytes[at + 3] = '8';
    }
    writeAll(file, bytes);

    const QString fault = server::EmbeddedConnection::checkDatabase(file);
    QCOMPARE(fault.isEmpty(), damage == QLatin1String("none"));
    auto admin = server::EmbeddedConnection::openAdministrator(file);
    QCOMPARE(server::databasefile::integrityFault(admin->sqliteHandle(), false).isEmpty(), !quickFinds);
}

void tst_DatabaseFile::newFilesHavePageChecksums()
{
    QVERIFY(server::EmbeddedConnection::hasPageChecksums(m_fixture.file()));
    const QString older = m_dir.filePath(QStringLiteral("older.db"));
    olderDatabase(older);
    QVERIFY(!server::EmbeddedConnection::hasPageChecksums(older));
}

// One byte of the file changed on the disk, as a failing disk or a bad copy does it: with page
// checksums the statement that reads the page fails with how to restore the file; without them
// (the older files) SQLite hands over whatever the page says.
void tst_DatabaseFile::damagedPageNeverGivesFigures_data()
{
    QTest::addColumn<bool>("checksums");
    QTest::addColumn<QString>("where"); // the byte changed
    QTest::addColumn<QString>("expected");
    QTest::newRow("a figure's digit") << true << "digit"
                                      << "ORA-01578";
    QTest::newRow("a byte between rows") << true << "free"
                                         << "ORA-01578";
    QTest::newRow("the page's own checksum") << true << "checksum"
                                             << "ORA-01578";
    QTest::newRow("a figure's digit, in an older file") << false << "digit"
                                                        << "Equipe 7777779";
}

void tst_DatabaseFile::damagedPageNeverGivesFigures()
{
    QFETCH(bool, checksums);
    QFETCH(QString, where);
    QFETCH(QString, expected);
    const QString file = m_dir.filePath(QStringLiteral("flipped.db"));
    if (checksums)
        copyOfDatabase(file);
    else
        olderDatabase(file);
    {
        auto admin = server::EmbeddedConnection::openAdministrator(file);
        admin->execute(QStringLiteral("update kavra_ven.equipe_venda set descricao = 'Equipe 7777777' where "
                                      "id_equipe_venda = 7"),
                       {});
    }
    QByteArray bytes = readAll(file);
    const qsizetype digit = bytes.indexOf("Equipe 7777777");
    QVERIFY(digit > 0);
    const qsizetype page = digit / pageSize * pageSize;
    if (where == QLatin1String("digit")) {
        bytes[digit + 13] = '9';
    } else if (where == QLatin1String("free")) {
        // Between the cell pointers and the cells: no row reads it.
        const qsizetype at = bytes.indexOf(QByteArray(16, '\0'), page + 100);
        QVERIFY(at > page && at < page + pageSize - 16);
        bytes[at + 8] = char(0x40);
    } else {
        bytes[page + pageSize - 3] = char(bytes[page + pageSize - 3] ^ 0x01);
    }
    writeAll(file, bytes);

    // The file opens (its header is whole); the statement that reads the page is refused.
    auto session = server::EmbeddedConnection::open(file, QStringLiteral("ana"));
    QString got;
    try {
        got = rowsText(session->execute(
            QStringLiteral("select descricao from kavra_ven.equipe_venda where id_equipe_venda = 7"), {}));
    } catch (const db::DatabaseError &e) {
        got = e.message().left(9);
        QVERIFY2(e.message().contains(file), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("checksum fails")), qPrintable(e.message()));
        QVERIFY2(e.message().contains(QStringLiteral("restore it from the last backup copy")),
                 qPrintable(e.message()));
    }
    QCOMPARE(got, expected);
    if (checksums)
        QVERIFY(!server::EmbeddedConnection::checkDatabase(file).isEmpty());
}

// A file made before checksums keeps opening; erpdb upgrade gives it checksums, keeping every
// row, and from then on a damaged page is refused.
void tst_DatabaseFile::olderFilesOpenAndUpgrade()
{
    const QString file = m_dir.filePath(QStringLiteral("upgraded.db"));
    olderDatabase(file);
    const QString count =
        QStringLiteral("select count(*) || '/' || max(descricao) from kavra_ven.equipe_venda");
    QCOMPARE(rowsText(server::EmbeddedConnection::open(file, QStringLiteral("ana"))->execute(count, {})),
             QStringLiteral("40/Equipe 9"));

    QProcess erpdb;
    erpdb.start(QStringLiteral(ERPDB_PATH), {QStringLiteral("upgrade"), file});
    QVERIFY(erpdb.waitForFinished(60000));
    QCOMPARE(erpdb.exitCode(), 0);
    QVERIFY(server::EmbeddedConnection::hasPageChecksums(file));
    QVERIFY(!QFileInfo::exists(file + QStringLiteral("-wal")));
    QCOMPARE(rowsText(server::EmbeddedConnection::open(file, QStringLiteral("ana"))->execute(count, {})),
             QStringLiteral("40/Equipe 9"));
    QCOMPARE(server::EmbeddedConnection::checkDatabase(file), QString());

    // Again: nothing to do.
    erpdb.start(QStringLiteral(ERPDB_PATH), {QStringLiteral("upgrade"), file});
    QVERIFY(erpdb.waitForFinished(60000));
    QCOMPARE(erpdb.exitCode(), 0);
    QVERIFY2(erpdb.readAllStandardOutput().contains("already has page checksums"), "");

    QByteArray bytes = readAll(file);
    const qsizetype at = bytes.indexOf("Equipe 17");
    QVERIFY(at > 0);
    bytes[at + 8] = '8';
    writeAll(file, bytes);
    QString message;
    try {
        server::EmbeddedConnection::open(file, QStringLiteral("ana"))
            ->execute(QStringLiteral("select descricao from kavra_ven.equipe_venda"), {});
    } catch (const db::DatabaseError &e) {
        message = e.message();
    }
    QVERIFY2(message.startsWith(QStringLiteral("ORA-01578")), qPrintable(message));
}

QTEST_MAIN(tst_DatabaseFile)
#include "tst_databasefile.moc"
