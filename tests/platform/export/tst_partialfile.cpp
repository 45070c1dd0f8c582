// SPDX-License-Identifier: MIT
// The file a batch run prints to before it takes the target's place: private while written,
// given the mode a new or replaced target would have, and swept away when a run died.
#include "export/exporterror.h"
#include "export/partialfile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using exporting::PartialFile;

// Follows a partial file through its life in a real temporary folder. Constructing a PartialFile
// creates a private file beside the target and sweeps out remnants, commit() puts it in the
// target's place, and destruction without a commit removes it. The tests write through fileName()
// in between, as a printing run would, and then look at modes, contents and folder listings.
class tst_PartialFile : public QObject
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

private:
    static unsigned modeOf(const QString &file);
    static void write(const QString &file, const QByteArray &bytes, unsigned mode);
};

// Masks the file type out of st_mode, so a regular file's 0100600 comes back as 0600. A failed
// stat gives 0, which matches none of the modes expected here.
unsigned tst_PartialFile::modeOf(const QString &file)
{
    struct stat info;
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A failed check in here returns only from this helper; the calling test goes on with its next
// line. The mode is set with chmod after writing because the umask would cut down a mode given at
// creation.
void tst_PartialFile::write(const QString &file, const QByteArray &bytes, unsigned mode)
{
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
    f.close();
    QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode), 0);
}

void tst_PartialFile::privateWhileWritten()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    PartialFile partial(target);
    QCOMPARE(QFileInfo(partial.fileName()).absolutePath(), QFileInfo(target).absolutePath());
    // The anchors make this the whole name: the prefix, six letters or digits, and .part. The rows
    // of remnants_data() depend on the same shape.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\.ven111-[A-Za-z0-9]{6}\\.part$"))
                 .match(QFileInfo(partial.fileName()).fileName())
                 .hasMatch(),
             qPrintable(partial.fileName()));
    QCOMPARE(modeOf(partial.fileName()), 0600u);
    QVERIFY(!QFile::exists(target));
}

void tst_PartialFile::modeOfTheTarget_data()
{
    QTest::addColumn<unsigned>("umask");
    QTest::addColumn<unsigned>("existing"); // mode of a target already there; 0: none
    QTest::addColumn<unsigned>("expected");
    // A new file starts from 0666 and loses the bits of the umask: 0666 & ~022 is 0644.
    QTest::newRow("a new target follows the usual umask") << 022u << 0u << 0644u;
    QTest::newRow("a new target follows a strict umask") << 077u << 0u << 0600u;
    QTest::newRow("a new target follows a group umask") << 027u << 0u << 0640u;
    QTest::newRow("a private target stays private") << 022u << 0600u << 0600u;
    // An existing target's mode wins over the umask. 077 alone would give 0600, yet the file stays
    // 0664.
    QTest::newRow("a shared target stays shared") << 077u << 0664u << 0664u;
}

void tst_PartialFile::modeOfTheTarget()
{
    QFETCH(unsigned, umask);
    QFETCH(unsigned, existing);
    QFETCH(unsigned, expected);
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    if (existing != 0)
        write(target, "the report of last month", existing);
    // The old target is written before the mask changes. The fetched variable hides the function
    // of the same name, hence the leading colons.
    const mode_t before = ::umask(umask);
    // newFileMode() has to be asked while the row's mask is in force; for 027 it gives 0640.
    QCOMPARE(exporting::newFileMode(), 0666u & ~umask);
    {
        // The block ends the partial file's life before the checks, so they also show that
        // destruction after a commit leaves the target in place.
        PartialFile partial(target);
        // The contents are written with mode 0600, so a result such as 0644 or 0664 cannot come
        // from this helper.
        write(partial.fileName(), "%PDF-1.4 this month", 0600);
        partial.commit();
    }
    ::umask(before);
    QCOMPARE(modeOf(target), expected);
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 this month"));
    // The partial file's name starts with a dot, so without QDir::Hidden a leftover would not be
    // listed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"relatorio.pdf"});
}

void tst_PartialFile::goneWhenNotCommitted()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    write(target, "the report of last month", 0644);
    {
        // Leaving the block without commit() stands for a run that gave up halfway.
        PartialFile partial(target);
        write(partial.fileName(), "%PDF-1.4 half of it", 0600);
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"relatorio.pdf"});
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("the report of last month"));
}

void tst_PartialFile::longestTargetName()
{
    // A name the file system just takes: the partial file's own name is short whatever it is.
    QTemporaryDir dir;
    // 251 letters and the four characters of .pdf make 255, the usual limit for a name on Linux
    // file systems. A partial name built by lengthening this one would not fit.
    const QString target = dir.filePath(QString(251, QLatin1Char('r')) + QStringLiteral(".pdf"));
    PartialFile partial(target);
    write(partial.fileName(), "%PDF-1.4", 0600);
    partial.commit();
    QVERIFY(QFile::exists(target));
}

void tst_PartialFile::remnants_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<unsigned>("mode");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a partial file of a run that died") << ".ven111-a1B2c3.part" << 0600u << true;
    // This older shape carries the target's name, so it is swept only by a run for that same
    // target; the next row has another target's name and stays.
    QTest::newRow("an earlier version's partial file of the same target")
        << "relatorio.pdf.Xy12Zw.part" << 0600u << true;
    QTest::newRow("an earlier version's partial file of another target")
        << "outro.pdf.Xy12Zw.part" << 0600u << false;
    // Name and mode must both fit: the name is that of the first row, but 0644 instead of 0600
    // keeps the file.
    QTest::newRow("a file others may read is not one of ours") << ".ven111-a1B2c3.part" << 0644u << false;
    // Eight characters stand where the pattern has six.
    QTest::newRow("a name of another shape stays") << ".ven111-a1B2c3d4.part" << 0600u << false;
    QTest::newRow("the user's own file stays") << "notas.part" << 0600u << false;
}

void tst_PartialFile::remnants()
{
    QFETCH(QString, name);
    QFETCH(unsigned, mode);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    write(dir.filePath(name), "part of a confidential report", mode);
    {
        // The constructor does the sweeping, so the result is checked while the new partial file
        // is still alive.
        PartialFile partial(dir.filePath(QStringLiteral("relatorio.pdf")));
        QCOMPARE(QFile::exists(dir.filePath(name)), !removed);
    }
    // The count is 0 for each row, either because the constructor already removed the remnant or
    // because the file is not one.
    QCOMPARE(PartialFile::removeRemnants(dir.path(), QStringLiteral("relatorio.pdf")), 0);
}

void tst_PartialFile::liveRunIsNoRemnant()
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("relatorio.pdf"));
    // This object stays in scope to the end of the test, so its file belongs to a run still going
    // on although its name and mode are those of a remnant.
    PartialFile running(target);
    write(running.fileName(), "%PDF-1.4 being printed", 0600);
    // Another run into the same folder, and a sweep of its own.
    PartialFile other(dir.filePath(QStringLiteral("outro.pdf")));
    QCOMPARE(PartialFile::removeRemnants(dir.path(), QStringLiteral("relatorio.pdf")), 0);
    QVERIFY(QFile::exists(running.fileName()));
    QVERIFY(QFile::exists(other.fileName()));
    // A link to a remnant is not followed, and not removed.
    const QString link = dir.filePath(QStringLiteral(".ven111-L1nk00.part"));
    QVERIFY(QFile::link(running.fileName(), link));
    // Without a target name the sweep still has to pass over both live files and the link.
    QCOMPARE(PartialFile::removeRemnants(dir.path()), 0);
    // isSymLink() looks at the link itself, whereas exists() would answer for the file it points
    // to.
    QVERIFY(QFileInfo(link).isSymLink());
}

QTEST_MAIN(tst_PartialFile)
#include "tst_partialfile.moc"
