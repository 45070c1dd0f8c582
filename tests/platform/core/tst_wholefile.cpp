// SPDX-License-Identifier: MIT
// The file every PDF, workbook and batch file is written to before it takes the target's place:
// private while written, given the mode a new or replaced target would have, gone when not
// committed, swept away when a process died, and written in place into a file its owner holds.
#include "core/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using core::WholeFile;

namespace {

// A file size limit for this process, as a full disk would stop the writes; put back when it
// goes. Writes beyond it fail with "File too large" instead of killing the process.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_before{};
    void (*m_handler)(int) = nullptr;
};

} // namespace

class tst_WholeFile : public QObject
{
    Q_OBJECT

private slots:
    void privateWhileWritten();
    void modeOfTheTarget_data();
    void modeOfTheTarget();
    void goneWhenNotCommitted();
    void longestTargetName();
    void remnants_data();
    void remnants();
    void liveRunIsNoRemnant();
    void writtenEachWay_data();
    void writtenEachWay();
    void failedWriteKeepsTheTarget_data();
    void failedWriteKeepsTheTarget();
    void linkedTargetKeepsItsLink();
    void inPlaceKeepsTheOwnersFileAndLock();
    void unusableTargetIsRefused_data();
    void unusableTargetIsRefused();
    void readOnlyTargetIsNotReplaced();

private:
    static unsigned modeOf(const QString &file);
    static void write(const QString &file, const QByteArray &bytes, unsigned mode);
    static QByteArray contents(const QString &file);
    static QStringList entries(const QString &folder);
};

unsigned tst_WholeFile::modeOf(const QString &file)
{
    struct stat info;
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

void tst_WholeFile::write(const QString &file, const QByteArray &bytes, unsigned mode)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode), 0);
}

QByteArray tst_WholeFile::contents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
}

QStringList tst_WholeFile::entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

void tst_WholeFile::privateWhileWritten()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    WholeFile partial(target);
    QCOMPARE(QFileInfo(partial.fileName()).absolutePath(), QFileInfo(target).absolutePath());
    QVERIFY2(QRegularExpression(QStringLiteral("^\\.ven111-[A-Za-z0-9]{6}\\.part$"))
                 .match(QFileInfo(partial.fileName()).fileName())
                 .hasMatch(),
             qPrintable(partial.fileName()));
    QCOMPARE(modeOf(partial.fileName()), 0600u);
    QVERIFY(!QFile::exists(target));
}

void tst_WholeFile::modeOfTheTarget_data()
{
    QTest::addColumn<unsigned>("umask");
    QTest::addColumn<unsigned>("existing"); // mode of a target already there; 0: none
    QTest::addColumn<unsigned>("expected");
    QTest::newRow("a new target follows the usual umask") << 022u << 0u << 0644u;
    QTest::newRow("a new target follows a strict umask") << 077u << 0u << 0600u;
    QTest::newRow("a new target follows a group umask") << 027u << 0u << 0640u;
    QTest::newRow("a private target stays private") << 022u << 0600u << 0600u;
    QTest::newRow("a shared target stays shared") << 077u << 0664u << 0664u;
}

void tst_WholeFile::modeOfTheTarget()
{
    QFETCH(unsigned, umask);
    QFETCH(unsigned, existing);
    QFETCH(unsigned, expected);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    if (existing != 0)
        write(target, "the report of last month", existing);
    const mode_t before = ::umask(umask);
    QCOMPARE(WholeFile::newFileMode(), 0666u & ~umask);
    {
        WholeFile partial(target);
        write(partial.fileName(), "%PDF-1.4 this month", 0600);
        partial.commit();
    }
    ::umask(before);
    QCOMPARE(modeOf(target), expected);
    QCOMPARE(contents(target), QByteArray("%PDF-1.4 this month"));
    QCOMPARE(entries(dir.path()), QStringList{"relatorio.pdf"});
}

void tst_WholeFile::goneWhenNotCommitted()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    write(target, "the report of last month", 0644);
    {
        WholeFile partial(target);
        write(partial.fileName(), "%PDF-1.4 half of it", 0600);
    }
    QCOMPARE(entries(dir.path()), QStringList{"relatorio.pdf"});
    QCOMPARE(contents(target), QByteArray("the report of last month"));
}

void tst_WholeFile::longestTargetName()
{
    // A name the file system just takes: the partial file's own name is short whatever it is.
    QTemporaryDir dir;
    const QString target = dir.filePath(QString(251, QLatin1Char('r')) + QStringLiteral(".pdf"));
    WholeFile partial(target);
    partial.write("%PDF-1.4");
    partial.commit();
    QCOMPARE(contents(target), QByteArray("%PDF-1.4"));
}

void tst_WholeFile::remnants_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a partial file of a run that died") << ".ven111-a1B2c3.part" << 0600u << true;
    QTest::newRow("an earlier version's partial file of the same target")
        << "relatorio.pdf.Xy12Zw.part" << 0600u << true;
    QTest::newRow("an earlier version's partial file of another target")
        << "outro.pdf.Xy12Zw.part" << 0600u << false;
    QTest::newRow("an earlier version's print to a chosen file")
        << ".ven111-print-Ab3dE9.pdf" << 0600u << true;
    QTest::newRow("a file others may read is not one of ours") << ".ven111-a1B2c3.part" << 0644u << false;
    QTest::newRow("a name of another shape stays") << ".ven111-a1B2c3d4.part" << 0600u << false;
    QTest::newRow("the user's own file stays") << "notas.part" << 0600u << false;
    QTest::newRow("the user's own PDF stays") << ".ven111-print.pdf" << 0600u << false;
}

void tst_WholeFile::remnants()
{
    QFETCH(QString, name);
    QFETCH(unsigned, mode);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    write(dir.filePath(name), "part of a confidential report", mode);
    {
        WholeFile partial(dir.filePath(QStringLiteral("relatorio.pdf")));
        QCOMPARE(QFile::exists(dir.filePath(name)), !removed);
    }
    QCOMPARE(WholeFile::removeRemnants(dir.path(), QStringLiteral("relatorio.pdf")), 0);
}

void tst_WholeFile::liveRunIsNoRemnant()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    WholeFile running(target);
    write(running.fileName(), "%PDF-1.4 being printed", 0600);
    // Another run into the same folder, and a sweep of its own.
    WholeFile other(dir.filePath(QStringLiteral("outro.pdf")));
    QCOMPARE(WholeFile::removeRemnants(dir.path(), QStringLiteral("relatorio.pdf")), 0);
    QVERIFY(QFile::exists(running.fileName()));
    QVERIFY(QFile::exists(other.fileName()));
    // A link to a remnant is not followed, and not removed.
    const QString link = dir.filePath(QStringLiteral(".ven111-L1nk00.part"));
    QVERIFY(QFile::link(running.fileName(), link));
    QCOMPARE(WholeFile::removeRemnants(dir.path()), 0);
    QVERIFY(QFileInfo(link).isSymLink());
}

void tst_WholeFile::writtenEachWay_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("checked writes") << "write";
    QTest::newRow("a device for a writer") << "stream";
    QTest::newRow("another writer by name") << "name";
    QTest::newRow("a device, then a step on the file") << "stream, then file";
}

// However it is written, the target holds exactly what was written once committed, and
// nothing else is left in the folder.
void tst_WholeFile::writtenEachWay()
{
    QFETCH(QString, way);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    write(target, "the report of last month", 0644);
    const QByteArray document = QByteArray("%PDF-1.4 ") + QByteArray(3 << 20, 'x'); // beyond one buffer
    {
        WholeFile whole(target);
        if (way == QLatin1String("write")) {
            whole.write(document.left(7));
            whole.write(document.mid(7));
        } else if (way == QLatin1String("name")) {
            write(whole.fileName(), document, 0600);
        } else {
            for (qsizetype at = 0; at < document.size(); at += 1000)
                QCOMPARE(whole.stream().write(document.mid(at, 1000)),
                         qMin<qint64>(1000, document.size() - at));
            if (way == QLatin1String("stream, then file")) {
                whole.flush();
                QCOMPARE(whole.file().size(), document.size());
                QVERIFY(whole.file().seek(document.size()));
                QCOMPARE(whole.file().write("%%EOF"), 5);
            }
        }
        QCOMPARE(contents(target), QByteArray("the report of last month")); // until committed
        whole.commit();
    }
    QCOMPARE(contents(target), way == QLatin1String("stream, then file") ? document + "%%EOF" : document);
    QCOMPARE(entries(dir.path()), QStringList{"relatorio.pdf"});
}

void tst_WholeFile::failedWriteKeepsTheTarget_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("checked writes fail at once") << "write";
    QTest::newRow("a device's writes fail on flush") << "stream";
}

// A full disk (here a file size limit): the failure says so, the target stays as it was and
// nothing is left beside it.
void tst_WholeFile::failedWriteKeepsTheTarget()
{
    QFETCH(QString, way);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    write(target, "the report of last month", 0644);
    const QByteArray document(64 * 1024, 'x');
    std::optional<WholeFile::Failure> failure;
    {
        const FileSizeLimit limit(16 * 1024);
        try {
            WholeFile whole(target);
            if (way == QLatin1String("write")) {
                try {
                    whole.write(document);
                } catch (const WholeFile::Failure &f) {
                    failure = f;
                }
                QVERIFY(failure);
            } else {
                // The writer goes on as if nothing happened: the device drops the rest.
                QCOMPARE(whole.stream().write(document), document.size());
                QCOMPARE(whole.stream().write(document.left(10)), 10);
                whole.commit();
            }
        } catch (const WholeFile::Failure &f) {
            failure = f;
        }
    }
    QVERIFY(failure);
    QCOMPARE(failure->step(), WholeFile::Failure::Step::Write);
    QCOMPARE(failure->reason(), QStringLiteral("File too large"));
    QCOMPARE(
        failure->message(),
        QStringLiteral("Não foi possível gravar o arquivo \"%1\" (arquivo grande demais). Verifique se há "
                       "espaço livre no disco e tente novamente. Se já havia um arquivo com esse nome, ele "
                       "foi mantido.")
            .arg(target));
    QCOMPARE(contents(target), QByteArray("the report of last month"));
    QCOMPARE(entries(dir.path()), QStringList{"relatorio.pdf"});
}

// A target reached through a link: the file the link names is replaced, beside itself, and
// the link stays a link.
void tst_WholeFile::linkedTargetKeepsItsLink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("arquivo")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("atalhos")));
    const QString file = dir.filePath(QStringLiteral("arquivo/relatorio.pdf"));
    const QString link = dir.filePath(QStringLiteral("atalhos/ultimo.pdf"));
    write(file, "the report of last month", 0640);
    QVERIFY(QFile::link(file, link));
    {
        WholeFile whole(link);
        QCOMPARE(QFileInfo(whole.fileName()).absolutePath(), QFileInfo(file).absolutePath());
        whole.write("%PDF-1.4 this month");
        whole.commit();
    }
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(contents(file), QByteArray("%PDF-1.4 this month"));
    QCOMPARE(modeOf(file), 0640u);
    QCOMPARE(entries(dir.filePath(QStringLiteral("arquivo"))), QStringList{"relatorio.pdf"});
    QCOMPARE(entries(dir.filePath(QStringLiteral("atalhos"))), QStringList{"ultimo.pdf"});
}

// A batch run holds its private file locked until it puts it in place; what is written into it
// goes into that very file, whose lock keeps other runs' sweeps away.
void tst_WholeFile::inPlaceKeepsTheOwnersFileAndLock()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("planilha.xlsx"));
    WholeFile owner(target);
    struct stat before;
    QCOMPARE(::stat(QFile::encodeName(owner.fileName()).constData(), &before), 0);
    write(owner.fileName(), "what the owner wrote", 0600);
    {
        // Given up before the first bytes (a cancel while the workbook is assembled): the
        // owner's file is as it was, and stays the owner's.
        WholeFile abandoned(owner.fileName(), WholeFile::Mode::InPlace);
    }
    QCOMPARE(contents(owner.fileName()), QByteArray("what the owner wrote"));
    {
        WholeFile inPlace(owner.fileName(), WholeFile::Mode::InPlace);
        QCOMPARE(inPlace.fileName(), owner.fileName());
        inPlace.write("PK the workbook");
        inPlace.commit();
    }
    struct stat after;
    QCOMPARE(::stat(QFile::encodeName(owner.fileName()).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & 07777, 0600u);
    // Another run's sweep finds it locked.
    QCOMPARE(WholeFile::removeRemnants(dir.path(), QStringLiteral("planilha.xlsx")), 0);
    const int other = ::open(QFile::encodeName(owner.fileName()).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(other >= 0);
    QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
    ::close(other);
    QCOMPARE(contents(owner.fileName()), QByteArray("PK the workbook"));
    QVERIFY(!QFile::exists(target));
    owner.commit();
    QCOMPARE(contents(target), QByteArray("PK the workbook"));
    QCOMPARE(entries(dir.path()), QStringList{"planilha.xlsx"});
}

void tst_WholeFile::unusableTargetIsRefused_data()
{
    QTest::addColumn<QString>("target"); // below the work folder
    QTest::addColumn<QString>("folder"); // the folder the failure names, below the work folder
    QTest::addColumn<QString>("message");
    QTest::newRow("missing folder")
        << "falta/relatorio.pdf"
        << "falta"
        << "Não foi possível criar um arquivo na pasta \"%1\" (arquivo ou pasta "
           "inexistente). Verifique se você tem permissão de gravação nessa pasta, "
           "ou escolha outra, e tente novamente.";
    QTest::newRow("a folder")
        << "pasta"
        << "."
        << "Não foi possível criar um arquivo na pasta \"%1\" (é uma pasta). Verifique se "
           "você tem permissão de gravação nessa pasta, ou escolha outra, e tente "
           "novamente.";
}

void tst_WholeFile::unusableTargetIsRefused()
{
    QFETCH(QString, target);
    QFETCH(QString, folder);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("pasta")));
    const QString expectedFolder = QDir::cleanPath(dir.filePath(folder));
    std::optional<WholeFile::Failure> failure;
    try {
        WholeFile whole(dir.filePath(target));
    } catch (const WholeFile::Failure &f) {
        failure = f;
    }
    QVERIFY(failure);
    QCOMPARE(failure->step(), WholeFile::Failure::Step::Create);
    QCOMPARE(failure->path(), expectedFolder);
    QCOMPARE(failure->message(), message.arg(expectedFolder));
    QCOMPARE(entries(dir.path()), QStringList{"pasta"});
    QCOMPARE(entries(dir.filePath(QStringLiteral("pasta"))), QStringList());
}

// A file its owner made read-only is not replaced, though its folder would let it be. Root
// may write any file but an immutable one, which stands in for it there.
void tst_WholeFile::readOnlyTargetIsNotReplaced()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    write(target, "the report to keep", 0444);
    const bool root = ::geteuid() == 0;
    const auto setImmutable = [&target](bool on) {
        const int fd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return done;
    };
    if (root && !setImmutable(true))
        QSKIP("running as root, who may write any file, where files cannot be made immutable");
    const auto restore = qScopeGuard([&] {
        if (root)
            setImmutable(false);
    });
    std::optional<WholeFile::Failure> failure;
    try {
        WholeFile whole(target);
    } catch (const WholeFile::Failure &f) {
        failure = f;
    }
    QVERIFY(failure);
    QCOMPARE(failure->step(), WholeFile::Failure::Step::Create);
    QCOMPARE(failure->reason(),
             root ? QStringLiteral("Operation not permitted") : QStringLiteral("Permission denied"));
    QCOMPARE(contents(target), QByteArray("the report to keep"));
    QCOMPARE(entries(dir.path()), QStringList{"relatorio.pdf"});
}

QTEST_GUILESS_MAIN(tst_WholeFile)
#include "tst_wholefile.moc"
