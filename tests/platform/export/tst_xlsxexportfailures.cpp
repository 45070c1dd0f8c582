// SPDX-License-Identifier: MIT
// Exports that must fail: refused up front (size, closed query, long texts), or failing at the
// target (missing, read-only or full folder). Each leaves no file behind and the existing
// target as it was.
#include "exporttestsupport.h"
#include "workbookreader.h"

#include "export/xlsxfile.h"
#include "export/xlsxqueryexport.h"

#include <unistd.h>

using db::FieldType;
using exporting::ExportError;
using exporting::XlsxQueryExport;

namespace {

// Provokes failing exports and compares the reason, the message shown to the user and what is left
// on disk. Most cases call the exporter directly and catch its error with exportFailure; those
// that need other rights or a full disk run a helper program and read its output. Several share
// this query of one record and four fields. The folders are set up once before the first test, and
// after each one the work folder is emptied, so a test can compare the exact listing of it.
db::ResultSet smallResult()
{
    return resultOf(
        {{QStringLiteral("NOME"), FieldType::String},
         {QStringLiteral("VALOR"), FieldType::Float},
         {QStringLiteral("DATA"), FieldType::DateTime},
         {QStringLiteral("EXTRA"), FieldType::String}},
        {{QStringLiteral("a"), 1.5, QDateTime(QDate(2026, 12, 15), QTime(0, 0)), QStringLiteral("e")}});
}

} // namespace

class tst_XlsxExportFailures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void failureMessageShownByPrintForm();
    void capacity_data();
    void capacity();
    void tooManyRowsRefusedBeforeWriting();
    void longTexts_data();
    void longTexts();
    void closedQuery();
    void columnsBeyondFieldCount();
    void unusableTarget_data();
    void unusableTarget();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void fullDisk();
    void fullTemporaryFolder_data();
    void fullTemporaryFolder();
    void earlierRowRefused();
    void missingTemporaryFolder();

private:
    ExportFolders m_folders;
    WorkbookReader m_reader;
};

void tst_XlsxExportFailures::initTestCase()
{
    // When this check fails Qt Test runs none of the test slots, so they can rely on the folders
    // being there.
    QVERIFY(m_folders.setUp());
}

void tst_XlsxExportFailures::cleanup()
{
    // Nothing the writer makes may outlive an export in the temporary folder.
    QCOMPARE(entries(m_folders.tmp()), QStringList());
    // Each row of a data-driven test gets this too, so files of one row do not show up in the
    // listing of the next.
    m_folders.clearWork();
}

void tst_XlsxExportFailures::failureMessageShownByPrintForm()
{
    QCOMPARE(
        exporting::spreadsheetExportFailedMessage(),
        QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou "
                       "OpenOffice."));
}

void tst_XlsxExportFailures::capacity_data()
{
    // A value streamed into a row must have exactly the column's type, hence the qint64() around
    // the plain numbers below.
    QTest::addColumn<qint64>("records");
    QTest::addColumn<qint64>("columns");
    QTest::addColumn<int>("refusal"); // -1: accepted

    // The reasons are kept as int so that one column can also hold -1 for an accepted size.
    const int rows = int(ExportError::Reason::TooManyRows);
    const int columns = int(ExportError::Reason::TooManyColumns);
    QTest::newRow("empty") << qint64(0) << qint64(0) << -1;
    // The sheet has 1,048,576 rows and the titles take one, which leaves 1,048,575 for records.
    QTest::newRow("last row of the sheet") << qint64(1048575) << qint64(1) << -1;
    QTest::newRow("one record more than the sheet holds") << qint64(1048576) << qint64(1) << rows;
    QTest::newRow("far beyond") << qint64(5000000) << qint64(1) << rows;
    // No column is set aside for anything else, so the full 16,384 are accepted and 16,385 is the
    // first refusal.
    QTest::newRow("last column of the sheet") << qint64(1) << qint64(16384) << -1;
    QTest::newRow("one column more") << qint64(1) << qint64(16385) << columns;
}

void tst_XlsxExportFailures::capacity()
{
    QFETCH(qint64, records);
    QFETCH(qint64, columns);
    QFETCH(int, refusal);
    const auto failure = exportFailure([&] { XlsxQueryExport::checkCapacity(records, columns); });
    // An absent failure is turned into -1 to match the column.
    QCOMPARE(failure ? int(failure->reason()) : -1, refusal);
}

void tst_XlsxExportFailures::tooManyRowsRefusedBeforeWriting()
{
    // Rows share one value list, so a full sheet plus one costs little memory and time.
    db::ResultSet result = resultOf({{QStringLiteral("VALOR"), FieldType::Float}});
    // maxSheetRows counts the title row too, so using it as the number of records gives exactly
    // one too many.
    result.rows = QList<QList<QVariant>>(XlsxQueryExport::maxSheetRows, QList<QVariant>{1.5});
    FakeQuery huge(result);
    QCOMPARE(huge.query.recordCount(), 1048576);
    // Moves away from the first record, so that a walk through the query would show in the
    // position afterwards.
    huge.query.setRecNo(5);
    const QString target = m_folders.path(QStringLiteral("relatorio.xlsx"));
    // The earlier file makes it visible if the export touches the target before it refuses.
    QVERIFY(writeFile(target, "the report exported yesterday"));

    XlsxQueryExport exporter;
    const auto failure = exportFailure([&] { exporter.write(huge.query, target); });
    QVERIFY(failure);
    QCOMPARE(failure->reason(), ExportError::Reason::TooManyRows);
    QCOMPARE(failure->message(),
             QStringLiteral(
                 "A consulta tem 1.048.576 registros, mais do que cabe numa planilha (1.048.575 registros, "
                 "além da linha de títulos). Restrinja os filtros do relatório, o período por exemplo, e "
                 "exporte novamente."));
    QCOMPARE(huge.query.recNo(), 5); // not walked
    // A refused export is not counted.
    QCOMPARE(exporter.exportCount(), 0);
    QCOMPARE(contents(target), QByteArray("the report exported yesterday"));
    QCOMPARE(entries(m_folders.work()), QStringList({"relatorio.xlsx"}));

    // The column export holds to the same limit.
    const auto columnsFailure = exportFailure([&] { XlsxQueryExport::writeColumns(huge.query, target, 0); });
    QVERIFY(columnsFailure);
    QCOMPARE(columnsFailure->reason(), ExportError::Reason::TooManyRows);
    QCOMPARE(contents(target), QByteArray("the report exported yesterday"));
}

void tst_XlsxExportFailures::longTexts_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("refused");
    // The limit itself is accepted: 32,767 characters pass and 32,768 do not.
    QTest::newRow("longest text a cell holds") << 32767 << false;
    QTest::newRow("one character more") << 32768 << true;
}

void tst_XlsxExportFailures::longTexts()
{
    REQUIRE_READER();
    QFETCH(int, length);
    QFETCH(bool, refused);
    FakeQuery memo(
        resultOf({{QStringLiteral("OBS"), FieldType::String}}, {{QString(length, QLatin1Char('a'))}}));
    const QString target = m_folders.path(QStringLiteral("memo.xlsx"));
    const auto failure = exportFailure([&] { XlsxQueryExport().write(memo.query, target); });
    if (refused) {
        QVERIFY(failure);
        QCOMPARE(failure->reason(), ExportError::Reason::CellTooLong);
        // The message names the field and counts records from 1, so the user can find the text in
        // question.
        QCOMPARE(failure->message(),
                 QStringLiteral("O campo \"OBS\" do registro 1 tem 32.768 caracteres, mais do que uma "
                                "célula de planilha comporta (32.767). Exporte o relatório em PDF."));
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(entries(m_folders.work()), QStringList());
        // A refused export leaves no workbook, so there is nothing for the reader below to open.
        return;
    }
    QVERIFY(!failure);
    QString error;
    const QJsonObject book = m_reader.read(target, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    // Row 1 holds the titles, so the first record's text is in A2. Comparing its length shows that
    // a text at the limit is not cut.
    QCOMPARE(cells[QStringLiteral("A2")][QStringLiteral("v")].toString().size(), length);
}

void tst_XlsxExportFailures::closedQuery()
{
    FakeQuery sample(smallResult());
    // The query has a record and is then closed, so the refusal comes from its state and not from
    // a lack of data.
    sample.query.close();
    const auto failure = exportFailure(
        [&] { XlsxQueryExport().write(sample.query, m_folders.path(QStringLiteral("x.xlsx"))); });
    QVERIFY(failure);
    QCOMPARE(failure->reason(), ExportError::Reason::QueryClosed);
    QVERIFY(!QFileInfo::exists(m_folders.path(QStringLiteral("x.xlsx"))));
}

void tst_XlsxExportFailures::columnsBeyondFieldCount()
{
    FakeQuery q(smallResult());
    const QString target = m_folders.path(QStringLiteral("beyond.xlsx"));
    QString message;
    // This error is a db::DatabaseError, not an ExportError, so it is caught here by hand. If
    // nothing is thrown the message stays empty and the comparison below fails.
    try {
        // Five columns are asked of a query with four: indexes 0 to 3 exist, and 4 is the first
        // out of range.
        XlsxQueryExport::writeColumns(q.query, target, 5);
    } catch (const db::DatabaseError &e) {
        message = e.message();
    }
    QCOMPARE(message, QStringLiteral("Field index 4 is out of range (4 fields)"));
    QVERIFY(!QFileInfo::exists(target));
    // The error comes from the data and not from the writer, and still no part of a workbook may
    // stay behind.
    QCOMPARE(entries(m_folders.work()), QStringList());
}

void tst_XlsxExportFailures::unusableTarget_data()
{
    QTest::addColumn<QString>("target");  // below the work folder
    QTest::addColumn<QString>("message"); // %1: the work folder

    // The two rows differ in what the path meets: falta is never created, while pasta exists but
    // is a folder.
    QTest::newRow("missing folder")
        << "falta/relatorio.xlsx"
        << "A pasta \"%1/falta\" não existe. Escolha uma pasta existente e exporte novamente.";
    QTest::newRow("a folder instead of a file")
        << "pasta"
        << "\"%1/pasta\" não é um nome de arquivo. Informe o caminho completo do arquivo a gravar, com o "
           "nome, e exporte novamente.";
}

void tst_XlsxExportFailures::unusableTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, message);
    // Created for both rows, which is why the listing below is the same for each.
    QVERIFY(QDir(m_folders.work()).mkpath(QStringLiteral("pasta")));
    FakeQuery sample(smallResult());
    const auto failure =
        exportFailure([&] { XlsxQueryExport().write(sample.query, m_folders.path(target)); });
    QVERIFY(failure);
    QCOMPARE(failure->reason(), ExportError::Reason::TargetFolder);
    // The work folder differs from run to run, so it is put into the expected text only here.
    QCOMPARE(failure->message(), message.arg(m_folders.work()));
    QCOMPARE(entries(m_folders.work()), QStringList({"pasta"}));
    // Looks inside the folder as well, where a file made for the refused target could have ended
    // up.
    QCOMPARE(entries(m_folders.path(QStringLiteral("pasta"))), QStringList());
}

void tst_XlsxExportFailures::readOnlyFolder_data()
{
    QTest::addColumn<QByteArray>("existing"); // empty: no target there
    QTest::newRow("new file") << QByteArray();
    QTest::newRow("existing target") << QByteArray("the report exported yesterday");
}

// Root writes into a mode-555 folder; in a user namespace without a mapping it is bound by
// the folder's mode like anyone else.
void tst_XlsxExportFailures::readOnlyFolder()
{
    QFETCH(QByteArray, existing);
    QStringList prefix;
    if (::geteuid() == 0) {
        // Runs the harmless command true in a new user namespace, just to learn whether one can be
        // made.
        if (run(QStringLiteral("unshare"), {QStringLiteral("-U"), QStringLiteral("true")}).exitCode != 0)
            QSKIP(
                "tests run as root, who can write into a read-only folder, and user namespaces (unshare -U) "
                "are not available here");
        // With this prefix unshare starts the helper, and the target and row count are appended as
        // the helper's own arguments.
        prefix = QStringList{QStringLiteral("-U"), QStringLiteral(VEN111_XLSX_HELPER)};
    }
    const QString folder = m_folders.path(QStringLiteral("somente-leitura"));
    QVERIFY(QDir(m_folders.work()).mkpath(QStringLiteral("somente-leitura")));
    const QString target = folder + QLatin1String("/relatorio.xlsx");
    // The old report has to be written before the permissions change, since afterwards the folder
    // takes no new files.
    if (!existing.isEmpty())
        QVERIFY(writeFile(target, existing));
    // Together these flags are mode 555: anyone may list and enter the folder, nobody's write bit
    // is set.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther));

    // The export runs in a process of its own because the namespace has to apply to the writer,
    // not to this test program.
    const ProcessRun result =
        prefix.isEmpty() ? run(QStringLiteral(VEN111_XLSX_HELPER), {target, QStringLiteral("10")})
                         : run(QStringLiteral("unshare"), prefix + QStringList{target, QStringLiteral("10")});
    QCOMPARE(result.exitCode, 1);
    // The helper prints ERROR, the number of the reason and the message. The text is checked in
    // two pieces, up to the opening parenthesis and from the closing one, so the detail between
    // them may vary.
    const QString expected =
        QStringLiteral("ERROR %1 Não foi possível criar o arquivo \"relatorio.xlsx\" na pasta \"%2\" (")
            .arg(int(ExportError::Reason::TargetFolder))
            .arg(folder);
    QVERIFY2(result.output.startsWith(expected), qPrintable(result.output));
    QVERIFY2(result.output.contains(
                 QStringLiteral("). Verifique se você tem permissão de gravação nessa pasta, ou "
                                "escolha outra, e exporte novamente.")),
             qPrintable(result.output));
    // Either the folder is still empty or it holds just the old report, with no temporary file
    // next to it.
    QCOMPARE(entries(folder), existing.isEmpty() ? QStringList() : QStringList({"relatorio.xlsx"}));
    if (!existing.isEmpty())
        QCOMPARE(contents(target), existing);
}

// A tmpfs of 32 KiB as the target folder, holding yesterday's report; the new workbook does
// not fit. Mounting needs a user and mount namespace; the checks run inside it, since the
// mount goes away with it.
void tst_XlsxExportFailures::fullDisk()
{
    const QString folder = m_folders.path(QStringLiteral("cheio"));
    QVERIFY(QDir(m_folders.work()).mkpath(QStringLiteral("cheio")));
    // After -c the first argument becomes $0, so $1 is the folder, $2 the helper and $3 the old
    // report. The helper's exit code is printed instead of ending the script, because the listing
    // and the contents must still be read while the mount exists. The @@ lines separate these
    // parts of the output.
    const QString script = QStringLiteral("mount -t tmpfs -o size=32k tmpfs \"$1\" || exit 97\n"
                                          "printf %s \"$3\" > \"$1/relatorio.xlsx\"\n"
                                          "\"$2\" \"$1/relatorio.xlsx\" 4000\n"
                                          "echo \"@@exit $?\"\n"
                                          "echo @@files; ls -A \"$1\"\n"
                                          "echo @@content; cat \"$1/relatorio.xlsx\"\n");
    // -U makes a user namespace, -r maps the caller to root in it, and -m gives it mounts of its
    // own; together they allow mounting without real root rights.
    const ProcessRun result =
        run(QStringLiteral("unshare"),
            {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
             folder, QStringLiteral(VEN111_XLSX_HELPER), QStringLiteral("the report exported yesterday")});
    // A failed export does not lead here, since its code is only printed. A mount that fails does,
    // through exit 97, as does unshare when it is refused.
    if (result.exitCode != 0)
        QSKIP(qPrintable(
            QLatin1String("a small tmpfs cannot be mounted here (unshare -Urm, mount -t tmpfs): ") +
            result.output));

    const QString expected =
        QStringLiteral("ERROR %1 Não foi possível gravar o arquivo \"%2/relatorio.xlsx\" (")
            .arg(int(ExportError::Reason::WriteFailed))
            .arg(folder);
    QVERIFY2(result.output.startsWith(expected), qPrintable(result.output));
    QVERIFY2(result.output.contains(QStringLiteral("Verifique se há espaço livre no disco")),
             qPrintable(result.output));
    // The message promises that the old file was kept, and the comparison below proves it for this
    // case.
    QVERIFY2(result.output.contains(QStringLiteral("Se já havia um arquivo com esse nome, ele foi mantido.")),
             qPrintable(result.output));
    // Everything from the marker on is compared exactly, so one extra name in the listing fails
    // the test. The text ends without a newline because printf %s wrote none.
    const QString after = result.output.mid(result.output.indexOf(QLatin1String("@@exit")));
    QCOMPARE(after,
             QStringLiteral("@@exit 1\n@@files\nrelatorio.xlsx\n@@content\nthe report exported yesterday"));
    QCOMPARE(entries(folder), QStringList()); // the mount is gone with its namespace
}

void tst_XlsxExportFailures::fullTemporaryFolder_data()
{
    QTest::addColumn<QString>("size"); // of the temporary folder
    // The helper's 4,000 rows take about 730 KiB unpacked, and as much again while the
    // workbook is assembled from them.
    QTest::newRow("the rows do not fit") << "64k";
    // After about 730 KiB of rows some 170 KiB are left, so the failure comes later, during
    // assembly.
    QTest::newRow("the rows fit, their copy in the package does not") << "900k";
    // About 570 KiB are left for a copy of about 730 KiB, so the space runs out near the end,
    // where a lost write would be easiest to miss.
    QTest::newRow("the rows fit, most of their copy does too") << "1300k";
}

// The rows go to the temporary folder as they are written; a temporary folder that fills up
// on the way must fail the export with the message about that folder, never give a workbook
// with rows missing. A tmpfs of the given size becomes the helper's TMPDIR inside a user and
// mount namespace; the target folder holds yesterday's report.
void tst_XlsxExportFailures::fullTemporaryFolder()
{
    QFETCH(QString, size);
    // A folder of its own is mounted over, apart from the temporary folder that cleanup() checks.
    const QString tmp = m_folders.path(QStringLiteral("tmp-cheio"));
    QVERIFY(QDir(m_folders.work()).mkpath(QStringLiteral("tmp-cheio")));
    const QString target = m_folders.path(QStringLiteral("relatorio.xlsx"));
    QVERIFY(writeFile(target, "the report exported yesterday"));
    // Here $1 is the temporary folder, $2 the helper, $3 the target and $4 the size. TMPDIR is set
    // for the helper's command alone. The files left over are counted inside the script, since the
    // tmpfs and what it holds vanish with the namespace.
    const QString script = QStringLiteral("mount -t tmpfs -o size=$4 tmpfs \"$1\" || exit 97\n"
                                          "TMPDIR=\"$1\" \"$2\" \"$3\" 4000\n"
                                          "echo \"@@exit $?\"\n"
                                          "echo \"@@tmp $(ls -A \"$1\" | wc -l)\"\n");
    const ProcessRun result =
        run(QStringLiteral("unshare"),
            {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
             tmp, QStringLiteral(VEN111_XLSX_HELPER), target, size});
    if (result.exitCode != 0)
        QSKIP(qPrintable(
            QLatin1String("a small tmpfs cannot be mounted here (unshare -Urm, mount -t tmpfs): ") +
            result.output));

    // The reason is WorkbookFailed and not WriteFailed: the target's folder has room, and the user
    // must be sent to the other one.
    const QString expected = QStringLiteral("ERROR %1 Não foi possível montar a planilha (")
                                 .arg(int(ExportError::Reason::WorkbookFailed));
    QVERIFY2(result.output.startsWith(expected), qPrintable(result.output));
    // The folder named must be the one from TMPDIR; advice about the target's disk would not help
    // here.
    const QString advice =
        QStringLiteral("). Verifique se há espaço livre na pasta temporária \"%1\" e exporte "
                       "novamente.\n")
            .arg(tmp);
    QVERIFY2(result.output.contains(advice), qPrintable(result.output));
    // Nothing left in the temporary folder, the target as it was.
    QVERIFY2(result.output.contains(QStringLiteral("@@exit 1\n@@tmp 0\n")), qPrintable(result.output));
    QCOMPARE(contents(target), QByteArray("the report exported yesterday"));
    // The empty mount point stays in the work folder and is therefore part of the expected
    // listing.
    QCOMPARE(entries(m_folders.work()), QStringList({"relatorio.xlsx", "tmp-cheio"}));
}

// The writer holds one row at a time: a cell for a row already passed is refused, not lost.
void tst_XlsxExportFailures::earlierRowRefused()
{
    const QString target = m_folders.path(QStringLiteral("ordem.xlsx"));
    // File and sheet live inside the lambda, so they are destroyed before the folder is listed
    // below.
    const auto failure = exportFailure([&] {
        exporting::XlsxFile file(target);
        exporting::XlsxSheet sheet = file.addSheet();
        sheet.writeNumber(0, 0, 1);
        sheet.writeNumber(2, 0, 3);
        // Rows and columns count from 0 here. Row 1 comes after row 2 has been started, and the
        // message calls the cell linha 2, coluna 1.
        sheet.writeNumber(1, 0, 2);
        file.commit();
    });
    QVERIFY(failure);
    QCOMPARE(failure->reason(), ExportError::Reason::WorkbookFailed);
    QCOMPARE(failure->message(),
             QStringLiteral(
                 "A planilha não pôde ser montada na linha 2, coluna 1 (linha ou coluna fora do que a "
                 "planilha aceita). Exporte novamente; se o erro persistir, exporte o relatório em PDF."));
    QCOMPARE(entries(m_folders.work()), QStringList());
}

void tst_XlsxExportFailures::missingTemporaryFolder()
{
    FakeQuery sample(smallResult());
    // A null value means the variable was not set, which the restoring line has to tell apart from
    // set but empty.
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", "/nonexistent/ven111-tmp");
    const auto failure = exportFailure(
        [&] { XlsxQueryExport().write(sample.query, m_folders.path(QStringLiteral("r.xlsx"))); });
    // Restored before the first check, because a failing check leaves the function and later tests
    // would then run with a temporary folder that does not exist.
    tmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", tmp);
    QVERIFY(failure);
    // The message names the variable as well as the folder, since the setting may be what has to
    // be corrected.
    QCOMPARE(
        failure->message(),
        QStringLiteral("A pasta temporária \"/nonexistent/ven111-tmp\" (variável TMPDIR) não existe. Crie-a "
                       "ou corrija a variável e exporte novamente."));
    QCOMPARE(entries(m_folders.work()), QStringList());
}

// Starts the tests with a core application only, so they need no display.
QTEST_GUILESS_MAIN(tst_XlsxExportFailures)
#include "tst_xlsxexportfailures.moc"
