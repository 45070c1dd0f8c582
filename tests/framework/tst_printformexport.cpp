// SPDX-License-Identifier: MIT
// The print form's export methods: the questions and titles of the interactive path, opening
// the workbook, the row limit, the PDF and column exports, and targets that cannot be written
// (a read-only folder, a full disk), where nothing may be left behind or lost.
#include "exportformsupport.h"
#include "workbookreader.h"

#include "C_Print_Form5.h"
#include "ExternalProgram.h"

#include "db/databaseerror.h"
#include "export/exporterror.h"
#include "export/xlsxqueryexport.h"
#include "ui/application.h"

#include <QRegularExpression>
#include <QTest>

#include <unistd.h>

using namespace exportform;
using exporting::XlsxQueryExport;

namespace {

// Drives the print form's three export methods directly and checks what the user is asked and
// told, which programs are started and what lies on disk afterwards. Each data row gets a new form
// and program recorder from init() and ends in cleanup(), which empties the shared work folder and
// fails the row if the temporary folder holds an unexpected entry. Targets that cannot be written
// are tried in a helper process, whose printed MESSAGE and EXCEPTION lines stand for the boxes and
// errors. Where an old file must survive, a known text is planted at the target first, so a loss
// shows as changed contents.
const QString yesterday = QStringLiteral("the report exported yesterday");
// exportar_pdf and exportar_excel ask this before replacing a file. exportar_excel2 does not,
// which is why the Excel rows of readOnlyFolder expect a single message even when the target
// exists.
const QString sobrescrever =
    QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");
const QString concluida = QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?");
const QString semPrograma = QStringLiteral(
    "Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\nVerifique se algum destes softwares estão "
    "instalado!");
const QString exportado = QStringLiteral("Relatório exportado com sucesso");

QString yes()
{
    return ui::MessageDialog::caption(ui::MessageDialog::Yes, 1);
}
QString no()
{
    return ui::MessageDialog::caption(ui::MessageDialog::No, 1);
}
QString ok()
{
    return ui::MessageDialog::caption(ui::MessageDialog::Ok, 1);
}

// Runs `true` under unshare with the given flags. That command cannot fail by itself, so exit code
// 0 means that the namespaces could be made.
bool canUnshare(const QStringList &flags)
{
    return run(QStringLiteral("unshare"), flags + QStringList{QStringLiteral("true")}).exitCode == 0;
}

} // namespace

// Qt Test runs the slots in the order declared here, with init() and cleanup() around each data
// row. Members are destroyed in reverse order, so a form or recorder still alive goes before the
// application, and the folders go last.
class tst_PrintFormExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void viewingQuestionAnsweredNo();
    void openingTheWorkbook_data();
    void openingTheWorkbook();
    void tooManyRowsRefusedBeforeWriting();
    void closedQueryIsReported();
    void pdfOverwriteQuestion_data();
    void pdfOverwriteQuestion();
    void pdfGenerationErrorPassesOn();
    void columnExport_data();
    void columnExport();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void fullDisk_data();
    void fullDisk();
    void batchRunsStartNoProgram();

private:
    ExportFolders m_folders;
    WorkbookReader m_reader;
    std::unique_ptr<ui::Application> m_app;
    // While it lives, program starts are recorded in `calls` and `installed` decides which names
    // succeed. Destroying it brings the real starter back, which batchRunsStartNoProgram relies
    // on.
    std::unique_ptr<ProgramStarts> m_programs;
    // Made anew for each row because its workbook, XLS, keeps its sheets from one export to the
    // next; a shared form would make exportCount() depend on the tests run before.
    std::unique_ptr<TF_Print_Form5> m_form;
};

void tst_PrintFormExport::initTestCase()
{
    QVERIFY(m_folders.setUp());
    // Has to be set before a test shows a box, since nobody is there to click and the run would
    // hang. Boxes outside a BoxAnswers scope take their default answer and are read back through
    // messages().
    ui::MessageDialog::setNonInteractive(true);
    m_app = std::make_unique<ui::Application>();
}

void tst_PrintFormExport::init()
{
    m_programs = std::make_unique<ProgramStarts>();
    m_form = std::make_unique<TF_Print_Form5>();
    ui::MessageDialog::clearRecords();
}

void tst_PrintFormExport::cleanup()
{
    m_form.reset();
    m_programs.reset();
    m_folders.clearWork();
    // The helper's Qt makes its runtime folder there (nobody's XDG_RUNTIME_DIR); anything
    // else is a file an export left behind.
    QStringList left = entries(m_folders.tmp());
    for (const QString &name : left.filter(QRegularExpression(QStringLiteral("^runtime-")))) {
        QDir(m_folders.tmp() + QLatin1Char('/') + name).removeRecursively();
        left.removeOne(name);
    }
    QCOMPARE(left, QStringList());
}

void tst_PrintFormExport::viewingQuestionAnsweredNo()
{
    FakeQuery query(sampleResult());
    const QString target = m_folders.path(QStringLiteral("relatorio.xlsx"));
    {
        // No must stop only the viewing, not the export: the workbook is already written when the
        // question appears, so the file is still checked after the box has been answered.
        BoxAnswers answers({no()});
        m_form->exportar_excel2(&query.query, target);
        QCOMPARE(answers.titles, QStringList(".:: Processo Concluído ::."));
        QCOMPARE(answers.texts, QStringList(concluida));
    }
    QVERIFY(m_programs->calls.isEmpty());
    QVERIFY(contents(target).startsWith("PK"));
}

void tst_PrintFormExport::openingTheWorkbook_data()
{
    // `tried` is the order of attempts. With only libreoffice installed, soffice is tried first
    // and fails, then libreoffice starts, so both are recorded and no warning follows. With
    // neither, the same two attempts end in the warning.
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("tried");
    QTest::addColumn<bool>("warned");

    QTest::newRow("soffice") << QStringList{"soffice"} << QStringList{"soffice"} << false;
    QTest::newRow("only the libreoffice command")
        << QStringList{"libreoffice"} << QStringList{"soffice", "libreoffice"} << false;
    QTest::newRow("none") << QStringList() << QStringList{"soffice", "libreoffice"} << true;
}

// Excel cannot be reached here; LibreOffice, when installed, gets the file's absolute path
// as one argument (never a shell line).
void tst_PrintFormExport::openingTheWorkbook()
{
    QFETCH(QStringList, installed);
    QFETCH(QStringList, tried);
    QFETCH(bool, warned);
    m_programs->installed = installed;
    FakeQuery query(sampleResult());
    // The export below gets a bare file name, which is resolved against the current folder. That
    // must be the work folder, or neither the absolute path nor the final listing would match.
    QVERIFY(QDir::setCurrent(m_folders.work()));
    {
        BoxAnswers answers({yes(), ok()});
        m_form->exportar_excel2(&query.query, QStringLiteral("relatorio de vendas.xlsx"));
        QStringList titles{".:: Processo Concluído ::."};
        QStringList texts{concluida};
        if (warned) {
            titles << ".:: Advertência ::.";
            texts << semPrograma;
        }
        QCOMPARE(answers.titles, titles);
        QCOMPARE(answers.texts, texts);
    }
    QStringList programs;
    for (const auto &call : std::as_const(m_programs->calls)) {
        programs << call.first;
        // Comparing with a list of one element shows that the spaces in the name did not split the
        // path into several arguments.
        QCOMPARE(call.second, QStringList(m_folders.path(QStringLiteral("relatorio de vendas.xlsx"))));
    }
    QCOMPARE(programs, tried);
    QCOMPARE(entries(m_folders.work()), QStringList({"relatorio de vendas.xlsx"}));
}

void tst_PrintFormExport::tooManyRowsRefusedBeforeWriting()
{
    // Rows share one value list, so a full sheet plus one costs little memory and time.
    db::ResultSet result = resultOf({{QStringLiteral("VALOR"), db::FieldType::Float}});
    // One record too many: a sheet has 1,048,576 rows and the titles take one, which leaves
    // 1,048,575 for records, while this result has 1,048,576.
    result.rows = QList<QList<QVariant>>(XlsxQueryExport::maxSheetRows, QList<QVariant>{1.5});
    FakeQuery huge(result);
    // A position away from the start, so that a cursor moved by the export and not put back shows
    // in recNo() below.
    huge.query.setRecNo(7);
    const QString target = m_folders.path(QStringLiteral("relatorio.xlsx"));
    QVERIFY(writeFile(target, yesterday.toUtf8()));

    m_form->exportar_excel2(&huge.query, target);
    // Exactly one message: the refusal comes with no overwrite question, although the target
    // exists, and with no viewing question, since nothing was written.
    QCOMPARE(messages(),
             QStringList(QLatin1String("information: ") + exporting::spreadsheetExportFailedMessage() +
                         QString("\n\nA consulta tem 1.048.576 registros, mais do que cabe numa planilha "
                                 "(1.048.575 registros, além da linha de títulos). Restrinja os filtros "
                                 "do relatório, o período por exemplo, e exporte novamente.")));
    QCOMPARE(huge.query.recNo(), 7);
    QCOMPARE(contents(target), yesterday.toUtf8());
    QCOMPARE(entries(m_folders.work()), QStringList({"relatorio.xlsx"}));
    QVERIFY(m_programs->calls.isEmpty());
    // The form's workbook did not grow: the next export still has one empty sheet.
    QCOMPARE(m_form->XLS.exportCount(), 0);
}

void tst_PrintFormExport::closedQueryIsReported()
{
    FakeQuery query(sampleResult());
    query.query.close();
    const QString target = m_folders.path(QStringLiteral("relatorio.xlsx"));
    m_form->exportar_excel2(&query.query, target);
    // A null query must be reported like a closed one. Only the shared opening of the two messages
    // is compared, so the detail after the blank line may differ.
    m_form->exportar_excel2(nullptr, target);
    const QStringList shown = messages();
    QCOMPARE(shown.size(), 2);
    for (const QString &message : shown)
        QVERIFY2(message.startsWith(QLatin1String("information: ") +
                                    exporting::spreadsheetExportFailedMessage() + QLatin1String("\n\n")),
                 qPrintable(message));
    QCOMPARE(entries(m_folders.work()), QStringList());
}

void tst_PrintFormExport::pdfOverwriteQuestion_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

void tst_PrintFormExport::pdfOverwriteQuestion()
{
    QFETCH(bool, replace);
    SmallReport report;
    const QString target = m_folders.path(QStringLiteral("relatorio.pdf"));
    QVERIFY(writeFile(target, yesterday.toUtf8()));
    {
        // Yes leads to a second box, the success message, hence the extra OK. After No nothing
        // more may be shown, and comparing all the texts would catch a further box.
        BoxAnswers answers(replace ? QStringList{yes(), ok()} : QStringList{no()});
        m_form->exportar_pdf(&report.report, target);
        // value(0) gives an empty string when no box was shown, so a missing question fails the
        // comparison instead of reading past the end of the list.
        QCOMPARE(answers.titles.value(0), ui::MessageDialog::title(ui::MessageDialog::Warning, 1));
        QCOMPARE(answers.texts, replace ? QStringList({sobrescrever, exportado}) : QStringList(sobrescrever));
    }
    QCOMPARE(isPdf(target), replace);
    if (!replace) {
        QCOMPARE(contents(target), yesterday.toUtf8());
        QCOMPARE(report.report.deviceType(), QStringLiteral("Screen")); // untouched
    }
    QCOMPARE(entries(m_folders.work()), QStringList({"relatorio.pdf"}));
}

void tst_PrintFormExport::pdfGenerationErrorPassesOn()
{
    SmallReport report;
    // Thrown from inside the report run, after the overwrite question has taken its default answer
    // and let the export go on. The user has thus agreed to the replacement, and the old contents
    // must survive all the same.
    report.report.setBeforePrint([](report::Report &) {
        throw db::DatabaseError(3113, QStringLiteral("ORA-03113: end-of-file on communication channel"));
    });
    const QString target = m_folders.path(QStringLiteral("relatorio.pdf"));
    QVERIFY(writeFile(target, yesterday.toUtf8()));
    try {
        m_form->exportar_pdf(&report.report, target);
        QFAIL("the report engine's error did not reach the caller");
    } catch (const db::DatabaseError &e) {
        QCOMPARE(e.message(), QStringLiteral("ORA-03113: end-of-file on communication channel"));
    }
    QCOMPARE(messages(), QStringList(QLatin1String("warning: ") + sobrescrever)); // no success
    QCOMPARE(contents(target), yesterday.toUtf8());
    QCOMPARE(entries(m_folders.work()), QStringList({"relatorio.pdf"}));
}

void tst_PrintFormExport::columnExport_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("answer"); // empty: no question expected
    QTest::newRow("new file") << false << "";
    QTest::newRow("existing, replaced") << true << yes();
    QTest::newRow("existing, kept") << true << no();
}

void tst_PrintFormExport::columnExport()
{
    QFETCH(bool, existing);
    QFETCH(QString, answer);
    FakeQuery query(sampleResult());
    labelSample(query.query);
    const QString target = m_folders.path(QStringLiteral("colunas.xlsx"));
    if (existing)
        QVERIFY(writeFile(target, yesterday.toUtf8()));
    // The row without an existing file has an empty answer, which also differs from the No caption
    // and so counts as written.
    const bool written = answer != no();
    {
        BoxAnswers answers(answer.isEmpty() ? QStringList{ok()} : QStringList{answer, ok()});
        m_form->exportar_excel(&query.query, target, 2);
        QStringList texts;
        if (existing)
            texts << sobrescrever;
        if (written)
            texts << exportado;
        QCOMPARE(answers.texts, texts);
    }
    if (!written) {
        QCOMPARE(contents(target), yesterday.toUtf8());
        return;
    }
    // Needed only for reading the workbook back, so it comes after the checks of the questions and
    // of the kept file, which do not depend on the reader.
    REQUIRE_READER();
    QString error;
    const QJsonObject book = m_reader.read(target, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    QCOMPARE(WorkbookReader::sheetNames(book), QStringList({"Sheet1"}));
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    // Row 1 holds the titles: a display label where there is one, otherwise the field name, as QTD
    // shows. Records start in row 2, so B4 is the second column of the third record.
    QCOMPARE(cells[QStringLiteral("A1")].toObject()[QStringLiteral("v")].toString(), QStringLiteral("Valor"));
    QCOMPARE(cells[QStringLiteral("B1")].toObject()[QStringLiteral("v")].toString(), QStringLiteral("QTD"));
    QCOMPARE(cells[QStringLiteral("A2")].toObject()[QStringLiteral("v")].toDouble(), 1234.5);
    QCOMPARE(cells[QStringLiteral("B4")].toObject()[QStringLiteral("v")].toDouble(), -7.0);
    QVERIFY(!cells.contains(QStringLiteral("C1"))); // two columns asked for
}

void tst_PrintFormExport::readOnlyFolder_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("existing");
    QTest::newRow("Excel, new file") << "excel" << false;
    QTest::newRow("Excel, existing target") << "excel" << true;
    QTest::newRow("PDF, new file") << "pdf" << false;
    QTest::newRow("PDF, existing target") << "pdf" << true;
}

// Root writes into a mode-555 folder; in a user namespace without a mapping it is bound by
// the folder's mode like anyone else.
void tst_PrintFormExport::readOnlyFolder()
{
    QFETCH(QString, format);
    QFETCH(bool, existing);
    QStringList command{QStringLiteral(VEN111_EXPORT_FORM_HELPER)};
    if (::geteuid() == 0) {
        if (!canUnshare({QStringLiteral("-U")}))
            QSKIP(
                "tests run as root, who can write into a read-only folder, and user namespaces (unshare -U) "
                "are not available here");
        // Prepended in reverse: the list becomes unshare, -U, helper. takeFirst() below then
        // splits off unshare as the program and leaves the rest as its first arguments. For a user
        // other than root, the helper itself is the program.
        command.prepend(QStringLiteral("-U"));
        command.prepend(QStringLiteral("unshare"));
    }
    const QString folder = m_folders.path(QStringLiteral("somente-leitura"));
    QVERIFY(QDir(m_folders.work()).mkpath(QStringLiteral("somente-leitura")));
    const QString target =
        folder + QLatin1String("/relatorio.") + (format == QLatin1String("pdf") ? "pdf" : "xlsx");
    if (existing)
        QVERIFY(writeFile(target, yesterday.toUtf8()));
    // Mode 555, set last, because the folder's existing target has to be written before the folder
    // is closed to writing.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther));

    const QString program = command.takeFirst();
    const ProcessRun result = run(program, command + QStringList{format, target, QStringLiteral("10")});
    // The helper reports a failed export as a printed line and still exits with 0, so another code
    // means that it did not run to its end.
    QCOMPARE(result.exitCode, 0);
    // What the user saw; Qt's own warnings on the standard error are left out.
    const QStringList lines = result.output.split(QLatin1Char('\n'))
                                  .filter(QRegularExpression(QStringLiteral("^(MESSAGE|EXCEPTION) ")));
    // The folder's own words; a spreadsheet export also says its one message first.
    const QString cannotCreate = QStringLiteral("Não foi possível criar o arquivo \"%1\" na pasta \"%2\" (")
                                     .arg(QFileInfo(target).fileName(), folder);
    if (format == QLatin1String("excel")) {
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith(QLatin1String("MESSAGE information ") +
                                     exporting::spreadsheetExportFailedMessage() + QLatin1String("\\n\\n") +
                                     cannotCreate),
                 qPrintable(result.output));
    } else {
        // The question before replacing, the error for the exception handler, no success.
        QStringList expected;
        if (existing)
            expected << QStringLiteral("MESSAGE warning ") +
                            QString(sobrescrever).replace(QLatin1Char('\n'), QLatin1String("\\n"));
        // For an existing PDF target that makes two lines, the question and the error; for a new
        // file it is the error alone.
        QCOMPARE(lines.size(), expected.size() + 1);
        const QStringList exceptions = lines.filter(QRegularExpression(QStringLiteral("^EXCEPTION ")));
        QCOMPARE(exceptions.size(), 1);
        QVERIFY2(exceptions[0].startsWith(QStringLiteral("EXCEPTION ") + cannotCreate),
                 qPrintable(result.output));
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^MESSAGE "))), expected);
    }
    for (const QString &line : lines)
        QVERIFY2(line.endsWith(QStringLiteral("Verifique se você tem permissão de gravação nessa pasta, ou "
                                              "escolha outra, e exporte novamente.")) ||
                     line.startsWith(QLatin1String("MESSAGE warning")),
                 qPrintable(line));
    // The exact listing also catches a temporary file left beside the target.
    QCOMPARE(entries(folder), existing ? QStringList(QFileInfo(target).fileName()) : QStringList());
    if (existing)
        QCOMPARE(contents(target), yesterday.toUtf8());
}

void tst_PrintFormExport::fullDisk_data()
{
    QTest::addColumn<QString>("format");
    QTest::newRow("Excel") << "excel";
    QTest::newRow("PDF") << "pdf";
}

// A tmpfs of one page (4 KiB) as the target folder, filled by yesterday's report; the new
// file does not fit. The checks of the folder run inside the namespace, since the
// mount goes away with it.
void tst_PrintFormExport::fullDisk()
{
    QFETCH(QString, format);
    const QString folder = m_folders.path(QStringLiteral("cheio"));
    QVERIFY(QDir(m_folders.work()).mkpath(QStringLiteral("cheio")));
    const QString name =
        format == QLatin1String("pdf") ? QStringLiteral("relatorio.pdf") : QStringLiteral("relatorio.xlsx");
    // The parameters are $1 folder, $2 helper, $3 file name, $4 yesterday's text and $5 format;
    // the second sh in the argument list fills $0. The @@ marks divide the output into the
    // helper's lines, its exit code, the listing and the contents.
    const QString script = QStringLiteral("mount -t tmpfs -o size=4k tmpfs \"$1\" || exit 97\n"
                                          "printf %s \"$4\" > \"$1/$3\"\n"
                                          "\"$2\" \"$5\" \"$1/$3\" 4000\n"
                                          "echo \"@@exit $?\"\n"
                                          "echo @@files; ls -A \"$1\"\n"
                                          "echo @@content; cat \"$1/$3\"\n"
                                          "echo; echo @@end\n");
    // -U and -r make the caller root inside a new user namespace, and -m gives it a mount table of
    // its own, so the mount needs no privilege outside and is not seen there.
    const ProcessRun result =
        run(QStringLiteral("unshare"),
            {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"),
             folder, QStringLiteral(VEN111_EXPORT_FORM_HELPER), name, yesterday, format});
    // The standard output, up to the end mark; Qt's own warnings on the standard error follow.
    const QString output = result.output.left(result.output.indexOf(QLatin1String("\n@@end")));
    // Once the mount has succeeded the script ends with echo and returns 0, whatever the helper
    // did. Another code therefore means that the namespace or the mount failed, not the export.
    if (result.exitCode != 0)
        QSKIP(qPrintable(
            QLatin1String("a small tmpfs cannot be mounted here (unshare -Urm, mount -t tmpfs): ") +
            result.output));

    const QString shown = output.left(output.indexOf(QLatin1String("@@exit")));
    if (format == QLatin1String("excel")) {
        QVERIFY2(shown.startsWith(QLatin1String("MESSAGE information ") +
                                  exporting::spreadsheetExportFailedMessage() + QLatin1String("\\n\\n")),
                 qPrintable(result.output));
    } else {
        QVERIFY2(shown.contains(QStringLiteral("EXCEPTION Não foi possível gravar o arquivo")),
                 qPrintable(result.output));
        QVERIFY2(!shown.contains(exportado), qPrintable(result.output));
    }
    QVERIFY2(shown.contains(QStringLiteral("Se já havia um arquivo com esse nome, ele foi mantido.")),
             qPrintable(result.output));
    const QString after = output.mid(output.indexOf(QLatin1String("@@exit")));
    // One comparison covers the helper's exit code, the listing and the old contents. ls -A names
    // hidden files too, so a partly written temporary file would show.
    QCOMPARE(after, QStringLiteral("@@exit 0\n@@files\n%1\n@@content\n%2").arg(name, yesterday));
}

QTEST_MAIN(tst_PrintFormExport)
// With nobody at the screen, the real starter starts nothing: an export in a batch run must
// not leave a spreadsheet program running on a server.
void tst_PrintFormExport::batchRunsStartNoProgram()
{
    m_programs.reset(); // the real starter
    QVERIFY(ui::MessageDialog::isNonInteractive());
    QVERIFY(!ExternalProgram::start(QStringLiteral("true"), {}));
    // The flag is all that differs between the two starts of the same command. It is set back
    // before the result is checked, since a failing QVERIFY returns at once and would leave later
    // boxes waiting for a click.
    ui::MessageDialog::setNonInteractive(false);
    const bool started = ExternalProgram::start(QStringLiteral("true"), {});
    ui::MessageDialog::setNonInteractive(true);
    QVERIFY(started);
}

#include "tst_printformexport.moc"
