// SPDX-License-Identifier: MIT
// Statements made by mutating the fuzz seeds and the conformance cases, run on the backend of
// the test run: every one is answered with rows or with an Oracle-coded error of Oracle's own
// (never ORA-00600 with the server's words, never a text without a code), and the session
// still answers afterwards. The fuzz targets check the translation alone; this checks what the
// server says to the translated text.
#include "conformancecases.h"
#include "serverfixture.h"

#include "db/databaseerror.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <random>

class tst_MutatedStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void everyErrorIsOracles_data();
    void everyErrorIsOracles();

private:
    ServerFixture m_fixture;
    std::unique_ptr<db::Connection> m_db;
};

namespace {

QStringList seedStatements()
{
    QStringList seeds;
    const QDir folder(QStringLiteral(VEN111_FUZZ_SEEDS));
    for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            seeds << QString::fromUtf8(file.readAll()).trimmed();
    }
    for (const ConformanceCase &c : conformanceCases())
        seeds << QString::fromUtf8(c.sql);
    return seeds;
}

// The words and signs a mutation puts in: what makes a statement mean something else to a
// parser, a type checker or a function.
const char *const pieces[] = {
    "(",
    ")",
    ",",
    "'",
    "\"",
    "+",
    "-",
    "*",
    "/",
    "||",
    "=",
    "<",
    ">",
    "(+)",
    " and ",
    " or ",
    " not ",
    " null ",
    " from ",
    " where ",
    " select ",
    " group by ",
    " order by ",
    " union ",
    " intersect ",
    " minus ",
    " case ",
    " when ",
    " then ",
    " end ",
    " in ",
    " like ",
    " between ",
    "&1",
    ":v",
    "1e400",
    "-1e400",
    "0",
    "''",
    "'x'",
    "'01/13/2026'",
    "sysdate",
    " dual ",
    " distinct ",
    " over (",
    "count(*)",
    "to_date(",
    "to_char(",
    "to_number(",
    "trunc(",
    "nvl(",
    "substr(",
    "1.5",
    "9999999999999999999999999999999999999999",
    "date '2026-02-30'",
    " escape '",
    "\\",
    "%",
    ".",
};

QString mutated(QString sql, std::mt19937_64 &random)
{
    const auto below = [&random](qsizetype n) {
        return n <= 0 ? qsizetype(0) : qsizetype(std::uniform_int_distribution<qint64>(0, n - 1)(random));
    };
    for (int edits = 1 + int(below(4)); edits > 0; --edits) {
        const qsizetype at = below(sql.size() + 1);
        switch (below(4)) {
        case 0: // erase a run
            sql.remove(at, 1 + below(12));
            break;
        case 1: // insert a piece
        case 2:
            sql.insert(at, QString::fromUtf8(pieces[below(qsizetype(std::size(pieces)))]));
            break;
        default: // repeat a run
            sql.insert(at, sql.mid(at, 1 + below(8)));
            break;
        }
    }
    return sql;
}

} // namespace

void tst_MutatedStatements::initTestCase()
{
    ServerFixture::run(
        *m_fixture.admin(),
        {
            QStringLiteral("insert into kavra.usuario (username, nome) values ('TESTE', 'Teste')"),
            QStringLiteral("insert into kavra.usuario_empresa (username, codigo_empresa) "
                           "values ('TESTE', 1)"),
            QStringLiteral("insert into kavra_fis.empresa (codigo_empresa, razao_social, uf) "
                           "values (1, 'Alfa', 'SP')"),
            QStringLiteral("insert into kavra_fis.empresa (codigo_empresa, razao_social, uf) "
                           "values (2, 'Beta', 'RJ')"),
        });
    m_db = m_fixture.connect(QStringLiteral("TESTE"));
}

void tst_MutatedStatements::everyErrorIsOracles_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("count");
    // Fixed seeds: a run can be repeated, and a fault found stays found. VEN111_MUTATED_SEEDS=N
    // runs N seeds instead of three, for a longer search.
    const int seeds = qEnvironmentVariableIsSet("VEN111_MUTATED_SEEDS")
                          ? qEnvironmentVariableIntValue("VEN111_MUTATED_SEEDS")
                          : 3;
    for (int seed = 1; seed <= seeds; ++seed)
        QTest::addRow("seed %d", seed) << quint64(seed) << 1000;
}

void tst_MutatedStatements::everyErrorIsOracles()
{
    QFETCH(quint64, seed);
    QFETCH(int, count);
    const QStringList seeds = seedStatements();
    QVERIFY(seeds.size() > 100);
    std::mt19937_64 random(seed);
    QStringList faults;
    db::ParamValues params;
    params.insert(QStringLiteral("V"), QStringLiteral("1"));
    for (int k = 0; k < count; ++k) {
        const QString sql = mutated(
            seeds[qsizetype(std::uniform_int_distribution<qint64>(0, seeds.size() - 1)(random))], random);
        try {
            m_db->execute(sql, params);
        } catch (const db::DatabaseError &e) {
            if (e.code() == 600 || !e.message().startsWith(QLatin1String("ORA-")))
                faults << sql + QLatin1String("\n    -> ") + e.message();
        } catch (const std::exception &e) {
            faults << sql + QLatin1String("\n    -> ") + QString::fromUtf8(e.what());
        }
    }
    for (const QString &fault : faults.mid(0, 40))
        qWarning().noquote() << fault;
    QCOMPARE(faults.size(), 0);
    // The session still answers.
    QCOMPARE(rowsText(m_db->execute(QStringLiteral("select count(*) from dual"), {})), "1");
}

QTEST_GUILESS_MAIN(tst_MutatedStatements)
#include "tst_mutatedstatements.moc"
