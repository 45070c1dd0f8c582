// SPDX-License-Identifier: MIT
// Sessions opened while others write: every open succeeds, and every write lands.
#include "serverfixture.h"

#include <QMutex>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <atomic>
#include <vector>

class tst_ConcurrentSessions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void opensWhileOthersWrite_data();
    void opensWhileOthersWrite();
    void opensWhileAnotherProcessWrites();

private:
    ServerFixture m_fixture;
    std::atomic<int> m_nextId{1};
};

namespace {

// What the threads of one round saw go wrong.
struct Failures
{
    QMutex mutex;
    QStringList messages;
    void add(const QString &message)
    {
        QMutexLocker lock(&mutex);
        messages << message;
    }
};

} // namespace

void tst_ConcurrentSessions::initTestCase()
{
    ServerFixture::run(*m_fixture.admin(),
                       {"insert into kavra_fis.empresa (codigo_empresa, razao_social) values (1, 'Um')"});
}

void tst_ConcurrentSessions::opensWhileOthersWrite_data()
{
    QTest::addColumn<int>("writers");
    QTest::addColumn<int>("readers");
    QTest::newRow("one writer, many readers") << 1 << 6;
    QTest::newRow("many writers, many readers") << 4 << 4;
}

void tst_ConcurrentSessions::opensWhileOthersWrite()
{
    QFETCH(int, writers);
    QFETCH(int, readers);
    constexpr int opensPerThread = 40;
    const QString count = QStringLiteral("select count(*) from kavra_fis.empresa");
    const int before = rowsText(m_fixture.connect()->execute(count, {})).toInt();

    Failures failures;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int w = 0; w < writers; ++w) {
        // Each write in a session of its own: the open meets the other writers' locks.
        threads.emplace_back(QThread::create([&] {
            for (int i = 0; i < opensPerThread; ++i) {
                try {
                    auto session = m_fixture.connect(QStringLiteral("escritor"));
                    session->execute(QStringLiteral("insert into kavra_fis.empresa (codigo_empresa, "
                                                    "razao_social) values (:id, 'Escrita')"),
                                     {{QStringLiteral("ID"), 1000 + m_nextId++}});
                } catch (const std::exception &e) {
                    failures.add(QString::fromUtf8(e.what()));
                }
            }
        }));
    }
    for (int r = 0; r < readers; ++r) {
        threads.emplace_back(QThread::create([&] {
            for (int i = 0; i < opensPerThread; ++i) {
                try {
                    auto session = m_fixture.connect(QStringLiteral("leitor"));
                    session->execute(QStringLiteral("select count(*) from kavra_fis.empresa"), {});
                } catch (const std::exception &e) {
                    failures.add(QString::fromUtf8(e.what()));
                }
            }
        }));
    }
    for (auto &thread : threads)
        thread->start();
    for (auto &thread : threads)
        QVERIFY(thread->wait());

    QVERIFY2(failures.messages.isEmpty(), qPrintable(QStringLiteral("%1 of %2 sessions failed, first: %3")
                                                         .arg(failures.messages.size())
                                                         .arg((writers + readers) * opensPerThread)
                                                         .arg(failures.messages.value(0))));
    QCOMPARE(rowsText(m_fixture.connect()->execute(count, {})).toInt(), before + writers * opensPerThread);
}

// Another program writing in one long run of statements while sessions open and close here.
void tst_ConcurrentSessions::opensWhileAnotherProcessWrites()
{
    QProcess writer;
    writer.start(QStringLiteral(ERPDB_PATH), {QStringLiteral("sql"), m_fixture.file()});
    QVERIFY(writer.waitForStarted());
    QByteArray script;
    for (int i = 0; i < 400; ++i)
        script += "insert into kavra_fis.inconsistencia_pendente (id, username) values (" +
                  QByteArray::number(i) + ", 'X');\n";
    writer.write(script);
    writer.closeWriteChannel();

    int opens = 0;
    QStringList failures;
    while (writer.state() != QProcess::NotRunning || opens < 50) {
        try {
            auto session = m_fixture.connect(QStringLiteral("leitor"));
            session->execute(QStringLiteral("select count(*) from kavra_fis.inconsistencia_pendente"), {});
        } catch (const std::exception &e) {
            failures << QString::fromUtf8(e.what());
        }
        ++opens;
        writer.waitForFinished(0);
    }
    QVERIFY(writer.state() == QProcess::NotRunning || writer.waitForFinished(60000));
    QCOMPARE(writer.exitCode(), 0);
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 opens failed, first: %3")
                                                .arg(failures.size())
                                                .arg(opens)
                                                .arg(failures.value(0))));
    QCOMPARE(rowsText(m_fixture.connect()->execute(
                 QStringLiteral("select count(*) from kavra_fis.inconsistencia_pendente"), {})),
             QStringLiteral("400"));
}

QTEST_MAIN(tst_ConcurrentSessions)
#include "tst_concurrentsessions.moc"
