// SPDX-License-Identifier: MIT
// What the workbooks hold, read back with openpyxl. The failures are in tst_xlsxexportfailures.
#include "exporttestsupport.h"
#include "workbookreader.h"

#include "export/celltext.h"
#include "export/xlsxqueryexport.h"

#include <QScopeGuard>

#include <clocale>
#include <cmath>
#include <cstdio>

using db::FieldType;
using exporting::XlsxQueryExport;

namespace {

// Runs XlsxQueryExport on in-memory results and checks the workbooks as WorkbookReader gives them
// back. Both exports are covered: write, with its data sheet and trailing empty sheets, and
// writeColumns, which types each cell by its text and sets column widths. initTestCase exports one
// sample workbook, and the tests on single cells and sheet order only look into that copy. Other
// tests write files of their own into the work folder, and cleanup removes these after each test.
// Tests that need the reader skip without it, so the ones that only look at the query or at open
// files still run.
const QDateTime midnight(QDate(2026, 12, 15), QTime(0, 0));
// The seconds are not zero, so a format or conversion that drops them shows up in the compared
// text.
const QDateTime afternoon(QDate(2026, 12, 15), QTime(10, 30, 15));

// Every type the writer tells apart, with a null row between two valued ones.
db::ResultSet sampleResult()
{
    const QVariant null;
    // The order of the fields fixes the column letters that cells_data uses: VALOR is A, QTD is B,
    // and so on to OCULTO in G. Inserting a field in the middle shifts every later letter. Bcd
    // values are given as strings with a point, so their decimal digits do not pass through a
    // double.
    return resultOf({{QStringLiteral("VALOR"), FieldType::Float},
                     {QStringLiteral("QTD"), FieldType::Integer},
                     {QStringLiteral("DATA"), FieldType::DateTime},
                     {QStringLiteral("NOME"), FieldType::String, 60},
                     {QStringLiteral("COMISSAO"), FieldType::Bcd},
                     {QStringLiteral("TAXA"), FieldType::Bcd},
                     {QStringLiteral("OCULTO"), FieldType::String, 1}},
                    {{1234.5, 42, midnight, QStringLiteral("Ação"), QStringLiteral("1234567.5"),
                      QStringLiteral("2.75"), QStringLiteral("x")},
                     {null, null, null, null, null, null, null},
                     {-0.25, -7, afternoon, QStringLiteral("Relatório, \"aspas\" & <marcas>"),
                      QStringLiteral("-0.5"), QStringLiteral("0.1"), null}});
}

// NOME and TAXA stay without a label on purpose of the checks: D1 is expected to fall back to the
// field name NOME.
void labelSample(db::Query &query)
{
    query.fieldByName(QStringLiteral("VALOR")).setDisplayLabel(QStringLiteral("Valor"));
    query.fieldByName(QStringLiteral("QTD")).setDisplayLabel(QStringLiteral("Quantidade"));
    query.fieldByName(QStringLiteral("DATA")).setDisplayLabel(QStringLiteral("Data"));
    query.fieldByName(QStringLiteral("COMISSAO")).setDisplayLabel(QStringLiteral("Comissão"));
    query.fieldByName(QStringLiteral("OCULTO")).setDisplayLabel(QStringLiteral("Oculto"));
    // Hidden fields are still exported. G1 and G2 are checked for this field's title and value.
    query.fieldByName(QStringLiteral("OCULTO")).setVisible(false);
}

bool commaDecimalPoint()
{
    // Building a QByteArray makes this a comparison of contents; comparing the two char pointers
    // would compare addresses.
    return QByteArray(std::localeconv()->decimal_point) == ",";
}

} // namespace

// Qt Test runs the private slots in the order they are declared, initTestCase first and cleanup
// after each test. A slot whose name ends in _data supplies the rows for the slot of the same name
// without the ending. m_sample is filled once and only read afterwards, so the tests on it do not
// depend on each other.
class tst_XlsxQueryExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void sheetsInOrder();
    void cells_data();
    void cells();
    void queryWalkedToItsEnd();
    void emptyQueryGivesTitleRowOnly();
    void replacesAnExistingTarget();
    void displayText_data();
    void displayText();
    void twoExportsThroughOneForm();
    void failedExportStillGrowsTheWorkbook();
    void numbersKeepTheirPointUnderCommaLocale();

    void columns();
    void columnsOfEmptyQuery();
    void columnsZeroMeansAll();

    void manyRows();
    void manyRowsInColumns();
    void noFileLeftOpen_data();
    void noFileLeftOpen();

private:
    QJsonObject readBack(const QString &path);

    ExportFolders m_folders;
    WorkbookReader m_reader;
    QJsonObject m_sample; // the sample query's workbook, read back once
};

// Returns an empty object when reading fails and puts the reason in the test log. QVERIFY cannot
// be used here, as it leaves the function with a plain return and this one has a value to give;
// the check is left to the caller.
QJsonObject tst_XlsxQueryExport::readBack(const QString &path)
{
    QString error;
    const QJsonObject book = m_reader.read(path, &error);
    if (book.isEmpty())
        qWarning("reading %s back failed: %s", qPrintable(path), qPrintable(error));
    return book;
}

void tst_XlsxQueryExport::initTestCase()
{
    // A failure in initTestCase stops the whole run, so no test works with folders that were not
    // set up.
    QVERIFY(m_folders.setUp());
    // Without the reader no sample.xlsx is written and m_sample stays empty, so a test that uses
    // either needs REQUIRE_READER first.
    if (!m_reader.isAvailable())
        return; // the tests that read workbooks skip one by one

    FakeQuery sample(sampleResult());
    labelSample(sample.query);
    XlsxQueryExport exporter;
    // The name is in lower case while the field is COMISSAO. E2 is expected to come out formatted,
    // so the lookup must ignore case. TAXA gets no format, which gives the unformatted Bcd case in
    // column F.
    exporter.setDisplayFormat(QStringLiteral("comissao"), QStringLiteral("#,##0.00"));
    exporter.write(sample.query, m_folders.path(QStringLiteral("sample.xlsx")));
    m_sample = readBack(m_folders.path(QStringLiteral("sample.xlsx")));
    QVERIFY(!m_sample.isEmpty());
}

// Runs after each test, including those that fail or skip.
void tst_XlsxQueryExport::cleanup()
{
    // Nothing the writer makes may outlive an export in the temporary folder.
    QCOMPARE(entries(m_folders.tmp()), QStringList());
    // The list names the files to keep. sample.xlsx survives from test to test, and
    // replacesAnExistingTarget counts on finding it in the folder.
    m_folders.clearWork({QStringLiteral("sample.xlsx")});
}

void tst_XlsxQueryExport::sheetsInOrder()
{
    REQUIRE_READER();
    QCOMPARE(WorkbookReader::sheetNames(m_sample), QStringList({"Relatório", "Sheet2"}));
    // The second sheet exists but holds no cells; the data is on sheet 0 alone.
    QCOMPARE(WorkbookReader::cells(m_sample, 1), QJsonObject());
    QCOMPARE(m_sample[QStringLiteral("commaNumbers")].toInt(), 0);
    // Rows go to the temporary folder as they are written, texts inline: no shared string
    // table grows in memory with the rows.
    QCOMPARE(m_sample[QStringLiteral("sharedStrings")].toBool(), false);
    // No widths or styles beyond the date formats.
    QCOMPARE(WorkbookReader::sheet(m_sample, 0)[QStringLiteral("widths")].toObject(), QJsonObject());
}

// Each row names one cell of the sample workbook. Row 1 holds the titles and the three records
// follow in rows 2 to 4, so the null record is row 3.
void tst_XlsxQueryExport::cells_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("type"); // openpyxl's: s text, n number, d date; "" no value
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format"); // checked when not empty

    const QString dateFormat = QStringLiteral("dd/mm/yyyy");
    QTest::newRow("title is the display label") << "A1"
                                                << "s" << QVariant("Valor") << "";
    QTest::newRow("title without a label is the field name") << "D1"
                                                             << "s" << QVariant("NOME") << "";
    QTest::newRow("title of a Bcd field") << "E1"
                                          << "s" << QVariant("Comissão") << "";
    QTest::newRow("title of a hidden field") << "G1"
                                             << "s" << QVariant("Oculto") << "";
    QTest::newRow("float") << "A2"
                           << "n" << QVariant(1234.5) << "General";
    QTest::newRow("integer") << "B2"
                             << "n" << QVariant(42.0) << "General";
    // A time of exactly midnight selects the format without a time; C4 below, at 10:30:15, selects
    // the one with hours, minutes and seconds.
    QTest::newRow("date at midnight") << "C2"
                                      << "d" << QVariant("2026-12-15T00:00:00") << dateFormat;
    QTest::newRow("text") << "D2"
                          << "s" << QVariant("Ação") << "";
    // In the format the comma marks thousands and the point marks decimals, while the text uses
    // Brazilian separators: 1234567.5 with #,##0.00 becomes 1.234.567,50. The cell is text, so its
    // type is s and not n.
    QTest::newRow("Bcd amount is its display text") << "E2"
                                                    << "s" << QVariant("1.234.567,50") << "";
    QTest::newRow("Bcd amount without a format is text") << "F2"
                                                         << "s" << QVariant("2,75") << "";
    QTest::newRow("hidden field is written") << "G2"
                                             << "s" << QVariant("x") << "";
    // Nulls differ by type. Float, integer and date fields still produce a cell holding 0, while
    // text and Bcd fields show no value.
    QTest::newRow("null float is 0") << "A3"
                                     << "n" << QVariant(0.0) << "";
    QTest::newRow("null integer is 0") << "B3"
                                       << "n" << QVariant(0.0) << "";
    // openpyxl reads the date 0 as a bare time of day.
    QTest::newRow("null date is the date 0") << "C3"
                                             << "d" << QVariant("00:00:00") << dateFormat;
    QTest::newRow("null text is empty") << "D3"
                                        << "" << QVariant() << "";
    QTest::newRow("null Bcd is empty") << "E3"
                                       << "" << QVariant() << "";
    QTest::newRow("negative float") << "A4"
                                    << "n" << QVariant(-0.25) << "";
    QTest::newRow("negative integer") << "B4"
                                      << "n" << QVariant(-7.0) << "";
    QTest::newRow("date with a time") << "C4"
                                      << "d" << QVariant("2026-12-15T10:30:15") << "dd/mm/yyyy hh:mm:ss";
    QTest::newRow("text with markup characters") << "D4"
                                                 << "s" << QVariant("Relatório, \"aspas\" & <marcas>") << "";
    QTest::newRow("negative Bcd amount") << "E4"
                                         << "s" << QVariant("-0,50") << "";
    QTest::newRow("small Bcd amount") << "F4"
                                      << "s" << QVariant("0,1") << "";
    // Three records end in row 4, so row 5 must hold nothing; a loop that goes one record too far
    // would show here.
    QTest::newRow("nothing after the last record") << "A5"
                                                   << "" << QVariant() << "";
    // Seven fields end in column G, which makes H the first column past them.
    QTest::newRow("nothing after the last field") << "H1"
                                                  << "" << QVariant() << "";
}

void tst_XlsxQueryExport::cells()
{
    REQUIRE_READER();
    QFETCH(QString, cell);
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, format);

    // Looks into the copy read by initTestCase, so the many data rows cost one export and one read
    // in total.
    compareCell(WorkbookReader::cells(m_sample, 0), cell, type, value, format);
}

void tst_XlsxQueryExport::queryWalkedToItsEnd()
{
    FakeQuery sample(sampleResult());
    // Starts away from the first record, to show that the final position does not depend on where
    // the caller left the query.
    sample.query.setRecNo(2);
    XlsxQueryExport().write(sample.query, m_folders.path(QStringLiteral("walk.xlsx")));
    QVERIFY(sample.query.eof());
    // At the end the query reports eof while its record number stays on the last of the three
    // records. No workbook is read here, so the test does not need the reader.
    QCOMPARE(sample.query.recNo(), 3);
}

// With no records, write still produces the title row and both sheets. writeColumns behaves
// differently, see columnsOfEmptyQuery.
void tst_XlsxQueryExport::emptyQueryGivesTitleRowOnly()
{
    REQUIRE_READER();
    FakeQuery empty(
        resultOf({{QStringLiteral("VALOR"), FieldType::Float}, {QStringLiteral("NOME"), FieldType::String}}));
    empty.query.fieldByName(QStringLiteral("VALOR")).setDisplayLabel(QStringLiteral("Valor"));
    XlsxQueryExport().write(empty.query, m_folders.path(QStringLiteral("empty.xlsx")));

    const QJsonObject book = readBack(m_folders.path(QStringLiteral("empty.xlsx")));
    QCOMPARE(WorkbookReader::sheetNames(book), QStringList({"Relatório", "Sheet2"}));
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    // keys() comes back sorted and lists each cell present, so this also proves that no cell
    // exists below or beside the two titles.
    QCOMPARE(cells.keys(), QStringList({"A1", "B1"}));
    QCOMPARE(cells[QStringLiteral("A1")][QStringLiteral("v")].toString(), QStringLiteral("Valor"));
    QCOMPARE(cells[QStringLiteral("B1")][QStringLiteral("v")].toString(), QStringLiteral("NOME"));
}

// An existing file is overwritten without a question, through a temporary file that is
// gone afterwards.
void tst_XlsxQueryExport::replacesAnExistingTarget()
{
    REQUIRE_READER();
    const QString target = m_folders.path(QStringLiteral("relatorio.xlsx"));
    // The old content is plain text and no workbook, so reading sheet names back from the target
    // proves that it was replaced.
    QVERIFY(writeFile(target, "the report exported yesterday"));
    FakeQuery sample(sampleResult());
    XlsxQueryExport().write(sample.query, target);
    // Compares the whole folder: a temporary file left beside the target would appear as a third
    // entry.
    QCOMPARE(entries(m_folders.work()), QStringList({"relatorio.xlsx", "sample.xlsx"}));
    QCOMPARE(WorkbookReader::sheetNames(readBack(target)), QStringList({"Relatório", "Sheet2"}));
}

void tst_XlsxQueryExport::displayText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("text");

    // The field type travels through the data table as an int, and displayText casts it back to
    // FieldType.
    const int bcd = int(FieldType::Bcd), flt = int(FieldType::Float), date = int(FieldType::DateTime),
              str = int(FieldType::String);
    QTest::newRow("Bcd with thousands") << bcd << QVariant("1234567.5") << "#,##0.00"
                                        << "1.234.567,50";
    QTest::newRow("Bcd without a format") << bcd << QVariant("1234567.5") << ""
                                          << "1234567,5";
    QTest::newRow("Bcd null") << bcd << QVariant() << "#,##0.00"
                              << "";
    // 0.125 is exact in binary, so this is a true tie at two decimals. It must round away from
    // zero to 0,13; rounding half to even would give 0,12.
    QTest::newRow("float with a format") << flt << QVariant(0.125) << "0.00"
                                         << "0,13";
    QTest::newRow("date with a format") << date << QVariant(afternoon) << "dd/mm/yy"
                                        << "15/12/26";
    QTest::newRow("date without a format") << date << QVariant(afternoon) << ""
                                           << "15/12/2026 10:30:15";
    // The value looks like a number, but a String field is passed through as it is: neither the
    // format nor the decimal comma is applied.
    QTest::newRow("text ignores formats") << str << QVariant("12.5") << "#,##0.00"
                                          << "12.5";
}

void tst_XlsxQueryExport::displayText()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, text);
    // One field and one record are enough, since the function works on a single field. The query
    // is a named local so that the field it hands out stays valid during the call.
    FakeQuery q(resultOf({{QStringLiteral("F"), FieldType(type)}}, {{value}}));
    QCOMPARE(exporting::fieldDisplayText(q.query.field(0), format), text);
}

// An exporter carries state between exports: the first workbook has one empty sheet after the
// data, the second has two. exportCount goes up with each call to write.
void tst_XlsxQueryExport::twoExportsThroughOneForm()
{
    REQUIRE_READER();
    XlsxQueryExport exporter; // the print form's, kept between exports
    {
        // The first query is destroyed at the end of this block, before the second export, so the
        // exporter must not go on using a query after write returns.
        FakeQuery first(sampleResult());
        exporter.write(first.query, m_folders.path(QStringLiteral("first.xlsx")));
    }
    FakeQuery second(resultOf({{QStringLiteral("N"), FieldType::Integer}}, {{1}, {2}}));
    exporter.write(second.query, m_folders.path(QStringLiteral("second.xlsx")));
    QCOMPARE(exporter.exportCount(), 2);

    const QJsonObject firstBook = readBack(m_folders.path(QStringLiteral("first.xlsx")));
    QCOMPARE(WorkbookReader::sheetNames(firstBook), QStringList({"Relatório", "Sheet2"}));

    const QJsonObject book = readBack(m_folders.path(QStringLiteral("second.xlsx")));
    QCOMPARE(WorkbookReader::sheetNames(book), QStringList({"Relatório", "Sheet2", "Sheet3"}));
    QCOMPARE(WorkbookReader::cells(book, 1), QJsonObject());
    QCOMPARE(WorkbookReader::cells(book, 2), QJsonObject());
    // The data sheet holds the second query only.
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    // The first query filled columns A to G. Seeing only A1 to A3 proves that none of its cells
    // carried over into the second workbook.
    QCOMPARE(cells.keys(), QStringList({"A1", "A2", "A3"}));
    QCOMPARE(cells[QStringLiteral("A3")][QStringLiteral("v")].toDouble(), 2.0);
}

// The failed call counts too: exportCount ends at 2, and the one workbook that gets written has
// the three sheets of a second export.
void tst_XlsxQueryExport::failedExportStillGrowsTheWorkbook()
{
    REQUIRE_READER();
    XlsxQueryExport exporter;
    FakeQuery sample(sampleResult());
    // The folder falta is not created by the test, so the target cannot be written and the export
    // fails.
    QVERIFY(
        exportFailure([&] { exporter.write(sample.query, m_folders.path(QStringLiteral("falta/a.xlsx"))); }));
    exporter.write(sample.query, m_folders.path(QStringLiteral("b.xlsx")));
    QCOMPARE(exporter.exportCount(), 2);
    QCOMPARE(WorkbookReader::sheetNames(readBack(m_folders.path(QStringLiteral("b.xlsx")))),
             QStringList({"Relatório", "Sheet2", "Sheet3"}));
}

// The host's QApplication sets LC_NUMERIC to the user's locale; the writer prints numbers
// with printf. Brazilian users must still get numbers, not a workbook readers refuse.
void tst_XlsxQueryExport::numbersKeepTheirPointUnderCommaLocale()
{
    REQUIRE_READER();
    // The locale belongs to the whole process. The guard puts it back on each way out, including
    // the early returns hidden in QCOMPARE and QSKIP, so later tests do not run with a decimal
    // comma.
    const auto restore = qScopeGuard([] {
        std::setlocale(LC_NUMERIC, "C");
        qunsetenv("LOCPATH");
    });
    bool commaLocale = false;
    for (const char *name : {"pt_BR.UTF-8", "pt_BR.utf8", "de_DE.UTF-8", "fr_FR.UTF-8", "es_ES.UTF-8"}) {
        // setlocale returns null for a locale that is not installed. The decimal point is checked
        // as well, since an accepted name alone does not prove that printf will write a comma.
        if (std::setlocale(LC_NUMERIC, name) && commaDecimalPoint()) {
            commaLocale = true;
            break;
        }
    }
    if (!commaLocale) {
        // An empty string means the locale was provided; otherwise the text is the reason and
        // becomes the skip message.
        const QString missing = provideBrazilianLocale();
        if (!missing.isEmpty())
            QSKIP(qPrintable(missing));
        if (!std::setlocale(LC_NUMERIC, "pt_BR.UTF-8") || !commaDecimalPoint())
            QSKIP("pt_BR.UTF-8 was compiled but the C library does not take it");
    }
    char printed[32];
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    QCOMPARE(QByteArray(printed), QByteArray("1,50")); // the trap is set

    // Dates are at risk as well as floats. A workbook stores a date as a day number with the time
    // as its fraction, so 12:00 adds .5 and needs the point just as 1234.5678 does.
    FakeQuery numbers(
        resultOf({{QStringLiteral("VALOR"), FieldType::Float}, {QStringLiteral("DATA"), FieldType::DateTime}},
                 {{1234.5678, QDateTime(QDate(2026, 12, 15), QTime(12, 0))}, {0.1, afternoon}}));
    XlsxQueryExport().write(numbers.query, m_folders.path(QStringLiteral("pt_BR.xlsx")));
    // The process keeps its locale.
    std::snprintf(printed, sizeof printed, "%.2f", 1.5);
    // The same call as before the export must still print a comma, so a writer that switches the
    // locale for its own output has to switch it back.
    QCOMPARE(QByteArray(printed), QByteArray("1,50"));

    const QJsonObject book = readBack(m_folders.path(QStringLiteral("pt_BR.xlsx")));
    QVERIFY(!book.isEmpty());
    QCOMPARE(book[QStringLiteral("commaNumbers")].toInt(), 0);
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    QCOMPARE(cells[QStringLiteral("A2")][QStringLiteral("v")].toDouble(), 1234.5678);
    QCOMPARE(cells[QStringLiteral("A3")][QStringLiteral("v")].toDouble(), 0.1);
    QCOMPARE(cells[QStringLiteral("B2")][QStringLiteral("v")].toString(),
             QStringLiteral("2026-12-15T12:00:00"));
    QCOMPARE(cells[QStringLiteral("B3")][QStringLiteral("v")].toString(),
             QStringLiteral("2026-12-15T10:30:15"));
}

// Columns:  NOME (String)  VALOR (Float)  DATA (DateTime)  EXTRA (String, not exported)
namespace {
// Each of the three exported columns has one null in a different record: VALOR in the second, DATA
// in the third, NOME in the fourth. EXTRA is filled in every record, so it would be noticed if it
// were exported.
db::ResultSet columnsResult()
{
    const QVariant null;
    const QString e = QStringLiteral("e");
    return resultOf({{QStringLiteral("NOME"), FieldType::String},
                     {QStringLiteral("VALOR"), FieldType::Float},
                     {QStringLiteral("DATA"), FieldType::DateTime},
                     {QStringLiteral("EXTRA"), FieldType::String}},
                    {{QStringLiteral("12,5"), 1234.5, midnight, e},
                     {QStringLiteral("15/12/2026"), null, QDateTime(QDate(2026, 12, 15), QTime(10, 30)), e},
                     {QStringLiteral("abc"), 0.1, null, e},
                     {null, -3.0, midnight, e}});
}

void labelColumns(db::Query &query)
{
    query.field(0).setDisplayLabel(QStringLiteral("Descrição do agente representante")); // 33 characters
    query.field(1).setDisplayLabel(QStringLiteral("Valor"));
    query.field(2).setDisplayLabel(QStringLiteral("Data"));
}

// The width the writer stores for a width in characters has some padding added; the whole
// characters are what was asked for.
int storedWidth(const QJsonObject &book, const QString &column)
{
    const QJsonObject widths = WorkbookReader::sheet(book, 0)[QStringLiteral("widths")].toObject();
    return widths.contains(column) ? int(std::floor(widths[column].toDouble())) : -1;
}
} // namespace

void tst_XlsxQueryExport::columns()
{
    REQUIRE_READER();
    FakeQuery q(columnsResult());
    labelColumns(q.query);
    // The last argument limits the export to the first 3 fields, which leaves EXTRA out.
    XlsxQueryExport::writeColumns(q.query, m_folders.path(QStringLiteral("columns.xlsx")), 3);
    QVERIFY(q.query.eof());

    const QJsonObject book = readBack(m_folders.path(QStringLiteral("columns.xlsx")));
    QCOMPARE(WorkbookReader::sheetNames(book), QStringList({"Sheet1"}));
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    // B3, C4 and A5 are absent because a null makes no cell in this export, not even for a float
    // or a date, where write puts 0. That leaves 3 titles and 12 - 3 = 9 values.
    QCOMPARE(cells.keys(),
             QStringList({"A1", "A2", "A3", "A4", "B1", "B2", "B4", "B5", "C1", "C2", "C3", "C5"}));
    const auto cell = [&](const char *name) { return cells[QLatin1String(name)].toObject(); };
    const auto type = [&](const char *name) { return cell(name)[QStringLiteral("t")].toString(); };
    const auto value = [&](const char *name) -> QJsonValue { return cell(name)[QStringLiteral("v")]; };

    QCOMPARE(value("A1").toString(), QStringLiteral("Descrição do agente representante"));
    QCOMPARE(value("B1").toString(), QStringLiteral("Valor"));
    // Text that reads as a number in the user's format becomes the number.
    QCOMPARE(type("A2"), QStringLiteral("n"));
    QCOMPARE(value("A2").toDouble(), 12.5);
    // Text that is a whole date becomes the date.
    QCOMPARE(type("A3"), QStringLiteral("d"));
    QCOMPARE(value("A3").toString(), QStringLiteral("2026-12-15T00:00:00"));
    QCOMPARE(type("A4"), QStringLiteral("s"));
    QCOMPARE(value("A4").toString(), QStringLiteral("abc"));
    QCOMPARE(type("B2"), QStringLiteral("n"));
    QCOMPARE(value("B2").toDouble(), 1234.5);
    QCOMPARE(value("B4").toDouble(), 0.1);
    QCOMPARE(value("B5").toDouble(), -3.0);
    QCOMPARE(type("C2"), QStringLiteral("d"));
    QCOMPARE(cell("C2")[QStringLiteral("f")].toString(), QStringLiteral("dd/mm/yyyy"));
    // A date with a time is not a whole date: it goes as its text.
    QCOMPARE(type("C3"), QStringLiteral("s"));
    QCOMPARE(value("C3").toString(), QStringLiteral("15/12/2026 10:30:00"));

    // Title of 33 characters: 36. "Valor" and its values fit the default. "15/12/2026" (10)
    // widens DATA to 20, which then holds "15/12/2026 10:30:00" (19).
    QCOMPARE(storedWidth(book, QStringLiteral("A")), 36);
    QCOMPARE(storedWidth(book, QStringLiteral("B")), -1);
    QCOMPARE(storedWidth(book, QStringLiteral("C")), 20);
    QCOMPARE(storedWidth(book, QStringLiteral("D")), -1);
}

// A query without records gives a sheet with no cells, while write would still put out the titles.
void tst_XlsxQueryExport::columnsOfEmptyQuery()
{
    REQUIRE_READER();
    FakeQuery q(resultOf({{QStringLiteral("NOME"), FieldType::String}}));
    XlsxQueryExport::writeColumns(q.query, m_folders.path(QStringLiteral("empty.xlsx")), 0);
    const QJsonObject book = readBack(m_folders.path(QStringLiteral("empty.xlsx")));
    QCOMPARE(WorkbookReader::sheetNames(book), QStringList({"Sheet1"}));
    QCOMPARE(WorkbookReader::cells(book, 0), QJsonObject()); // not even the titles
}

// A count of 0 exports each field. The fourth column appears with its title and its last record's
// value, and nothing follows in E.
void tst_XlsxQueryExport::columnsZeroMeansAll()
{
    REQUIRE_READER();
    FakeQuery q(columnsResult());
    XlsxQueryExport::writeColumns(q.query, m_folders.path(QStringLiteral("all.xlsx")), 0);
    const QJsonObject cells = WorkbookReader::cells(readBack(m_folders.path(QStringLiteral("all.xlsx"))), 0);
    QCOMPARE(cells[QStringLiteral("D1")][QStringLiteral("v")].toString(), QStringLiteral("EXTRA"));
    QCOMPARE(cells[QStringLiteral("D5")][QStringLiteral("v")].toString(), QStringLiteral("e"));
    QVERIFY(!cells.contains(QStringLiteral("E1")));
}

namespace {
// Many records, so that the rows pass through the writer's temporary files in many pieces:
// N is the record's number, NOME its text (null every seventh record), DATA a whole date.
// The last record's text is the longest.
constexpr int manyRecords = 50000;

QString manyText(int i)
{
    // Both the query and the expected values are built from this function. The last index, 49999,
    // leaves 5 when divided by 7, so the longest text does not fall on a null record; changing
    // manyRecords must keep that true.
    return i == manyRecords - 1 ? QStringLiteral("Último pedido, o de texto mais comprido")
                                : QStringLiteral("Pedido %1").arg(i);
}

QDateTime manyDate(int i)
{
    // 2026 has 365 days, so the remainder keeps each date inside that year: record 364 is 31
    // December and record 365 is 1 January again.
    return QDateTime(QDate(2026, 1, 1).addDays(i % 365), QTime(0, 0));
}

db::ResultSet manyResult()
{
    QList<QList<QVariant>> rows;
    rows.reserve(manyRecords);
    // Records 0, 7, 14 and so on get a null NOME. manyRowsDifference repeats this condition, and
    // the two must change together.
    for (int i = 0; i < manyRecords; ++i)
        rows.append({i, i % 7 == 0 ? QVariant() : QVariant(manyText(i)), manyDate(i)});
    return resultOf({{QStringLiteral("N"), FieldType::Integer},
                     {QStringLiteral("NOME"), FieldType::String},
                     {QStringLiteral("DATA"), FieldType::DateTime}},
                    rows);
}

// Compares every record's cells below the title row; returns the first difference.
QString manyRowsDifference(const QJsonObject &cells)
{
    for (int i = 0; i < manyRecords; ++i) {
        // Record 0 is in row 2, since sheet rows count from 1 and the titles take the first. The
        // last record is in row 50001.
        const QString row = QString::number(i + 2);
        const QJsonValue n = cells[QLatin1String("A") + row][QStringLiteral("v")];
        const QJsonValue nome = cells[QLatin1String("B") + row][QStringLiteral("v")];
        const QJsonValue data = cells[QLatin1String("C") + row][QStringLiteral("v")];
        const QString expectedNome = i % 7 == 0 ? QString() : manyText(i);
        // The default of -1 makes a missing number cell fail even for record 0, where the usual
        // default of 0 would match. For a null NOME the cell is missing, and its toString gives
        // the expected empty string.
        if (n.toDouble(-1) != i || nome.toString() != expectedNome ||
            data.toString() != manyDate(i).toString(Qt::ISODate))
            return QStringLiteral("row %1: %2 | %3 | %4")
                .arg(row, n.toVariant().toString(), nome.toString(), data.toString());
    }
    return {};
}
} // namespace

void tst_XlsxQueryExport::manyRows()
{
    REQUIRE_READER();
    FakeQuery q(manyResult());
    XlsxQueryExport exporter;
    exporter.write(q.query, m_folders.path(QStringLiteral("many.xlsx")));

    const QJsonObject book = readBack(m_folders.path(QStringLiteral("many.xlsx")));
    QCOMPARE(WorkbookReader::sheetNames(book), QStringList({"Relatório", "Sheet2"}));
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    // Three titles plus three cells per record, less the null names. These number 50000 / 7
    // rounded up, (50000 + 6) / 7 = 7143, so 142860 cells are expected.
    QCOMPARE(cells.size(), 3 + 3 * manyRecords - (manyRecords + 6) / 7);
    QCOMPARE(cells[QStringLiteral("A1")][QStringLiteral("v")].toString(), QStringLiteral("N"));
    QCOMPARE(cells[QStringLiteral("B1")][QStringLiteral("v")].toString(), QStringLiteral("NOME"));
    QCOMPARE(cells[QStringLiteral("C1")][QStringLiteral("v")].toString(), QStringLiteral("DATA"));
    QCOMPARE(manyRowsDifference(cells), QString());
    // manyRowsDifference compares values only, so the date format is checked here, on the very
    // last row.
    compareCell(cells, QStringLiteral("C50001"), QStringLiteral("d"),
                manyDate(manyRecords - 1).toString(Qt::ISODate), QStringLiteral("dd/mm/yyyy"));
}

// The column export decides each cell on its text and widens the columns as the values go
// by; the widest text comes with the last record.
void tst_XlsxQueryExport::manyRowsInColumns()
{
    REQUIRE_READER();
    FakeQuery q(manyResult());
    XlsxQueryExport::writeColumns(q.query, m_folders.path(QStringLiteral("many-columns.xlsx")), 0);

    const QJsonObject book = readBack(m_folders.path(QStringLiteral("many-columns.xlsx")));
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    // The same count as for write: a null NOME leaves no cell in either export.
    QCOMPARE(cells.size(), 3 + 3 * manyRecords - (manyRecords + 6) / 7);
    QCOMPARE(cells[QStringLiteral("B1")][QStringLiteral("v")].toString(), QStringLiteral("NOME"));
    QCOMPARE(manyRowsDifference(cells), QString());
    // "Último pedido, ..." (39 characters) + 10; "dd/mm/yyyy" (10) + 10; the numbers fit.
    QCOMPARE(storedWidth(book, QStringLiteral("A")), -1);
    // In a sheet's XML the column widths stand before the rows, yet this width is known only after
    // the last record. It must therefore be settled before the sheet is put together.
    QCOMPARE(storedWidth(book, QStringLiteral("B")), 49);
    QCOMPARE(storedWidth(book, QStringLiteral("C")), 20);
}

void tst_XlsxQueryExport::noFileLeftOpen_data()
{
    // The number selects the case in noFileLeftOpen; 2 is handled by its default branch.
    QTest::addColumn<int>("kind");
    QTest::newRow("three exports through one form, with their empty sheets") << 0;
    QTest::newRow("column export of an empty query") << 1;
    QTest::newRow("export refused after some rows were written") << 2;
}

// Each sheet writes its rows through a temporary file; however the export ends, none of them
// stays open (an unlinked file held open keeps its disk space until the program ends).
void tst_XlsxQueryExport::noFileLeftOpen()
{
    QFETCH(int, kind);
    if (!QFileInfo::exists(QStringLiteral("/proc/self/fd")))
        QSKIP("the open files of the process are listed in /proc/self/fd only on Linux");
    // Listing the folder may itself need a descriptor. It would be counted both before and after,
    // so it does not affect the comparison.
    const auto openFiles = [] { return entries(QStringLiteral("/proc/self/fd")).size(); };
    const QString target = m_folders.path(QStringLiteral("open.xlsx"));
    // Has to be taken before the first export, as it is the number the process must return to.
    const int before = openFiles();
    switch (kind) {
    case 0: {
        XlsxQueryExport exporter;
        // Empty sheets grow by one with each export, so the three workbooks have 1, 2 and 3 of
        // them. The exporter is destroyed at the end of the block, before the second count.
        for (int i = 0; i < 3; ++i) {
            FakeQuery sample(sampleResult());
            exporter.write(sample.query, target);
        }
        break;
    }
    case 1: {
        FakeQuery empty(resultOf({{QStringLiteral("NOME"), FieldType::String}}));
        XlsxQueryExport::writeColumns(empty.query, target, 0);
        break;
    }
    default: {
        QList<QList<QVariant>> rows(40, QList<QVariant>{QStringLiteral("curto")});
        // One character over the limit for a cell. As this is record 41, the export is refused
        // after 40 short rows have already gone through the sheet's temporary file.
        rows.append({QString(exporting::maxCellTextLength + 1, QLatin1Char('a'))});
        FakeQuery memo(resultOf({{QStringLiteral("OBS"), FieldType::String}}, rows));
        QVERIFY(exportFailure([&] { XlsxQueryExport().write(memo.query, target); }));
        break;
    }
    }
    // Queries and exporters are all out of scope by now, so a higher count means a file that
    // nothing is left to close.
    QCOMPARE(openFiles(), before);
}

// Runs under a QCoreApplication, so no display is needed. The moc include that follows is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_XlsxQueryExport)
#include "tst_xlsxqueryexport.moc"
